// Asynchronous buffer saving and loading in a running game: a data file
// made by the writer, started through the start-up sequence and run frame
// by frame. o_saver's step event asks for a save and then a load through
// the registered built-ins; its save-and-load event reads `async_load`
// through the built-in variable table and the map through ds_map_find_value,
// as a script does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/core/BuiltinTable.h"
#include "runner/core/CodeLink.h"
#include "runner/core/RefArray.h"
#include "runner/core/Value.h"
#include "runner/data/DataFile.h"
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
#include "runner/support/BufferManager.h"
#include "tests/run/InputTestSupport.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace async_save_load_run {

using ::testing::ElementsAre;

// g_log records, in order, each call's answer and each event's result. g_step counts step events.
// g_buffer keeps the load buffer's index for the check after the run.
std::vector<std::string> g_log;
int32_t g_step = 0;
double g_buffer = -1;

RValue Number(double value)
{
    RValue v;
    v.kind = VALUE_NUMBER;
    v.val = value;
    return v;
}

// The string fields are cleared before Value_InitString fills them.
RValue Text(const char* text)
{
    RValue v;
    v.pString = nullptr;
    v.flags = 0;
    v.kind = VALUE_STRING;
    Value_InitString(&v, text);
    return v;
}

// Calls the built-in registered under `name` as compiled code does; the
// arguments are released afterwards.
double Call(const char* name, std::vector<RValue> args)
{
    // Looks up the built-in by name and calls its entry directly. If nothing was found, the result
    // stays undefined and Call returns -999.
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    const char* found = nullptr;
    BuiltinFunctionPtr function = nullptr;
    int32_t argc = 0;
    Function_GetEntry(index, &found, &function, &argc);
    RValue result;
    result.kind = VALUE_UNDEFINED;
    if (function != nullptr)
        function(result, nullptr, nullptr, int32_t(args.size()), args.data());
    for (RValue& arg : args)
        Value_Release(&arg);
    // Any result that is not a number comes back as -999, which no buffer or request id in this
    // test equals.
    const double number = Value_Kind(&result) == VALUE_NUMBER ? result.val : -999;
    Value_Release(&result);
    return number;
}

// Step 1 saves "hello" asynchronously; step 3 loads the file back into an
// empty grow buffer.
void SaverStep(CInstance*, CInstance*)
{
    ++g_step;
    if (g_step == 1) {
        const double buffer = Call("buffer_create", {Number(8), Number(0), Number(1)});
        for (const char c : std::string("hello"))
            Call("buffer_write", {Number(buffer), Number(1), Number(c)});
        g_log.push_back("save " + std::to_string(int(Call("buffer_save_async",
                                                              {Number(buffer), Text("run.dat"), Number(0), Number(5)}))));
        // The buffer is deleted in the same step as the save request, yet the test still expects
        // the file to hold "hello".
        Call("buffer_delete", {Number(buffer)});
    } else if (g_step == 3) {
        // The index is kept so the test can read the loaded contents after the frames have run.
        g_buffer = Call("buffer_create", {Number(0), Number(1), Number(1)});
        g_log.push_back("load " + std::to_string(int(Call("buffer_load_async",
                                                              {Number(g_buffer), Text("run.dat"), Number(0), Number(-1)}))));
    }
}

void SaverSaveLoad(CInstance* self, CInstance*)
{
    RValue map;
    map.kind = VALUE_UNDEFINED;
    // async_load is read the way compiled code reads it: found by name in the built-in variable
    // table, then filled through its getter.
    const BuiltinVariable* variable = Variable_BuiltIn_Get(Variable_BuiltIn_Find("async_load"));
    ASSERT_NE(variable, nullptr);
    variable->getter(self, ARRAY_INDEX_NONE, &map);
    const double id = Call("ds_map_find_value", {map, Text("id")});
    const double status = Call("ds_map_find_value", {map, Text("status")});
    // The step count shows which frame's asynchronous stage delivered the event.
    g_log.push_back("event " + std::to_string(int(id)) + " status " + std::to_string(int(status)) + " at step " +
                    std::to_string(g_step));
}

// The names must match the code entries that Game lists in this order. The event's code index (0
// or 1) selects the function.
const CompiledFunctionPair kPairs[] = {
    {"kwl_Object_o_saver_Step_0", SaverStep},
    {"kwl_Object_o_saver_Other_72", SaverSaveLoad},
};
CodeVariableRef* const kNoVariables[] = {nullptr};
CodeBuiltinRef* const kNoBuiltins[] = {nullptr};

