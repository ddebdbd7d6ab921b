// The room and game-control built-ins over the room commands, the
// game-state snapshot and the precise sleep.

#include "runner/functions/RoomControlBuiltins.h"

#include <algorithm>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Timing.h"
#include "runner/platform/PreciseSleep.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/room/CommandRoom.h"
#include "runner/room/RoomTable.h"
#include "runner/core/MainState.h"
#include "runner/run/GameState.h"

namespace room_control_builtins {
namespace {

using Args = RValue*;

// The cap in microseconds that Game_SleepMicroseconds clamps to, so no single `sleep` call blocks
// longer than this.
constexpr int64_t kLongestSleep = 3000000;

// Every room change forgets the retired transition kind.
void F_RoomGoto(RValue&, CInstance*, CInstance*, int, Args a)
{
    // Argument 0 is read as a 32-bit room index before the kind is reset, and the command only
    // queues the change.
    const int32_t room = VXGI32(a, 0);
    Run_TransitionKind = 0;
    Command_RoomGoto(room);
}

// Room_GotoNext, defined below, does the same transition reset as the neighbouring room built-ins
// before it queues its command.
void F_RoomGotoNext(RValue&, CInstance*, CInstance*, int, Args) { Room_GotoNext(); }

void F_RoomGotoPrevious(RValue&, CInstance*, CInstance*, int, Args)
{
    Run_TransitionKind = 0;
    Command_RoomGotoPrevious();
}

void F_RoomRestart(RValue&, CInstance*, CInstance*, int, Args)
{
    Run_TransitionKind = 0;
    Command_RoomRestart();
}

void F_RoomNext(RValue& result, CInstance*, CInstance*, int, Args a)
{
    const int32_t room = VXGI32(a, 0);
    // A room that does not exist, or the last room, has no successor, so the answer is -1;
    // otherwise Room_Next decides the index.
    const bool has = Room_Exists(room) && room != Room_Last();
    Builtin_SetNumber(result, has ? double(Room_Next(room)) : -1.0);
}

void F_RoomPrevious(RValue& result, CInstance*, CInstance*, int, Args a)
{
    const int32_t room = VXGI32(a, 0);
    // The mirror of room_next: the first room and unknown rooms answer -1.
    const bool has = Room_Exists(room) && room != Room_First();
    Builtin_SetNumber(result, has ? double(Room_Previous(room)) : -1.0);
}

// The raw count and array are passed on so Game_End can tell whether the optional exit code came.
void F_GameEnd(RValue&, CInstance*, CInstance*, int argc, Args a) { Game_End(argc, a); }

void F_GameRestart(RValue&, CInstance*, CInstance*, int, Args) { Command_GameRestart(); }

void F_GameSave(RValue&, CInstance*, CInstance*, int, Args a)
{
    const char* name = VXGS(a, 0);
    Game_Save(name != nullptr ? name : "");
}

void F_GameLoad(RValue&, CInstance*, CInstance*, int, Args a)
{
    const char* name = VXGS(a, 0);
    Game_Load(name != nullptr ? name : "");
}

void F_GameSaveBuffer(RValue&, CInstance*, CInstance*, int, Args a) { Game_SaveToBuffer(VXGI32(a, 0)); }

void F_GameLoadBuffer(RValue&, CInstance*, CInstance*, int, Args a) { Game_LoadFromBuffer(VXGI32(a, 0)); }

// transition_define and transition_exists share this body and answer -1 whatever their arguments
// are.
void F_TransitionRetired(RValue& result, CInstance*, CInstance*, int, Args) { Builtin_SetNumber(result, -1.0); }

void F_Sleep(RValue&, CInstance*, CInstance*, int, Args a)
{
    // For example, 250 ms gives 250000 µs, 5000 ms is clamped to 3000000 µs, and 0 or a negative
    // value gives 0, which skips the sleep below.
    const int64_t wait = Game_SleepMicroseconds(VXGI32(a, 0));
    if (wait > 0)
        Timing_SleepPrecise(wait);
}

// One registration entry: the script name, the handler and the argument count given to
// Function_Register; game_end's -1 goes with a handler that reads argc itself.
struct Row {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// Rows are registered in this order by RoomControlBuiltins_Register.
const Row kRows[] = {
    {"room_goto", F_RoomGoto, 1},
    {"room_goto_next", F_RoomGotoNext, 0},
    {"room_goto_previous", F_RoomGotoPrevious, 0},
    {"room_restart", F_RoomRestart, 0},
    {"room_next", F_RoomNext, 1},
    {"room_previous", F_RoomPrevious, 1},
    {"game_end", F_GameEnd, -1},
    {"game_restart", F_GameRestart, 0},
    {"game_save", F_GameSave, 1},
    {"game_load", F_GameLoad, 1},
    {"game_save_buffer", F_GameSaveBuffer, 1},
    {"game_load_buffer", F_GameLoadBuffer, 1},
    {"transition_define", F_TransitionRetired, 2},
    {"transition_exists", F_TransitionRetired, 1},
    {"sleep", F_Sleep, 1},
};

}  // namespace
}  // namespace room_control_builtins

void Game_End(int argc, RValue* args)
{
    // The exit code is stored before the ending check, so a repeated call still replaces it.
    if (argc >= 1)
        Run_ExitCode = Value_ToInt32(&args[0]);
    // Once the game is already ending, no second end command is issued.
    if (Command_GameEnding)
        return;
    Command_EndGame();
}

void Room_GotoNext()
{
    Run_TransitionKind = 0;
    Command_RoomGotoNext();
}

// For example, 2500 gives 2500000, 4000 gives 4000000 clamped to 3000000, and -5 gives -5000
// clamped to 0.
int64_t Game_SleepMicroseconds(int32_t milliseconds)
{
    using namespace room_control_builtins;
    // In 64 bits, so a long wait is capped instead of wrapping negative.
    return std::clamp<int64_t>(int64_t(milliseconds) * 1000, 0, kLongestSleep);
}

void RoomControlBuiltins_Register()
{
    using namespace room_control_builtins;
    // Each row is registered with the trailing true flag, which the tile registration does not
    // pass.
    for (const Row& row : kRows)
        Function_Register(row.name, row.function, row.argc, true);
}
