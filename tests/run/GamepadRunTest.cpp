// Gamepads in a running game: devices attached before the game starts are
// announced to it, through the real start-up, as "gamepad discovered" in
// the asynchronous system event of its first steps; a device that leaves
// is announced as lost, and a restart announces the pads again. o_pad's
// system event reads `async_load` as a script does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runner/core/BuiltinTable.h"
#include "runner/core/CodeLink.h"
#include "runner/core/Value.h"
#include "runner/data/WadImage.h"
#include "runner/object/EventTable.h"
#include "runner/object/VariableBuiltIn.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Frame.h"
#include "runner/core/ProgramPaths.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/startup/Shutdown.h"
#include "runner/startup/Startup.h"
#include "runner/startup/FrameLoop.h"
#include "tests/run/InputTestSupport.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace gamepad_run {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Lines of "event_type pad_index" written by o_pad's system event; SetUp clears it.
std::vector<std::string> g_log;

// `ds_map_find_value(map, key)` as compiled code calls it.
RValue FindValue(const RValue& map, const char* key)
{
    // The builtin is looked up by name on every call and called through its table entry with two
    // arguments; if the entry has no function, the result stays undefined.
    int32_t index = -1;
    EXPECT_TRUE(Function_Find("ds_map_find_value", &index));
    const char* name = nullptr;
    BuiltinFunctionPtr function = nullptr;
    int32_t argc = 0;
    Function_GetEntry(index, &name, &function, &argc);
    RValue args[2];
    args[0] = map;
    args[1].flags = 0;
    args[1].kind = VALUE_STRING;
    Value_InitString(&args[1], key);
    RValue result;
    result.kind = VALUE_UNDEFINED;
    if (function != nullptr)
        function(result, nullptr, nullptr, 2, args);
    // Only the key string made here is released; the map argument belongs to the caller.
    Value_Release(&args[1]);
    return result;
}

// The map is read through the async_load builtin getter with no array index, as script code would
// read it.
void PadSystemEvent(CInstance* self, CInstance*)
{
    RValue map;
    map.kind = VALUE_UNDEFINED;
    const BuiltinVariable* variable = Variable_BuiltIn_Get(Variable_BuiltIn_Find("async_load"));
    // On failure this returns from the handler only; the test carries on and is marked failed.
    ASSERT_NE(variable, nullptr);
    variable->getter(self, ARRAY_INDEX_NONE, &map);
    RValue type = FindValue(map, "event_type");
    RValue pad = FindValue(map, "pad_index");
    const char* text = Value_GetCString(&type);
    // Other system events (the audio system's status) pass by.
    if (text != nullptr && std::string(text).rfind("gamepad", 0) == 0)
        g_log.push_back(std::string(text) + " " +
                        std::to_string(Value_Kind(&pad) == VALUE_NUMBER ? int(pad.val) : -99));
    // All three values are released, whether or not a line was logged.
    Value_Release(&type);
    Value_Release(&pad);
    Value_Release(&map);
}

// The name matches the code entry the data file gives o_pad's other-75 event, which is what binds
// PadSystemEvent to it.
const CompiledFunctionPair kPairs[] = {{"kwl_Object_o_pad_Other_75", PadSystemEvent}};
CodeVariableRef* const kNoVariables[] = {nullptr};
CodeBuiltinRef* const kNoBuiltins[] = {nullptr};

// One 32 x 32 room holding a single o_pad instance, id 100001, on the "Instances" layer; the last
// instance id is set above it.
datafile::DataFileDesc Game()
{
    datafile::DataFileDesc desc;
    desc.header.roomOrder = {0};
    desc.header.windowWidth = 32;
    desc.header.windowHeight = 32;
    desc.header.gameSpeed = 60.0f;
    desc.code.push_back({.name = kPairs[0].name});
    datafile::ObjectDesc pad;
    pad.name = "o_pad";
    pad.events = {{EVENT_OTHER, 75, 0}};
    desc.objects = {pad};
    datafile::RoomDesc room;
    room.name = "r0";
    room.width = 32;
    room.height = 32;
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}};
    room.layers = {{.name = "Instances", .id = 1, .kind = 2, .depth = 0, .instances = {100001}}};
    desc.rooms = {room};
    desc.header.lastInstanceId = 100010;
    return desc;
}

class GamepadRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        // The joystick subsystem is started before any test attaches virtual devices, ahead of the
        // game's own start-up.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    }

    void TearDown() override
    {
        // The game is shut down only if Start got as far as starting it, and the frame pacing and
        // code link it changed are put back.
        if (started_) {
            Run_End();
            Runner_StopIO();
            ShutdownRunner();
            Runner_ResetGlobals();
            FrameDisplay.pacing = true;
            CodeLink_Current = nullptr;
        }
        // Detaching from the highest index down keeps the lower indices valid as each device goes.
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
            if (SDL_JoystickIsVirtual(i))
                SDL_JoystickDetachVirtual(i);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        // The game file and its folder exist only once Start has written them.
        if (!path_.empty()) {
            unlink(path_.c_str());
            rmdir(folder_.c_str());
        }
    }

    // The joystick type decides whether SDL treats the device as a game controller or a plain
    // stick.
    static void Attach(SDL_JoystickType type, const char* name)
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = Uint16(type);
        desc.naxes = 6;
        desc.nbuttons = 15;
        desc.name = name;
        ASSERT_GE(SDL_JoystickAttachVirtualEx(&desc), 0) << SDL_GetError();
    }

    void Start()
    {
        // mkdtemp replaces the trailing X's and makes the folder, so parallel runs do not share a
        // file.
        char folder[] = "/tmp/runner-pads-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        path_ = folder_ + "/game.win";
        const std::vector<uint8_t> bytes = datafile::DataFile_Build(Game());
        FILE* file = fopen(path_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        ParseCommandLine(std::vector<std::string>{"runner", "-game", path_}, false);
        KeepVideoUp();
        ASSERT_TRUE(Runner_InitSubsystems());
        // The link that carries kPairs must be current before StartupSequence so the runner can
        // bind o_pad's code to PadSystemEvent.
        link_ = CompiledCodeLink{nullptr, 0, 0, 0, 1, kNoVariables, kNoBuiltins, kPairs, nullptr};
        CodeLink_Current = &link_;
        // Pacing is off so each Run_Frame returns without waiting.
        FrameDisplay.pacing = false;
        StartupSequence();
        started_ = true;
        // If the run did not start, the message shows the data file's load error.
        ASSERT_EQ(Run_Running, 1) << Wad_LoadError();
    }

    std::string folder_;
    std::string path_;
    CompiledCodeLink link_{};
    bool started_ = false;
};

// The controller is expected as pad 0 and the plain stick as pad 4.
TEST_F(GamepadRunTest, PadsPresentAtStartAreAnnouncedLostAndAnnouncedAgainAtARestart)
{
    Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "Virtual Controller");
    Attach(SDL_JOYSTICK_TYPE_UNKNOWN, "Virtual Stick");
    Start();
    Run_Frame();
    // The controller is found when the window is made, the plain stick at
    // the first poll: both reach the game's first step.
    EXPECT_THAT(g_log, UnorderedElementsAre("gamepad discovered 0", "gamepad discovered 4"));

    g_log.clear();
    Run_Frame();
    // A second frame announces nothing, so each device is announced only once.
    EXPECT_THAT(g_log, IsEmpty()) << "announced once";

    // Only the plain stick is detached; the controller stays.
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
        if (SDL_JoystickIsVirtual(i) && SDL_JoystickNameForIndex(i) == std::string("Virtual Stick"))
            SDL_JoystickDetachVirtual(i);
    Run_Frame();
    EXPECT_THAT(g_log, ElementsAre("gamepad lost 4"));

    g_log.clear();
    // The restart takes effect over two frames, after which only the remaining controller is
    // announced again.
    Run_RoomChangeCode = ROOM_CHANGE_RESTART_GAME;
    Run_Frame();
    Run_Frame();
    EXPECT_THAT(g_log, ElementsAre("gamepad discovered 0")) << "only the pad still there";
}

}  // namespace gamepad_run
