// The runner end to end: a data file made by the writer, with two rooms and
// objects whose events are test routines of a compiled-code link, started
// through the start-up sequence and run headless frame by frame. The log of
// the routines shows the order of creation, room and step events, a room
// change asked for inside a step event, and the carrying of a persistent
// instance.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <SDL.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/core/Code.h"
#include "runner/core/CodeLink.h"
#include "runner/core/Console.h"
#include "runner/core/GCBarrier.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/data/DataFile.h"
#include "runner/data/WadImage.h"
#include "runner/graphics/EmbeddedImage.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/Transform.h"
#include "runner/object/AccessorCalls.h"
#include "runner/object/GarbageCollector.h"
#include "runner/room/CommandInstance.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/platform/EventPump.h"
#include "runner/platform/Window.h"
#include "runner/platform/WindowMessages.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Frame.h"
#include "runner/run/GameWindow.h"
#include "runner/core/ProgramPaths.h"
#include "runner/core/MainState.h"
#include "runner/startup/Registrations.h"
#include "runner/startup/Entry.h"
#include "runner/run/RoomSwitch.h"
#include "runner/run/GameLaunch.h"
#include "runner/startup/Shutdown.h"
#include "runner/startup/Startup.h"
#include "tests/common/MissingRegistrations.h"
#include "runner/startup/FrameLoop.h"
#include "runner/support/JsonEncode.h"
#include "runner/run/Step.h"
#include "runner/vm/VMDebug.h"
#include "tests/common/CollectingConsole.h"
#include "tests/run/InputTestSupport.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::vector<std::string> g_log;
// The step (0-based, counted in the first room) in which o_a's step event
// asks for room 1; -1 never.
int32_t g_gotoAtStep = -1;
int32_t g_restartAtStep = -1;
// Room r0 is persistent, and o_a's first step event in r1 goes back to r0.
bool g_persistentRoom = false;
bool g_goBackFromRoom1 = false;
// o_a destroys itself in its pre-create event.
bool g_destroyInPreCreate = false;
// o_a also listens to the K key, the mouse wheel and the draw event.
bool g_stageProbe = false;
// In the first pass of the entry o_a's step event asks for another game (this
// one again); in later passes it ends the game.
bool g_relaunchOnce = false;
std::string g_relaunchGame;

// Code entries, in data-file order: (name, log tag).
struct TestRoutine {
    const char* name;
    const char* tag;
};
constexpr TestRoutine kRoutines[] = {
    {"kwl_Object_o_a_PreCreate_0", "a precreate"},  // 0
    {"kwl_Object_o_a_Create_0", "a create"},        // 1
    {"kwl_Object_o_a_Step_1", "a begin step"},      // 2
    {"kwl_Object_o_a_Step_0", "a step"},            // 3
    {"kwl_Object_o_a_Step_2", "a end step"},        // 4
    {"kwl_Object_o_a_Other_2", "a game start"},     // 5
    {"kwl_Object_o_a_Other_4", "a room start"},     // 6
    {"kwl_Object_o_a_Other_5", "a room end"},       // 7
    {"kwl_Object_o_a_Other_3", "a game end"},       // 8
    {"kwl_Object_o_a_Alarm_0", "a alarm 0"},        // 9
    {"kwl_Object_o_p_Create_0", "p create"},        // 10
    {"kwl_Object_o_p_Step_0", "p step"},            // 11
    {"kwl_Object_o_p_Other_4", "p room start"},     // 12
    {"kwl_Object_o_p_Other_5", "p room end"},       // 13
    {"kwl_Object_o_p_CleanUp_0", "p clean up"},     // 14
    {"kwl_Room_r0_Create", "r0 creation code"},     // 15
    {"kwl_RoomCC_r0_0", "a creation code"},         // 16
    {"kwl_RoomPCC_r0_0", "a precreate code"},       // 17
    {"kwl_Object_o_a_Other_0", "a outside room"},   // 18
    {"kwl_Object_o_a_Keyboard_75", "a keyboard K"}, // 19
    {"kwl_Object_o_a_Mouse_60", "a wheel up"},      // 20
    {"kwl_Object_o_a_Draw_0", "a draw"},            // 21
};
constexpr int32_t kRoutineCount = int32_t(sizeof(kRoutines) / sizeof(kRoutines[0]));

void Log(int32_t routine, CInstance* self)
{
    std::string line = kRoutines[routine].tag;
    if (self != nullptr && self->id != 0)
        line += " " + std::to_string(self->id);
    g_log.push_back(line);
}

