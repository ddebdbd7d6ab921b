// A game as the real start-up runs it, for behaviours that need every
// subsystem in place: every subsystem answering as present, mouse enter
// and leave through a view that is scrolled and scaled, the list form of a
// collision query filling a ds list, the header option that keeps the
// collision pairs of every object, and the window's title and base size.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/CallBuiltin.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/CodeLink.h"
#include "runner/core/Constants.h"
#include "runner/data/DataFile.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/functions/AssetLookup.h"
#include "runner/graphics/Surface.h"
#include "runner/object/VariableNames.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"
#include "runner/room/RoomTable.h"
#include "runner/data/WadImage.h"
#include "runner/object/CommandCollision.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/Object.h"
#include "runner/object/InstanceTargets.h"
#include "runner/platform/Window.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Frame.h"
#include "runner/run/InputState.h"
#include "runner/core/ProgramPaths.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/startup/Shutdown.h"
#include "runner/startup/Startup.h"
#include "runner/startup/FrameLoop.h"
#include "runner/run/Step.h"
#include "runner/run/WindowFunctions.h"
#include "runner/support/BufferManager.h"
#include "runner/support/DSList.h"
#include "runner/run/GameState.h"
#include "tests/run/InputTestSupport.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

using ::testing::ElementsAre;

std::vector<std::string> g_log;

void MouseEnter(CInstance* self, CInstance*) { g_log.push_back("enter " + std::to_string(self->id)); }
void MouseLeave(CInstance* self, CInstance*) { g_log.push_back("leave " + std::to_string(self->id)); }
void Meet(CInstance*, CInstance*) {}

const CompiledFunctionPair kPairs[] = {
    {"kwl_Object_o_target_Mouse_10", MouseEnter},
    {"kwl_Object_o_target_Mouse_11", MouseLeave},
    {"kwl_Object_o_target_Collision_o_other", Meet},
};
CodeVariableRef* const kNoVariables[] = {nullptr};
CodeBuiltinRef* const kNoBuiltins[] = {nullptr};

void FillLink(CompiledCodeLink* link)
{
    *link = CompiledCodeLink{nullptr, 0, 0, 0, int32_t(std::size(kPairs)), kNoVariables, kNoBuiltins, kPairs,
                             nullptr};
}

// The routines stand in for the compiled game: their link is made current
// as the game's own would be.
void UseLink()
{
    static CompiledCodeLink link;
    FillLink(&link);
    CodeLink_Current = &link;
}

// A 64 x 48 window onto a 320 x 240 room through view 0, which shows the
// 32 x 24 pixels from (100, 50) in the whole window: scrolled, and scaled
// by 2. o_target (100001) is a 4 x 4 box at (108, 60); o_other (100002)
// lies at (200, 200), and o_target has a collision event with it.
datafile::DataFileDesc Game(bool pairsAlways)
{
    datafile::DataFileDesc desc;
    desc.header.roomOrder = {0};
    desc.header.windowWidth = 64;
    desc.header.windowHeight = 48;
    desc.header.gameSpeed = 60.0f;
    desc.header.displayName = "Running Game";
    desc.header.optionHigh = pairsAlways ? 0x2000000u : 0u;
    for (const CompiledFunctionPair& pair : kPairs)
        desc.code.push_back({.name = pair.name});
    desc.sprites = {datafile::SpriteDesc{.name = "spr_box", .width = 4, .height = 4, .bboxMode = 1,
                                         .collisionKind = 0}};
    datafile::ObjectDesc target;
    target.name = "o_target";
    target.sprite = 0;
    target.events = {{6, 10, 0}, {6, 11, 1}, {4, 1, 2}};
    datafile::ObjectDesc other;
    other.name = "o_other";
    other.sprite = 0;
    desc.objects = {target, other};
    datafile::RoomDesc room;
    room.name = "r0";
    room.width = 320;
    room.height = 240;
    room.viewsEnabled = 1;
    room.views = {datafile::RoomViewDesc{.enabled = 1, .viewX = 100, .viewY = 50, .viewW = 32, .viewH = 24,
                                         .portX = 0, .portY = 0, .portW = 64, .portH = 48}};
    room.instances = {{.x = 108, .y = 60, .object = 0, .id = 100001}, {.x = 200, .y = 200, .object = 1, .id = 100002}};
    room.layers = {{.name = "Instances", .id = 1, .kind = 2, .depth = 0, .instances = {100001, 100002}}};
    desc.rooms = {room};
    desc.header.lastInstanceId = 100010;
    return desc;
}

class RunningGameTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }

    void TearDown() override
    {
        if (started_)
            Stop();
        RemoveGame();
    }

    void RemoveGame()
    {
        if (path_.empty())
            return;
        unlink(path_.c_str());
        rmdir(folder_.c_str());
        path_.clear();
    }

    void Start(bool pairsAlways = false)
    {
        RemoveGame();
        char folder[] = "/tmp/runner-game-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        path_ = folder_ + "/game.win";
        const std::vector<uint8_t> bytes = datafile::DataFile_Build(Game(pairsAlways));
        FILE* file = fopen(path_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        ParseCommandLine(std::vector<std::string>{"runner", "-game", path_}, false);
        KeepVideoUp();
        ASSERT_TRUE(Runner_InitSubsystems());
        UseLink();
        FrameDisplay.pacing = false;
        StartupSequence();
        started_ = true;
        ASSERT_EQ(Run_ExitCode, 0) << Wad_LoadError();
        ASSERT_EQ(Run_Running, 1) << Wad_LoadError();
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

    // The mouse moves in the window, then one frame runs.
    static void FrameWithMouseAt(int32_t x, int32_t y)
    {
        Input_MouseMove(x, y);
        Run_Frame();
    }

    std::string folder_;
    std::string path_;
    bool started_ = false;
};


RValue Number(double value)
{
    RValue v;
    v.kind = VALUE_NUMBER;
    v.val = value;
    return v;
}

TEST_F(RunningGameTest, EverySubsystemAnswersAsPresent)
{
    Start();
    Run_Frame();
    // Rooms and the global object.
    CRoom* room = Room_GetCurrent();
    ASSERT_NE(room, nullptr);
    EXPECT_STREQ(Room_CurrentName(), "r0");
    EXPECT_EQ(Asset_FindOfKind(ASSET_LOOKUP_ROOM, "r0"), 0);
    ASSERT_NE(Wad_GlobalObject, nullptr);
    EXPECT_EQ(Variable_GlobalObject, Wad_GlobalObject);
    // Layers and instances.
    CLayer* layer = Layer_FindByName(room, "Instances");
    ASSERT_NE(layer, nullptr);
    CInstance* target = Instance_FindById(100001);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->object_index, 0);
    EXPECT_EQ(target->layerId, layer->id);
    EXPECT_EQ(Asset_FindOfKind(ASSET_LOOKUP_OBJECT, "o_other"), 1);
    // Sprites and collisions.
    EXPECT_EQ(Sprite_FindByName("spr_box"), 0);
    ASSERT_NE(Sprite_Get(0), nullptr);
    EXPECT_EQ(Sprite_Get(0)->width, 4);
    EXPECT_EQ(Command_CollisionPoint(nullptr, 109, 61, TARGET_ALL, false, false, -1), target);
    EXPECT_EQ(Command_CollisionPoint(nullptr, 150, 150, TARGET_ALL, false, false, -1), nullptr);
    // Drawing: the application surface was made and drawn to.
    EXPECT_TRUE(Surface_Exists(Surface_GetApplicationSurface()));
    // Input: a key held through a frame is seen as held.
    Input_SetKeyDown('A', false);
    Run_Frame();
    EXPECT_TRUE(IO_KeyDown('A'));
    Input_SetKeyUp('A');
    // Data structures through their built-ins.
    const RValue list = CallBuiltin("ds_list_create", {});
    ASSERT_EQ(list.kind, VALUE_NUMBER);
    CallBuiltin("ds_list_add", {list, Number(7)});
    EXPECT_EQ(CallBuiltin("ds_list_size", {list}).val, 1.0);
    CallBuiltin("ds_list_destroy", {list});
}

TEST_F(RunningGameTest, TheWindowHasTheGamesTitleAndTheApplicationSurfacesBaseSize)
{
    Start();
    SDL_Window* window = Window_GetSDLWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Running Game");
    EXPECT_STREQ(Window_GetCaption(), "Running Game");
    Run_Frame();  // makes the application surface at the header's window size
    EXPECT_EQ(Window_GetBaseWidth(), 64);
    EXPECT_EQ(Window_GetBaseHeight(), 48);
}

TEST_F(RunningGameTest, TheMouseEntersAndLeavesAnInstanceThroughAScrolledScaledView)
{
    Start();
    Run_Frame();  // the first frame draws the view and records its port
    ASSERT_TRUE(g_log.empty());
    // Window (20, 24) shows room (110, 62), inside o_target; (60, 24)
    // shows (130, 62), outside it.
    FrameWithMouseAt(20, 24);
    EXPECT_THAT(g_log, ElementsAre("enter 100001"));
    FrameWithMouseAt(21, 25);
    FrameWithMouseAt(60, 24);
    EXPECT_THAT(g_log, ElementsAre("enter 100001", "leave 100001"));
    // Without the view the same window position would be room (100, 120).
    FrameWithMouseAt(20, 24);
    EXPECT_THAT(g_log, ElementsAre("enter 100001", "leave 100001", "enter 100001"));
}

