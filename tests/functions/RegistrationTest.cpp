// The start-up registrar as the runner calls it: every name of the
// miscellaneous, interaction and engine maker's groups resolves with its
// count, the other platforms' stubs answer -1 without a word, and the one
// name with a space exists exactly as written.

#include <cstdarg>
#include <string>

#include "functions/BuiltinCalls.h"
#include "runner/core/Console.h"
#include "runner/data/GameHeader.h"
#include "runner/functions/VexaFunctions.h"
#include "runner/startup/Startup.h"

namespace {

// Counts each Output call whatever its format, so any text a stub writes through one of the three
// consoles raises `lines` above zero.
struct CountingConsole : tagIConsole {
    void Output(const char*, ...) override { ++lines; }
    int lines = 0;
};

// Wraps the start-up registrar in the plain function form that BuiltinCalls takes.
void RegisterEverything() { InitKWLFunctions(); }

TEST(Registration, TheThreeGroupsResolveEveryNameWithItsCount)
{
    // The flag is set before BuiltinCalls is built so that registration sees the newer object
    // model, which decides which names exist; it is put back at the end.
    const bool savedModel = GameHeader.newObjectModel;
    GameHeader.newObjectModel = true;
    BuiltinCalls calls(RegisterEverything);
    struct Row {
        const char* name;
        int32_t argc;
    };
    // The row with a space in its name must resolve exactly as written; the underscored spelling
    // is checked as absent below.
    const Row rows[] = {
        {"event_inherited", 0},          {"show_debug_message", 1},     {"game_get_speed", 2},
        {"extension_get_string", 2},     {"splash_set_caption", 1},     {"keyboard_check", 1},
        {"keyboard_virtual_show", 4},    {"device_mouse_dbclick_enable", 0}, {"gesture_get_tap_count", 0},
        {"push_local_notification", 4}, {"Vexa_AddVirtualKey", 5},     {"display_set_gui_maximize", 2},
        {"winphone_tile_cycle_images", -1}, {"extension_stubfunc_string", 0}, {"ps4_share_screenshot_enable", 1},
        {"switch_controller_get_default joycon_assignment", 0}, {"switch_error_set_language_code", 1},
        {"win8_livetile_tile_notification", 4}, {"uwp_device_touchscreen_available", 0},
        {"json_encode", 1},              {"load_csv", 1},               {"ds_grid_sort", 3},
    };
    for (const Row& row : rows) {
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(row.name, &index)) << row.name;
        // Starts at -99, a count no row expects, so an entry that never writes its count fails the
        // comparison instead of passing by chance.
        int32_t argc = -99;
        Function_GetEntry(index, nullptr, nullptr, &argc);
        EXPECT_EQ(argc, row.argc) << row.name;
    }
    int32_t index = -1;
    EXPECT_FALSE(Function_Find("switch_controller_get_default_joycon_assignment", &index));
    EXPECT_FALSE(Function_Find("joystick_exists", &index));  // the newer format has none

    // Every stub answers -1 and says nothing.
    CountingConsole quiet;
    // All three consoles are saved and pointed at the one counter, so output from a stub on any of
    // them is caught; they are restored before the final checks.
    tagIConsole* saved[3] = {MainConsole, OutputConsole, DebugConsole};
    MainConsole = OutputConsole = DebugConsole = &quiet;
    int stubs = 0;
    // Walks the whole table and picks out only the entries whose function is the shared stub.
    for (int32_t i = 0; i < Function_Count; ++i) {
        if (Function_Table[i].function != Stub_ReturnMinusOne)
            continue;
        ++stubs;
        RValue result;
        // Starts undefined so a stub that leaves the result untouched fails the number check.
        result.kind = VALUE_UNDEFINED;
        VM_CallBuiltin(nullptr, nullptr, result, 0, i, nullptr);
        EXPECT_EQ(Value_Kind(&result), VALUE_NUMBER) << Function_Table[i].name;
        EXPECT_EQ(result.val, -1.0) << Function_Table[i].name;
    }
    MainConsole = saved[0];
    OutputConsole = saved[1];
    DebugConsole = saved[2];
    // The exact number of stub entries the registrar installs; adding or removing a stub changes
    // it.
    EXPECT_EQ(stubs, 327);
    EXPECT_EQ(quiet.lines, 0);
    // No call raised a report while registering or running the stubs.
    EXPECT_TRUE(calls.reports.empty());
    GameHeader.newObjectModel = savedModel;
}

}  // namespace