template <int N>
void Routine(CInstance* self, CInstance*)
{
    Log(N, self);
    if (N == 0 && g_destroyInPreCreate)
        Command_InstanceDestroy(self);  // instance_destroy()
    if (N == 1)
        self->SetAlarm(0, 1);
    if (N == 1 && self->id == 100001 && !g_stageProbe)
        self->SetHSpeed(-20.0f);  // leaves the room to the left
    // In the stage probe the alarm fires in every step.
    if (N == 9 && g_stageProbe)
        self->SetAlarm(0, 1);
    if (N == 3 && Run_CurrentRoomIndex == 0 && Step_Counter == g_gotoAtStep)
        Run_SetRoomChangeCode(1);  // room_goto(r1)
    if (N == 3 && Run_CurrentRoomIndex == 1 && g_goBackFromRoom1)
        Run_SetRoomChangeCode(0);
    if (N == 3 && g_relaunchOnce && Run_FirstPass)
        Run_LaunchGame = g_relaunchGame;  // vxg_player_run
    if (N == 3 && g_relaunchOnce && !Run_FirstPass)
        Run_SetRoomChangeCode(ROOM_CHANGE_END_GAME);
    if (N == 3 && Step_Counter == g_restartAtStep)
        Run_SetRoomChangeCode(ROOM_CHANGE_RESTART_GAME);
}

template <int... N>
constexpr std::array<CompiledFunctionPair, sizeof...(N)> MakePairs(std::integer_sequence<int, N...>)
{
    return {CompiledFunctionPair{kRoutines[N].name, Routine<N>}...};
}
const auto kPairs = MakePairs(std::make_integer_sequence<int, kRoutineCount>{});

CodeVariableRef* const kNoVariables[] = {nullptr};
CodeBuiltinRef* const kNoBuiltins[] = {nullptr};

void FillLink(CompiledCodeLink* link)
{
    *link = CompiledCodeLink{nullptr,     0,          0, 0, kRoutineCount, kNoVariables, kNoBuiltins,
                             kPairs.data(), nullptr};
}

// The routines stand in for the compiled game: their link is made current
// as the game's own would be.
void UseLink()
{
    static CompiledCodeLink link;
    FillLink(&link);
    CodeLink_Current = &link;
}

datafile::EventDesc Event(uint32_t type, int32_t number, uint32_t code) { return {type, number, code}; }

datafile::DataFileDesc TwoRoomGame()
{
    datafile::DataFileDesc desc;
    desc.header.roomOrder = {0, 1};
    desc.header.windowWidth = 64;
    desc.header.windowHeight = 48;
    desc.header.gameSpeed = 60.0f;
    for (const TestRoutine& routine : kRoutines)
        desc.code.push_back({.name = routine.name});
    datafile::ObjectDesc a;
    a.name = "o_a";
    a.events = {Event(14, 0, 0), Event(0, 0, 1), Event(3, 1, 2), Event(3, 0, 3), Event(3, 2, 4),
                Event(7, 2, 5), Event(7, 4, 6), Event(7, 5, 7), Event(7, 3, 8), Event(2, 0, 9),
                Event(7, 0, 18)};
    if (g_stageProbe)
        a.events.insert(a.events.end(), {Event(5, 75, 19), Event(6, 60, 20), Event(8, 0, 21)});
    datafile::ObjectDesc p;
    p.name = "o_p";
    p.persistent = 1;
    p.events = {Event(0, 0, 10), Event(3, 0, 11), Event(7, 4, 12), Event(7, 5, 13), Event(12, 0, 14)};
    desc.objects = {a, p};
    datafile::RoomDesc r0;
    r0.name = "r0";
    r0.width = 64;
    r0.height = 48;
    r0.creationCode = 15;
    r0.instances = {{.x = 10, .y = 10, .object = 0, .id = 100001, .creationCode = 16, .preCreateCode = 17},
                    {.x = 20, .y = 10, .object = 1, .id = 100002}};
    r0.persistent = g_persistentRoom ? 1 : 0;
    r0.layers = {{.name = "Instances", .id = 1, .kind = 2, .depth = 0, .instances = {100001, 100002}}};
    datafile::RoomDesc r1;
    r1.name = "r1";
    r1.width = 64;
    r1.height = 48;
    r1.instances = {{.x = 30, .y = 30, .object = 0, .id = 100003}};
    r1.layers = {{.name = "Background", .id = 6, .kind = 2, .depth = 100, .instances = {}},
                 {.name = "INSTANCES", .id = 7, .kind = 2, .depth = 0, .instances = {100003}}};
    desc.rooms = {r0, r1};
    desc.header.lastInstanceId = 100010;
    desc.instanceVariableCount = 3;
    desc.variables = {{.name = "hp", .scope = -1, .id = 0}};
    return desc;
}

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        g_gotoAtStep = -1;
        g_restartAtStep = -1;
        g_persistentRoom = false;
        g_goBackFromRoom1 = false;
        g_destroyInPreCreate = false;
        g_relaunchOnce = false;
        g_stageProbe = false;
    }

    // The data file, written once the test has chosen its variant.
    void WriteGame()
    {
        if (!path_.empty())
            return;
        char folder[] = "/tmp/runner-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        path_ = folder_ + "/game.win";
        std::vector<uint8_t> bytes = datafile::DataFile_Build(TwoRoomGame());
        FILE* file = fopen(path_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        ParseCommandLine(std::vector<std::string>{"runner", "-game", path_}, false);
        commandLineSet_ = true;
    }

    void TearDown() override
    {
        if (started_)
            Stop();
        if (path_.empty())
            return;
        unlink(path_.c_str());
        rmdir(folder_.c_str());
    }

    // The runner's start-up as the entry runs it, with the test's link.
    void Start()
    {
        if (!commandLineSet_)
            WriteGame();
        KeepVideoUp();
        ASSERT_TRUE(Runner_InitSubsystems());
        UseLink();
        FrameDisplay.pacing = false;  // frames back to back; the test asserts order, not time
        Run_ExitCode = 0;
        StartupSequence();
        started_ = true;
        ASSERT_EQ(Run_Running, 1) << Wad_LoadError();
        ASSERT_EQ(Run_ExitCode, 0) << Wad_LoadError();
    }

    void Frames(int count)
    {
        for (int i = 0; i < count && Run_Running == 1; ++i)
            Run_Frame();
    }

    void Stop()
    {
        started_ = false;
        Run_End();
        Runner_StopIO();
        ShutdownRunner();
        Runner_ResetGlobals();
        FrameDisplay.pacing = true;
    }

    std::string folder_;
    std::string path_;
    bool started_ = false;
    bool commandLineSet_ = false;
};