TEST_F(RunningGameTest, AListFormOfACollisionQueryFillsADsList)
{
    Start();
    const int32_t list = DsList_Create();
    CInstance* target = Instance_FindById(100001);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(Command_CollisionRectangle(target, 0, 0, 319, 239, TARGET_ALL, false, false, list), nullptr);
    CDS_List* items = DsList_GetChecked(list);
    ASSERT_NE(items, nullptr);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < items->GetSize(); ++i) {
        ASSERT_EQ(items->GetItem(i)->kind, VALUE_PTR);
        ids.push_back(static_cast<CInstance*>(items->GetItem(i)->ptr)->id);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_THAT(ids, ElementsAre(100001, 100002));
    DsList_DestroySlot(list);
}

TEST_F(RunningGameTest, TheHeaderOptionKeepsCollisionPairsWhereTheTreeServes)
{
    // The newer object model always has the collision tree; only the
    // option makes the pair list.
    Start(false);
    EXPECT_EQ(CollisionPairCount, 0);
    EXPECT_NE(Object_FindByIndex(0)->flags & OBJECT_HAS_COLLISION, 0u);
    Stop();
    Start(true);
    ASSERT_EQ(CollisionPairCount, 1);
    EXPECT_EQ(CollisionPairs[0].objectA, 0);
    EXPECT_EQ(CollisionPairs[0].objectB, 1);
}

// game_save writes the whole game; game_load brings it back at the start
// of the next step, and a damaged snapshot changes nothing.
TEST_F(RunningGameTest, ASavedGameComesBackAtTheNextStepAndADamagedOneChangesNothing)
{
    Start();
    Run_Frame();
    const char* xdg = getenv("XDG_DATA_HOME");
    const std::string keptXdg = xdg != nullptr ? xdg : "";
    setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    Main_ResetPaths();
    CInstance* target = Instance_FindById(100001);
    ASSERT_NE(target, nullptr);
    target->x = 150;
    Run_Score = 42;
    Run_CaptionScore = "Points: ";
    ASSERT_TRUE(Game_Save("state.sav"));
    FILE* file = fopen((folder_ + "/game/state.sav").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    uint8_t head[4] = {};
    EXPECT_EQ(fread(head, 1, 4, file), 4u);
    fclose(file);
    EXPECT_EQ(head[0] | head[1] << 8 | head[2] << 16 | head[3] << 24, 852);

    Run_Score = 7;
    Run_CaptionScore = "";
    target->x = 10;
    EXPECT_EQ(Game_Load("state.sav"), 1);
    EXPECT_EQ(Game_Load("state.sav"), 0);  // one file load at a time
    EXPECT_EQ(Run_Score, 7);               // nothing before the next step
    Run_Frame();
    EXPECT_EQ(Run_Score, 42);
    EXPECT_EQ(Run_CaptionScore, "Points: ");
    CInstance* back = Instance_FindById(100001);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->x, 150);
    EXPECT_EQ(Room_GetCurrent(), Run_RuntimeRoom(0));
    EXPECT_NE(Layer_FindByName(Room_GetCurrent(), "Instances"), nullptr);
    EXPECT_EQ(Command_CollisionPoint(nullptr, 151, 61, TARGET_ALL, false, false, -1), back);

    // A snapshot cut short is checked whole before anything applies; the
    // buffer it waits in cannot be deleted meanwhile.
    const int32_t whole = Buffer_Create(0, BUFFER_KIND_GROW, 1);
    ASSERT_EQ(Game_SaveToBuffer(whole), 1);
    IBuffer* saved = Buffer_GetByIndex(whole);
    const int32_t cut = Buffer_Create(0, BUFFER_KIND_GROW, 1);
    IBuffer* damaged = Buffer_GetByIndex(cut);
    damaged->WriteBlock(saved->data, 1, saved->cursor - 9);
    damaged->cursor = 0;
    Run_Score = 5;
    back->x = 20;
    EXPECT_EQ(Game_LoadFromBuffer(cut), 1);
    EXPECT_EQ(damaged->referenceCount, 1);
    Run_Frame();
    EXPECT_EQ(Run_Score, 5);
    EXPECT_EQ(Instance_FindById(100001), back);
    EXPECT_EQ(back->x, 20);
    EXPECT_EQ(damaged->referenceCount, 0);
    EXPECT_EQ(Game_Load("missing.sav"), 0);
    Buffer_Free(whole);
    Buffer_Free(cut);
    unlink((folder_ + "/game/state.sav").c_str());
    rmdir((folder_ + "/game").c_str());
    if (xdg != nullptr)
        setenv("XDG_DATA_HOME", keptXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    Main_ResetPaths();
}

}  // namespace
