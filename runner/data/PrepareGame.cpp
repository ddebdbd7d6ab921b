/*
 * Runs the game's preparation steps in a fixed order: extensions, constants, scripts, time lines,
 * objects, rooms, then sounds. Each step's line goes to the debug console before the step runs.
 * The first failing step ends the run with its own message, shown in a message box when that
 * service exists and on the main console otherwise. The audio groups are prepared only after every
 * step succeeds.
 */
#include "runner/data/PrepareGame.h"

#include <cstdint>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/Script.h"
#include "runner/data/ChunkTable.h"
#include "runner/data/DataFile.h"
#include "runner/data/DataServices.h"
#include "runner/data/GameHeader.h"

namespace {

// A step whose subsystem is not present has nothing to prepare.
bool Run(bool (*step)())
{
    // A null service counts as success, so an absent subsystem never stops preparation.
    return step == nullptr || step();
}

bool PrepareExtensions() { return Run(DataServices.Extension_Prepare); }
bool PrepareConstants() { return Run(DataServices.Code_Constant_Prepare); }
bool PrepareTimeLines() { return Run(DataServices.TimeLine_Prepare); }
bool PrepareObjects() { return Run(DataServices.Object_Prepare); }
bool PrepareRooms() { return Run(DataServices.Room_Prepare); }
bool PrepareSounds() { return Run(DataServices.Sound_Prepare); }

bool PrepareScripts()
{
    // The global init code entries are copied into a contiguous vector that lives only until this
    // function returns, so the pointer in the inputs is valid only during Script_Prepare.
    std::vector<uint32_t> globalInit(Wad_GlobalInitCode.count);
    for (uint32_t i = 0; i < Wad_GlobalInitCode.count; ++i)
        globalInit[i] = Wad_GlobalInitCode.At(i);
    ScriptPrepareInputs inputs;
    inputs.globalInitCode = globalInit.data();
    inputs.globalInitCount = Wad_GlobalInitCode.count;
    inputs.globalObject = Wad_GlobalObject;
    inputs.scriptObjectRuntime = GameHeader.scriptObjects;
    return Script_Prepare(inputs);
}

struct PrepareStep {
    const char* debugLine;
    bool (*run)();
    const char* failure;
};

// Array order is run order, and no step after a failed one runs.
const PrepareStep kSteps[] = {
    {"Extension_Prepare() \n", PrepareExtensions, "Failed to prepare extension packages."},
    {"Code_Constant_Prepare() \n", PrepareConstants, "Failed to define the constants."},
    {"Script_Prepare() \n", PrepareScripts, "Failed to compile the scripts."},
    {"TimeLine_Prepare() \n", PrepareTimeLines, "Failed to compile the actions in the time lines."},
    {"Object_Prepare() \n", PrepareObjects, "Failed to compile the actions in the objects."},
    {"Room_Prepare() \n", PrepareRooms, "Failed to compile the actions in the objects."},
    {"Sound_Prepare() \n", PrepareSounds, "Failed to prepare the sounds."},
};

void ShowFailure(const char* text)
{
    if (DataServices.ShowMessageBox != nullptr)
        DataServices.ShowMessageBox(text);
    else
        MainConsole->Output("%s\n", text);
}

}  // namespace

bool PrepareGame()
{
    for (const PrepareStep& step : kSteps) {
        DebugConsole->Output("%s", step.debugLine);
        if (!step.run()) {
            ShowFailure(step.failure);
            return false;
        }
    }
    if (DataServices.Audio_PrepareGroups != nullptr)
        DataServices.Audio_PrepareGroups();
    DebugConsole->Output("InitGraphics() \n");
    DebugConsole->Output("Finished PrepareGame() \n");
    return true;
}