TEST_F(EndToEndTest, RoomStartCreatesInstancesInOrderThenGameStartCreationCodeAndRoomStart)
{
    Start();
    EXPECT_THAT(g_log, ElementsAre("a precreate 100001", "a precreate code 100001", "a create 100001",
                                   "a creation code 100001", "p create 100002", "a game start 100001",
                                   "r0 creation code", "a room start 100001", "p room start 100002"));
}

TEST_F(EndToEndTest, AnInstanceDestroyedByItsPreCreateEventStillGetsItsCreationThenGoes)
{
    g_destroyInPreCreate = true;
    Start();
    EXPECT_THAT(g_log, ElementsAre("a precreate 100001", "a precreate code 100001", "a create 100001",
                                   "a creation code 100001", "p create 100002", "r0 creation code",
                                   "p room start 100002"));
    EXPECT_EQ(Instance_FindById(100001), nullptr);
}

TEST_F(EndToEndTest, StepsRunTheirEventsInStageOrderAndAGotoInAStepEndsTheStep)
{
    g_gotoAtStep = 1;
    Start();
    g_log.clear();
    Frames(3);
    EXPECT_THAT(g_log, ElementsAreArray(std::vector<std::string>{
                           // Step 0: the alarm set by the create event fires in the next step; the
                           // instance leaves the room in the movement stage and is told once.
                           "a begin step 100001", "a alarm 0 100001", "a step 100001", "p step 100002",
                           "a outside room 100001", "a end step 100001",
                           // Step 1: room_goto in the step event; nothing after it in this step, not
                           // even the other instance's step event.
                           "a begin step 100001", "a step 100001",
                           // The frame switches rooms: room end, the persistent instance carried.
                           "a room end 100001", "p room end 100002", "a precreate 100003", "a create 100003",
                           "a room start 100003", "p room start 100002",
                           // Step 0 in r1.
                           "a begin step 100003", "a alarm 0 100003", "a step 100003", "p step 100002",
                           "a end step 100003"}));
    EXPECT_EQ(Run_CurrentRoomIndex, 1);
    ASSERT_NE(Room_GetCurrent(), nullptr);
    EXPECT_EQ(Room_GetCurrent()->active.count, 2);
    EXPECT_NE(Instance_FindById(100002), nullptr);
    EXPECT_EQ(Instance_FindById(100001), nullptr);
    EXPECT_EQ(Run_CarriedCount(), 0);
}

