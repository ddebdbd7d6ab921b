/*
 * Supplies the command hook table's answers for an engine that has none of its subsystems. The
 * functions answer null, false, -1 or 0, and those with size out-parameters also set both sizes to
 * 0. `CommandHooks` starts as a copy of `kNotPresent`, subsystems overwrite entries, and
 * `CommandHooks_Reset` copies the whole table back. Reading a path is the only entry that does
 * real work: it passes the name through unchanged.
 */
#include "runner/object/CommandHooks.h"

#include <cstring>

namespace {

CInstance* NoRoomInstance(float, float, int32_t) { return nullptr; }
CInstance* NoRoomInstanceAtDepth(float, float, float, int32_t) { return nullptr; }
CInstance* NoLayerInstance(float, float, int32_t, int32_t) { return nullptr; }
bool NoLayer(int32_t) { return false; }
int32_t NoLayerByName(const char*) { return -1; }
bool NoRoom(int32_t) { return false; }
int32_t NoRoomIndex() { return -1; }
int32_t NoRoomAfter(int32_t) { return -1; }
void Nothing() {}
int32_t NoGameEndCode() { return 0; }
int32_t NoCodeIndex(int32_t) { return -1; }
bool No() { return false; }
void NoMessage(int32_t, const char*) {}
bool NoSprite(int32_t, int32_t* width, int32_t* height)
{
    *width = 0;
    *height = 0;
    return false;
}
uint8_t* NoScreen(int32_t* width, int32_t* height)
{
    *width = 0;
    *height = 0;
    return nullptr;
}
bool NoImageFile(const char*, const uint8_t*, int32_t, int32_t) { return false; }
bool NoSaveArea(const char*, char*, uint32_t) { return false; }

// Without a file subsystem a name is read where it is.
bool ReadAsGiven(const char* name, char* outPath, uint32_t outSize)
{
    // A name needs strlen + 1 bytes with its terminator. With outSize 8, a 7-character name fits
    // and an 8-character one is refused; outSize 0 never fits.
    if (name == nullptr || outSize == 0 || std::strlen(name) >= outSize)
        return false;
    std::memcpy(outPath, name, std::strlen(name) + 1);
    return true;
}

// C++ requires designated initializers to follow the struct's member order.
constexpr CommandHookTable kNotPresent = {
    .Room_CreateInstance = NoRoomInstance,
    .Room_CreateInstanceAtDepth = NoRoomInstanceAtDepth,
    .Room_CreateInstanceOnLayer = NoLayerInstance,
    .Layer_Exists = NoLayer,
    .Layer_FindByName = NoLayerByName,
    .Room_Exists = NoRoom,
    .Room_First = NoRoomIndex,
    .Room_Last = NoRoomIndex,
    .Room_Next = NoRoomAfter,
    .Room_Previous = NoRoomAfter,
    .Run_CurrentRoomIndex = NoRoomIndex,
    .Run_ClearPendingPersistence = Nothing,
    .GameEnd_Count = NoGameEndCode,
    .GameEnd_CodeIndex = NoCodeIndex,
    .GameEnd_MarkRun = Nothing,
    .Game_DebugBuild = No,
    .Debug_BreakpointsSuspended = No,
    .Debug_AddEventMessage = NoMessage,
    .Sprite_GetSize = NoSprite,
    .Graphics_GrabScreen = NoScreen,
    .Image_WritePNG = NoImageFile,
    .Save_ResolvePath = NoSaveArea,
    .Read_ResolvePath = ReadAsGiven,
};

}  // namespace

// It is initialized from a constexpr table, so it holds these answers before any dynamic
// initialization runs.
CommandHookTable CommandHooks = kNotPresent;

void CommandHooks_Reset() { CommandHooks = kNotPresent; }
