/*
 * Maps the script, event and game actions onto the runner's own calls, each reading its arguments
 * through the VXG accessors; only the script call passes its result on. Action_RegisterRows enters
 * kRows in table order, so the table's order is the registration order. Retired actions keep a row
 * with their argument count but point to F_Empty, so calls to them still resolve and do nothing.
 */
#include "runner/functions/ActionGameBuiltins.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "runner/core/Arguments.h"
#include "runner/core/Script.h"
#include "runner/core/Timing.h"
#include "runner/platform/PreciseSleep.h"
#include "runner/core/Value.h"
#include "runner/functions/ActionGroup.h"
#include "runner/functions/DialogBuiltins.h"
#include "runner/functions/RoomControlBuiltins.h"
#include "runner/graphics/Device.h"
#include "runner/run/RoomDraw.h"
#include "runner/room/CommandRoom.h"
#include "runner/object/EventDispatch.h"
#include "runner/run/InputState.h"
#include "runner/run/GameState.h"

namespace action_game {
namespace {

using Args = RValue*;

constexpr int kScriptArguments = 5;
// Longest pause in microseconds, 3,000,000 or three seconds; longer requests are cut to it.
constexpr int64_t kLongestSleep = 3000000;

// The five values after the script index, copies the call consumes; the
// positions a call did not supply are undefined.
void F_ExecuteScript(RValue& result, CInstance* self, CInstance* other, int argc, Args a)
{
    const int32_t script = VXGI32(a, 0);
    RValue values[kScriptArguments];
    // Exactly five slots are filled whatever argc is: with argc 3, a[1] and a[2] go to slots 0 and
    // 1 and slots 2 to 4 are marked undefined.
    for (int i = 0; i < kScriptArguments; ++i) {
        if (i + 1 < argc)
            values[i] = a[i + 1];
        else
            values[i].kind = VALUE_UNDEFINED;
    }
    const ScriptArguments arguments{values, kScriptArguments};
    // When Script_Perform reports failure the copies are released here; on success they are left
    // to the call.
    if (!Script_Perform(script, self, other, kScriptArguments, &result, &arguments))
        for (RValue& value : values)
            Value_Release(&value);
}

void F_Inherited(RValue&, CInstance* self, CInstance* other, int, Args) { Event_Inherited(self, other); }

void F_ShowInfo(RValue&, CInstance*, CInstance*, int, Args) { IO_Clear(); }

void F_Sleep(RValue&, CInstance*, CInstance*, int, Args a)
{
    const float milliseconds = VXGF(a, 0);
    const bool redraw = VXGB(a, 1);
    // With redraw set, the room is drawn and the frame ended and a new one started before the
    // pause begins.
    if (redraw) {
        DrawRoom();
        End_Frame(true);
        Start_Frame();
    }
    // Milliseconds to whole microseconds: 2.5 ms gives 2500, while 5000 ms gives 5,000,000 and is
    // cut to 3,000,000 below. Zero or negative times do not sleep at all.
    const double micro = std::nearbyint(double(milliseconds) * 1000.0);
    if (micro > 0.0)
        Timing_SleepPrecise(int64_t(std::min(micro, double(kLongestSleep))));
}

void F_EndGame(RValue&, CInstance*, CInstance*, int, Args) { Game_End(0, nullptr); }

void F_RestartGame(RValue&, CInstance*, CInstance*, int, Args) { Command_GameRestart(); }

void F_SaveGame(RValue&, CInstance*, CInstance*, int, Args a)
{
    const char* name = VXGS(a, 0);
    // A missing string argument becomes the empty name rather than a null pointer.
    Game_Save(name != nullptr ? name : "");
}

void F_LoadGame(RValue&, CInstance*, CInstance*, int, Args a)
{
    const char* name = VXGS(a, 0);
    Game_Load(name != nullptr ? name : "");
}

void F_Empty(RValue&, CInstance*, CInstance*, int, Args) {}

// The counts are the registered ones: 6 for the script action is the script index plus the five
// values.
const ActionRow kRows[] = {
    {"action_execute_script", F_ExecuteScript, 6},
    {"action_inherited", F_Inherited, 0},
    {"action_message", F_ShowMessage, 1},
    {"action_show_info", F_ShowInfo, 0},
    {"action_sleep", F_Sleep, 2},
    {"action_end_game", F_EndGame, 0},
    {"action_restart_game", F_RestartGame, 0},
    {"action_save_game", F_SaveGame, 1},
    {"action_load_game", F_LoadGame, 1},
    {"action_path_old", F_Empty, 3},
    {"action_draw_font", F_Empty, 1},
    {"action_draw_font_old", F_Empty, 6},
    {"action_fill_color", F_Empty, 1},
    {"action_fill_colour", F_Empty, 1},
    {"action_line_color", F_Empty, 1},
    {"action_line_colour", F_Empty, 1},
    {"action_highscore", F_Empty, 0},
};

}  // namespace
}  // namespace action_game

void ActionGameBuiltins_Register()
{
    using namespace action_game;
    Action_RegisterRows(kRows, int32_t(std::size(kRows)));
}