TEST_F(EndToEndTest, GameEndRunsRoomEndCleanUpOfPersistentInstancesAndGameEnd)
{
    Start();
    Frames(1);
    g_log.clear();
    Run_End();
    EXPECT_THAT(g_log, ElementsAre("a room end 100001", "p room end 100002", "p clean up 100002",
                                   "a game end 100001"));
    EXPECT_EQ(Room_GetCurrent(), nullptr);
}

TEST_F(EndToEndTest, RestartEndsTheGameAndStartsAgainInTheFirstRoom)
{
    g_restartAtStep = 0;
    Start();
    g_log.clear();
    Frames(1);
    EXPECT_THAT(g_log, ElementsAre("a begin step 100001", "a alarm 0 100001", "a step 100001",
                                   // restart: room end, clean-up of persistent, game end
                                   "a room end 100001", "p room end 100002", "p clean up 100002",
                                   "a game end 100001",
                                   // the game starts again in the first room
                                   "a precreate 100001", "a precreate code 100001", "a create 100001",
                                   "a creation code 100001", "p create 100002", "a game start 100001",
                                   "r0 creation code", "a room start 100001", "p room start 100002"));
    EXPECT_EQ(Step_Counter, 0);
    EXPECT_EQ(Run_Running, 1);
}

TEST_F(EndToEndTest, EndingTheGameStopsTheRunAtTheEndOfTheFrame)
{
    Start();
    Run_SetRoomChangeCode(ROOM_CHANGE_END_GAME);
    Frames(5);
    EXPECT_EQ(Run_Running, 0);
}

// The stages show through the events they run: the keyboard and mouse
// stages see what the latch took from the window's live state before the
// frame (input before the first step is dropped, so the second step is
// watched), between the alarms and the step event; drawing comes last.
TEST_F(EndToEndTest, TheStagesOfAStepRunInTheirFixedOrder)
{
    g_stageProbe = true;
    Start();
    Frames(1);
    Instance_FindById(100001)->SetHSpeed(-20.0f);  // leaves the room in the watched step
    Input_SetKeyDown('K', false);
    Input_WheelUp();
    g_log.clear();
    Frames(1);
    EXPECT_THAT(g_log, ElementsAreArray(std::vector<std::string>{
                           "a begin step 100001", "a alarm 0 100001", "a keyboard K 100001",
                           "a wheel up 100001", "a step 100001", "p step 100002",
                           // movement moved o_a out of the room before the other events
                           "a outside room 100001", "a end step 100001", "a draw 100001"}));
    EXPECT_EQ(Step_Counter, 2);
}

TEST_F(EndToEndTest, APersistentInstanceArrivesOnTheLayerOfItsNameIgnoringCase)
{
    g_gotoAtStep = 1;
    Start();
    Frames(2);
    ASSERT_EQ(Run_CurrentRoomIndex, 1);
    CInstance* carried = Instance_FindById(100002);
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->layerId, 7);
    EXPECT_EQ(Layer_GetInstanceLayerId(Room_GetCurrent(), 100002), 7);  // an element of that layer
    EXPECT_FLOAT_EQ(carried->x, 20.0f);
}

TEST_F(EndToEndTest, APersistentRoomComesBackAsItWasLeftWithoutCreationEvents)
{
    g_persistentRoom = true;
    g_gotoAtStep = 1;
    Start();
    Frames(2);
    ASSERT_EQ(Run_CurrentRoomIndex, 1);
    ASSERT_NE(Run_RuntimeRoom(0), nullptr);  // kept
    g_goBackFromRoom1 = true;
    g_log.clear();
    Frames(1);
    ASSERT_EQ(Run_CurrentRoomIndex, 0);
    EXPECT_THAT(g_log, ElementsAre("a begin step 100003", "a alarm 0 100003", "a step 100003",
                                   "a room end 100003", "p room end 100002",
                                   // no creation events, no room creation code: only room start
                                   "a room start 100001", "p room start 100002"));
    CInstance* kept = Instance_FindById(100001);
    ASSERT_NE(kept, nullptr);
    EXPECT_FLOAT_EQ(kept->x, -10.0f);  // moved once in its first visit, and kept there
    EXPECT_EQ(Run_RuntimeRoom(1), nullptr);  // r1 is not persistent
    EXPECT_EQ(Room_GetCurrent()->active.count, 2);
}

