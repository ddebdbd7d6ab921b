/*
 * Runs a fixed table of preparation steps in order. Each step's name is logged before the step is
 * called, and the first step that returns false has its message shown in a message box. Audio
 * groups are prepared only after every table step has succeeded. The script step first gathers the
 * global initialisation code into a contiguous array, because Script_Prepare takes a pointer and a
 * count.
 */
#include "runner/run/PrepareGame.h"

#include <cstdint>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/Script.h"
#include "runner/object/CodeIndexList.h"
#include "runner/run/ChunkTable.h"
#include "runner/data/DataFile.h"
#include "runner/data/GameHeader.h"
#include "runner/object/TimeLine.h"
#include "runner/net/Extensions.h"
#include "runner/object/Object.h"
#include "runner/platform/MessageBox.h"
#include "runner/room/RoomTable.h"
#include "runner/run/Options.h"
#include "runner/sound/Sound.h"

namespace {

bool PrepareScripts()
{
    // The entries are copied one by one through At. The vector lives until Script_Prepare returns,
    // which covers the pointer handed over in inputs.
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

// Table order is run order, so a step runs only after every step above it has returned true.
const PrepareStep kSteps[] = {
    {"Extension_Prepare() \n", Extension_Prepare, "Failed to prepare extension packages."},
    {"Code_Constant_Prepare() \n", Options_PrepareConstants, "Failed to define the constants."},
    {"Script_Prepare() \n", PrepareScripts, "Failed to compile the scripts."},
    {"TimeLine_Prepare() \n", TimeLine_Prepare, "Failed to compile the actions in the time lines."},
    {"Object_Prepare() \n", Object_Prepare, "Failed to compile the actions in the objects."},
    {"Room_Prepare() \n", Room_Prepare, "Failed to compile the actions in the objects."},
    {"Sound_Prepare() \n", Sound_PrepareAndPreload, "Failed to prepare the sounds."},
};

}  // namespace

bool PrepareGame()
{
    for (const PrepareStep& step : kSteps) {
        DebugConsole->Output("%s", step.debugLine);
        if (!step.run()) {
            ShowMessageBox(step.failure);
            return false;
        }
    }
    Audio_PrepareGroups();
    DebugConsole->Output("InitGraphics() \n");
    DebugConsole->Output("Finished PrepareGame() \n");
    return true;
}
