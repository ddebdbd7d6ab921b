#include "runner/run/StartupConnect.h"

#include <cstring>

#include "runner/core/EngineHooks.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/data/ChunkTable.h"
#include "runner/data/DataServices.h"
#include "runner/data/GameHeader.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/RoomDraw.h"
#include "runner/graphics/Surface.h"
#include "runner/object/CommandHooks.h"
#include "runner/object/CommandInstance.h"
#include "runner/object/CommandRoom.h"
#include "runner/object/InstanceTargets.h"
#include "runner/object/VariableNames.h"
#include "runner/object/VariableAccess.h"
#include "runner/room/CameraManager.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"
#include "runner/room/RoomTable.h"
#include "runner/run/Frame.h"
#include "runner/run/InputState.h"
#include "runner/run/MainState.h"
#include "runner/run/Options.h"
#include "runner/run/RoomSwitch.h"
#include "runner/run/Step.h"

namespace {

// ---- the command layer ------------------------------------------------------------------

CInstance* CreateInstance(float x, float y, int32_t objectIndex)
{
    CRoom* room = Room_GetCurrent();
    return room != nullptr ? room->CreateInstance(x, y, objectIndex) : nullptr;
}

CInstance* CreateInstanceAtDepth(float x, float y, float depth, int32_t objectIndex)
{
    CRoom* room = Room_GetCurrent();
    return room != nullptr ? room->CreateInstanceAtDepth(x, y, depth, objectIndex) : nullptr;
}

CInstance* CreateInstanceOnLayer(float x, float y, int32_t layerId, int32_t objectIndex)
{
    CRoom* room = Room_GetCurrent();
    return room != nullptr ? room->CreateInstanceOnLayer(x, y, layerId, objectIndex) : nullptr;
}

bool LayerExists(int32_t layerId)
{
    CRoom* room = Room_GetCurrent();
    return room != nullptr && Layer_FindById(room, layerId) != nullptr;
}

int32_t LayerIdByName(const char* name)
{
    CRoom* room = Room_GetCurrent();
    CLayer* layer = room != nullptr && name != nullptr ? Layer_FindByName(room, name) : nullptr;
    return layer != nullptr ? layer->id : -1;
}

int32_t CurrentRoomIndex() { return Run_CurrentRoomIndex; }

// The game-end list counts -1 once it has run, so a second game_end in the
// same run does not run it again.
bool g_gameEndRun = false;

int32_t GameEndCount() { return g_gameEndRun ? -1 : int32_t(Wad_GameEndCode.count); }

int32_t GameEndCodeIndex(int32_t i)
{
    return i >= 0 && uint32_t(i) < Wad_GameEndCode.count ? int32_t(Wad_GameEndCode.At(uint32_t(i))) : -1;
}

void GameEndMarkRun() { g_gameEndRun = true; }

bool DebugBuild() { return GameHeader.debugByte != 0; }

bool SpriteSize(int32_t index, int32_t* width, int32_t* height)
{
    const CSprite* sprite = Sprite_Get(index);
    *width = sprite != nullptr ? sprite->width : 0;
    *height = sprite != nullptr ? sprite->height : 0;
    return sprite != nullptr;
}

// ---- the room drawer ------------------------------------------------------------------------

uint32_t WindowColour() { return Options_Game.windowColour; }
int32_t CursorSprite() { return Run_CursorSprite; }
int32_t StepCounter() { return Step_Counter; }
int64_t FramesRun() { return Frame.framesRun; }

void MousePosition(int32_t* x, int32_t* y)
{
    *x = IO_Step.mouseX;
    *y = IO_Step.mouseY;
}

// A data file of the newer object model starts with no camera but the
// default one.
void ResetCameras()
{
    CameraManager.FreeAll();
    Camera_CreateDefault();
}

// ---- variables ---------------------------------------------------------------------------------

// Objects made from here on are sized for the game's instance variables.
void InitVariableTables(int32_t globalCount, int32_t instanceCount, int32_t localCount)
{
    Variable_InitTables(globalCount, instanceCount, localCount);
    ScriptRuntime_SetInstanceSlotCount(instanceCount);
}

// ---- instance targets --------------------------------------------------------------------------

CInstanceList* DeactivatedList(CRoom* room) { return room != nullptr ? &room->inactive : nullptr; }

}  // namespace

void Startup_ConnectCommands()
{
    g_gameEndRun = false;
    CommandHooks_Reset();
    CommandHooks.Room_CreateInstance = CreateInstance;
    CommandHooks.Room_CreateInstanceAtDepth = CreateInstanceAtDepth;
    CommandHooks.Room_CreateInstanceOnLayer = CreateInstanceOnLayer;
    CommandHooks.Layer_Exists = LayerExists;
    CommandHooks.Layer_FindByName = LayerIdByName;
    CommandHooks.Room_Exists = Room_Exists;
    CommandHooks.Room_First = Room_First;
    CommandHooks.Room_Last = Room_Last;
    CommandHooks.Room_Next = Room_Next;
    CommandHooks.Room_Previous = Room_Previous;
    CommandHooks.Run_CurrentRoomIndex = CurrentRoomIndex;
    CommandHooks.GameEnd_Count = GameEndCount;
    CommandHooks.GameEnd_CodeIndex = GameEndCodeIndex;
    CommandHooks.GameEnd_MarkRun = GameEndMarkRun;
    CommandHooks.Game_DebugBuild = DebugBuild;
    CommandHooks.Sprite_GetSize = SpriteSize;
    CommandHooks.Graphics_GrabScreen = Startup_GrabScreen;
    CommandHooks.Image_WritePNG = write_png_file;
    EngineHooks.Game_End = Command_EndGame;
}

void Startup_ConnectDrawing()
{
    RoomDraw_InstallHooks();
    RoomDrawHooks_Reset();
    RoomDrawHooks.windowColour = WindowColour;
    RoomDrawHooks.cursorSprite = CursorSprite;
    RoomDrawHooks.mousePosition = MousePosition;
    RoomDrawHooks.stepCounter = StepCounter;
    RoomDrawHooks.frameCounter = FramesRun;
    DataServices.Camera_ResetAll = ResetCameras;
}

void Startup_ConnectVariables()
{
    ScriptRuntime_SetInstanceSlotCount(0);
    if (DataServices.Variable_InitTables != nullptr)
        DataServices.Variable_InitTables = InitVariableTables;
}

void Startup_ConnectInstanceTargets()
{
    InstanceTargetHooks.Room_DeactivatedList = DeactivatedList;
}

uint8_t* Startup_GrabScreen(int32_t* width, int32_t* height)
{
    *width = 0;
    *height = 0;
    const int32_t surface = Surface_GetApplicationSurface();
    if (!Surface_Exists(surface))
        return nullptr;
    const int32_t w = Surface_GetWidth(surface), h = Surface_GetHeight(surface);
    if (w <= 0 || h <= 0)
        return nullptr;
    VertexBatchFlush();
    const uint32_t size = uint32_t(w) * uint32_t(h) * 4;
    auto* pixels = static_cast<uint8_t*>(MemoryManager_Alloc(size, __FILE__, __LINE__, true));
    if (pixels == nullptr || !Surface_ReadPixels(surface, 0, 0, w, h, pixels)) {
        MemoryManager_Free(pixels);
        return nullptr;
    }
    // The surface reads red first; the grab is blue first.
    for (uint32_t i = 0; i < size; i += 4) {
        const uint8_t red = pixels[i];
        pixels[i] = pixels[i + 2];
        pixels[i + 2] = red;
    }
    *width = w;
    *height = h;
    return pixels;
}