// The run stops right after the creation code: the room start that would
// follow never runs, nor a frame, the room end or the game end; the pass's
// own shut-down then takes the run down.
TEST_F(EndToEndTest, HeadlessRunsEndRightAfterTheFirstRoomsCreationCode)
{
    WriteGame();
    ParseCommandLine(std::vector<std::string>{"runner", "-game", path_, "-headless"}, false);
    KeepVideoUp();
    ASSERT_TRUE(Runner_InitSubsystems());
    UseLink();
    StartupSequence();
    started_ = true;
    EXPECT_EQ(Run_Running, 0);
    EXPECT_TRUE(Run_StoppedAfterCreationCode);
    Stop();
    EXPECT_FALSE(Run_StoppedAfterCreationCode);
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.back(), "r0 creation code");
}

// Lower layers reach the parts above them only through what the start-up
// gives them: a start-up that lost one refuses the game, naming it, before
// any of the game's code runs.
TEST_F(EndToEndTest, AStartUpMissingARegistrationRunsNoGameAndSaysWhich)
{
    WriteGame();
    for (const MissingRegistration& c : kMissingRegistrations) {
        g_log.clear();
        KeepVideoUp();
        ASSERT_TRUE(Runner_InitSubsystems());
        UseLink();
        c.lose();
        CollectingConsole console;
        tagIConsole* const mainConsole = MainConsole;
        MainConsole = &console;
        Run_ExitCode = 0;
        StartupSequence();
        MainConsole = mainConsole;
        Registrations_Make();
        started_ = true;
        EXPECT_EQ(Run_Running, 0) << c.line;
        EXPECT_EQ(Run_ExitCode, 1) << c.line;
        EXPECT_TRUE(g_log.empty()) << c.line;
        EXPECT_THAT(console.lines, ::testing::Contains(c.line));
        Stop();
    }
    Run_ExitCode = 0;
}

TEST_F(EndToEndTest, AQuitPumpedWhileFramesRunStopsTheRun)
{
    Start();
    Frames(1);
    EventPump_PostQuit();
    ProcessMessages();
    EXPECT_EQ(Run_Running, 0);
    EXPECT_TRUE(Run_QuitRequested);
}

TEST_F(EndToEndTest, TheEntryRunsAGameThatAnotherGameLaunchedAsASecondPass)
{
    WriteGame();
    KeepVideoUp();
    g_relaunchOnce = true;
    g_relaunchGame = path_;
    UseLink();
    // As a fresh process has it: other tests run the entry too.
    Run_FirstPass = true;
    Run_LaunchedByGame = false;
    std::string game = path_;
    char* argv[] = {const_cast<char*>("runner"), const_cast<char*>("-game"), game.data(), nullptr};
    EXPECT_EQ(Runner_Main(3, argv), 0);
    // Two whole runs: each starts the game in its first room and ends it.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "r0 creation code"), 2);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "a game end 100001"), 2);
    EXPECT_FALSE(Run_FirstPass);
    EXPECT_TRUE(Run_LaunchedByGame);
    EXPECT_FALSE(Run_Relaunch);
    Run_FirstPass = true;
    Run_LaunchedByGame = false;
}

}  // namespace

namespace {

TEST_F(EndToEndTest, InstancesAreSizedForTheGamesInstanceVariablesWhileItRuns)
{
    Start();
    EXPECT_EQ(ScriptRuntime_InstanceSlotCount(), 3);
    Stop();
    EXPECT_EQ(ScriptRuntime_InstanceSlotCount(), 0);  // a later pass starts unsized
}

TEST_F(EndToEndTest, StartUpMakesTheEmbeddedImagesAvailableAsTextures)
{
    Start();
    GraphicsTexture* shape = Graphics_CreateEmbeddedTexture(1);
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(Graphics_FreeTexture(shape));
}

// The window procedure's size travels to the display when the reset's
// countdown runs out, and the frames draw at that size from then on.
TEST_F(EndToEndTest, AResizeOfTheWindowBecomesTheDisplaySizeAfterTheCountdown)
{
    Start();
    Frames(1);
    int width = 0, height = 0;
    Graphics_GetScreenSize(&width, &height);
    ASSERT_NE(width, 432);
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDLWindow_Id();
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    event.window.data1 = 432;
    event.window.data2 = 234;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    ProcessMessages();
    ASSERT_EQ(GameWindow.resetCountdown, WINDOW_RESET_COUNTDOWN);
    Frames(WINDOW_RESET_COUNTDOWN);
    ASSERT_EQ(Run_Running, 1);
    EXPECT_EQ(GameWindow.resetCountdown, 0);
    Graphics_GetScreenSize(&width, &height);
    EXPECT_EQ(width, 432);
    EXPECT_EQ(height, 234);
}

}  // namespace