datafile::DataFileDesc Game()
{
    datafile::DataFileDesc desc;
    desc.header.roomOrder = {0};
    desc.header.windowWidth = 32;
    desc.header.windowHeight = 32;
    desc.header.gameSpeed = 60.0f;
    // The code chunk lists the names in kPairs order, so code index 0 is the step function and
    // index 1 is the save-and-load function.
    for (const CompiledFunctionPair& pair : kPairs)
        desc.code.push_back({.name = pair.name});
    datafile::ObjectDesc saver;
    saver.name = "o_saver";
    saver.events = {{EVENT_STEP, 0, 0}, {EVENT_OTHER, 72, 1}};
    desc.objects = {saver};
    datafile::RoomDesc room;
    room.name = "r0";
    room.width = 32;
    room.height = 32;
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}};
    room.layers = {{.name = "Instances", .id = 1, .kind = 2, .depth = 0, .instances = {100001}}};
    desc.rooms = {room};
    // lastInstanceId sits above the placed instance's 100001.
    desc.header.lastInstanceId = 100010;
    return desc;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AsyncSaveLoadRunTest, ARunningGameSavesAndLoadsABufferAndReadsTheResultInItsEvent)
{
    g_log.clear();
    g_step = 0;
    char folder[] = "/tmp/runner-async-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string root = folder;
    const std::string path = root + "/game.win";
    const std::vector<uint8_t> bytes = datafile::DataFile_Build(Game());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const char* xdg = getenv("XDG_DATA_HOME");
    const std::string keptXdg = xdg != nullptr ? xdg : "";
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    // The save area is found once per pass: an earlier test's run in this
    // process must not leave its folder behind.
    Main_ResetPaths();

    ParseCommandLine(std::vector<std::string>{"runner", "-game", path}, false);
    KeepVideoUp();
    ASSERT_TRUE(Runner_InitSubsystems());
    // The link hands the runner the two compiled functions in kPairs.
    CompiledCodeLink link{nullptr, 0, 0, 0, int32_t(std::size(kPairs)), kNoVariables, kNoBuiltins, kPairs, nullptr};
    CodeLink_Current = &link;
    // With pacing off, Run_Frame does not wait between frames.
    FrameDisplay.pacing = false;
    StartupSequence();
    ASSERT_EQ(Run_Running, 1) << Wad_LoadError();
    // Five frames cover the save at step 1 and the load at step 3, with room for each event to
    // arrive.
    for (int i = 0; i < 5; ++i)
        Run_Frame();
    // The file and the loaded buffer are read before Run_End and the shutdown that follows.
    const std::string saved = ReadFile(root + "/data/game/default/run.dat");
    const IBuffer* loaded = Buffer_GetByIndex(int32_t(g_buffer));
    const std::string placed = loaded != nullptr && loaded->data != nullptr
                                   ? std::string(reinterpret_cast<const char*>(loaded->data), size_t(loaded->size))
                                   : std::string();
    Run_End();
    Runner_StopIO();
    ShutdownRunner();
    Runner_ResetGlobals();
    FrameDisplay.pacing = true;
    CodeLink_Current = nullptr;
    // Puts XDG_DATA_HOME back as it was, or removes it if it was not set, and then resets the
    // paths again for later tests.
    if (xdg != nullptr)
        setenv("XDG_DATA_HOME", keptXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    Main_ResetPaths();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);

    // Each result arrives in the asynchronous stage of the step that asked
    // for it, after the step event, with the id the call answered.
    ASSERT_EQ(g_log.size(), 4u);
    // substr(5) drops the five characters of "save " or "load ", which leaves the request id.
    const std::string saveId = g_log[0].substr(5);
    const std::string loadId = g_log[2].substr(5);
    EXPECT_THAT(g_log, ElementsAre("save " + saveId, "event " + saveId + " status 1 at step 1", "load " + loadId,
                                   "event " + loadId + " status 1 at step 3"));
    EXPECT_NE(saveId, loadId);
    EXPECT_EQ(saved, "hello");
    EXPECT_EQ(placed, "hello");
}

}  // namespace async_save_load_run
