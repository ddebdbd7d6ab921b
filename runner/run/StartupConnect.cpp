/*
 * Wires subsystems together at start-up. `Startup_ConnectDrawing` installs a camera reset that
 * frees every camera and then makes the default one. `Startup_ConnectVariables` first sets the
 * script runtime's instance slot count to 0. It deals with `InitVariableTables`, which sizes the
 * global, instance and local variable tables and gives the script runtime the same instance count.
 */
#include "runner/run/StartupConnect.h"

#include <cstring>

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
#include "runner/object/CommandInstance.h"
#include "runner/object/CommandRoom.h"
#include "runner/object/InstanceTargets.h"
#include "runner/object/VariableAccess.h"
#include "runner/object/VariableNames.h"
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

// ---- the room drawer ------------------------------------------------------------------------

// A data file of the newer object model starts with no camera but the
// default one.
void ResetCameras()
{
    // Every camera is freed before the default one is made, so no camera from an earlier data file
    // stays.
    CameraManager.FreeAll();
    Camera_CreateDefault();
}

// ---- variables ---------------------------------------------------------------------------------

// Objects made from here on are sized for the game's instance variables.
void InitVariableTables(int32_t globalCount, int32_t instanceCount, int32_t localCount)
{
    Variable_InitTables(globalCount, instanceCount, localCount);
    // The script runtime gets the same instance count as the tables, so the objects it makes
    // afterwards have a slot for every instance variable.
    ScriptRuntime_SetInstanceSlotCount(instanceCount);
}

}  // namespace

void Startup_ConnectCommands()
{
}

void Startup_ConnectDrawing()
{
    DataServices.Camera_ResetAll = ResetCameras;
}

void Startup_ConnectVariables()
{
    // The slot count starts at zero until a game's counts arrive through the variable tables'
    // sizing.
    ScriptRuntime_SetInstanceSlotCount(0);
    if (DataServices.Variable_InitTables != nullptr)
        DataServices.Variable_InitTables = InitVariableTables;
}
