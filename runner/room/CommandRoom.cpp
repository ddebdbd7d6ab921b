// Room changes, game restart and end, and the sprite and snapshot commands.

#include "runner/room/CommandRoom.h"

#include <cstdio>

#include "runner/core/Code.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"
#include "runner/object/CodeIndexList.h"
#include "runner/data/GameHeader.h"
#include "runner/data/SpriteTable.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/Screenshot.h"
#include "runner/core/DebuggerEvents.h"
#include "runner/core/MainState.h"
#include "runner/object/Instance.h"
#include "runner/object/VariableNames.h"
#include "runner/room/RoomTable.h"
#include "runner/core/RoomChange.h"

bool Command_GameEnding = false;

namespace {

constexpr int32_t kEndGame = -100;
constexpr int32_t kRestartGame = -200;
constexpr int32_t kQuit = -400;
constexpr int32_t kDebugEventKind = 2;

void SetPending(int32_t code) { Run_SetRoomChangeCode(code); }

void FatalAndQuit(const char* message)
{
    Error_Show(message, true);
    SetPending(kQuit);
}

// The pending room, cleared persistence, and the check that the room exists.
void GoTo(int32_t room)
{
    SetPending(room);
    Run_PendingPersistence = false;
    if (!Room_Exists(room)) {
        char message[64];
        std::snprintf(message, sizeof message, "Unexisting room number: %d", room);
        FatalAndQuit(message);
    }
}

// The global object is the instance whose slots hold the global variables.
CInstance* GlobalInstance() { return dynamic_cast<CInstance*>(Variable_GlobalObject); }

// The game-end code of the data file. The list counts as empty from the
// moment it starts, so it runs once per run: neither a second game_end nor
// an error inside it (which ends a launched game, and so the game again)
// runs it a second time.
void RunGameEndCode()
{
    const CodeIndexList list = Wad_GameEndCode;
    Wad_GameEndCode.count = 0;
    CInstance* global = GlobalInstance();
    for (uint32_t i = 0; i < list.count; ++i) {
        CCode code(int32_t(list.At(i)), 0);
        RValue result;
        Code_Execute(nullptr, global, global, &code, &result, 0);
        Value_Release(&result);
    }
}

}  // namespace

void Command_RoomGoto(int32_t room) { GoTo(room); }

void Command_RoomGotoNext()
{
    const int32_t current = Run_CurrentRoomIndex;
    if (current == Room_Last()) {
        FatalAndQuit("Moving to next room after the last room.");
        return;
    }
    GoTo(Room_Next(current));
}

void Command_RoomGotoPrevious()
{
    const int32_t current = Run_CurrentRoomIndex;
    if (current == Room_First()) {
        FatalAndQuit("Moving to previous room before the first room.");
        return;
    }
    GoTo(Room_Previous(current));
}

void Command_RoomRestart() { GoTo(Run_CurrentRoomIndex); }

void Command_GameRestart()
{
    SetPending(kRestartGame);
    if (Game_NewObjectModel() && GameHeader.debugByte == 0)
        Debug_AddEventMessage(kDebugEventKind, "Game restarted");
}

void Command_EndGame()
{
    if (Run_BreakpointsSuspended)
        return;
    Command_GameEnding = true;
    RunGameEndCode();
    Command_GameEnding = false;
    SetPending(kEndGame);
}

void Command_SetSprite(CInstance* self, int32_t sprite)
{
    if (!Sprite_Exists(sprite)) {
        char message[96];
        std::snprintf(message, sizeof message, "Setting instance to non-existing sprite: %d", sprite);
        Error_Show(message, false);
        return;
    }
    if (self != nullptr)
        self->SetSpriteIndex(sprite);
}

void Command_ScreenSave(const char* fileName)
{
    if (fileName == nullptr || fileName[0] == '\0') {
        Error_Show("Trying to save screen to empty image file name.", false);
        return;
    }
    int32_t width = 0, height = 0;
    uint8_t* pixels = Graphics_GrabScreen(&width, &height);
    if (pixels == nullptr)
        return;
    // The grab is blue first; the image file wants red first.
    const size_t count = static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* pixel = pixels + i * 4;
        const uint8_t first = pixel[0];
        pixel[0] = pixel[2];
        pixel[2] = first;
    }
    write_png_file(fileName, pixels, width, height);
    MemoryManager_Free(pixels);
}
