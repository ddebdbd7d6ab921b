/*
 * Supplies the core error module with its host callbacks: where the engine stands, setting the
 * exit code, presenting a report, stopping the run, ending a game launched by another game, the
 * fatal-exit step, and the out-of-memory dialog. ErrorReporting_Register hands all of them over in
 * one table. Error_PrepareDialog lays the report text out into ErrorForm. It then either passes
 * that text to a connected debugger's paused loop or shows the dialog and returns the user's
 * choice.
 */
#include "runner/debugger/ErrorReporting.h"

#include <cstdint>
#include <cstring>

#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/data/TimeLine.h"
#include "runner/debugger/DebuggerLink.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/Shader.h"
#include "runner/object/CommandRoom.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventNames.h"
#include "runner/object/Object.h"
#include "runner/platform/ErrorDialog.h"
#include "runner/room/RoomTable.h"
#include "runner/run/CommandLine.h"
#include "runner/run/GameWindow.h"
#include "runner/run/InputState.h"
#include "runner/run/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/run/Shutdown.h"
#include "runner/vm/VMFrameInfo.h"

namespace {

constexpr int kErrorExitCode = 1;
// The room-change code that StopRun sets at the same time as it posts the window's quit.
constexpr int kRoomChangeQuitNow = -400;

// Takes a snapshot of the event, object, room and shader globals as they are at the moment of the
// report, together with the current interpreter frame when one is active.
ErrorPlace CurrentPlace()
{
    ErrorPlace place;
    place.eventType = CurrentEvent_Type;
    place.eventNumber = CurrentEvent_Number;
    place.eventName = Event_GetName(CurrentEvent_Type, CurrentEvent_Number);
    place.objectName = Object_GetName(CurrentEvent_Object);
    // A timeline moment runs with the timeline's index where an event
    // keeps its object's.
    place.timelineName = TimeLine_GetName(CurrentEvent_Object);
    place.roomName = Room_CurrentName();
    place.shaderName = Shader_FailedName();
    place.shaderFragment = Shader_FailedIsFragment();
    place.interpreting = VM_CurrentFrame(&place.frame);
    return place;
}

void Reporting() { Run_ExitCode = kErrorExitCode; }

// When headless with no dialogs, or when dialogs are not allowed, `fatal` is returned unchanged.
// Otherwise a fatal report shows a dialog that cannot be dismissed and still returns true, while a
// non-fatal report returns the dialog's Abort answer. IO_Clear runs in every case.
bool Present(const char* text, bool fatal)
{
    if (!CommandLine_Options.headlessNoDialogs) {
        Graphics_PreDialog();
        if (Error_DialogsAllowed) {
            if (fatal)
                Error_PrepareDialog(text, false);
            else
                fatal = Error_PrepareDialog(text, true);
        }
    }
    IO_Clear();
    return fatal;
}

void StopRun()
{
    Run_SetRoomChangeCode(kRoomChangeQuitNow);
    Window_PostQuit();
}

bool EndLaunchedGame()
{
    if (!Run_LaunchedByGame) return false;
    Command_EndGame();
    return true;
}

void OutOfMemory()
{
    if (!CommandLine_Options.headlessNoDialogs)
        ErrorDialog_ShowFatalMemory("Out of Memory!", "Fatal Memory Error");
}

}  // namespace

void ErrorReporting_Register()
{
    Error_RegisterHost(
        {CurrentPlace, Reporting, Present, StopRun, EndLaunchedGame, Runner_ExitAfterFatal, OutOfMemory});
}

bool Error_PrepareDialog(const char* text, bool nonFatal)
{
    Graphics_PreDialog();
    if (text == nullptr) text = "";

    const size_t length = std::strlen(text);
    // The size is computed in 64 bits so a huge text cannot wrap it. Above UINT32_MAX no block is
    // allocated and ErrorForm->text ends up null. A 100-character text gets 456 bytes.
    const uint64_t size = 2 * static_cast<uint64_t>(length) + 256;
    char* block = size <= UINT32_MAX
                      ? static_cast<char*>(MemoryManager_Alloc(static_cast<uint32_t>(size), __FILE__, __LINE__, true))
                      : nullptr;
    ErrorForm_Create();
    // The previous report's text block is freed before the new block takes its place.
    MemoryManager_Free(ErrorForm->text);
    ErrorForm->text = block;
    ErrorForm->nonFatal = nonFatal ? 1 : 0;
    if (block != nullptr) Error_LayOutDialogText(block, static_cast<size_t>(size), text);

    // A connected debugger receives the laid-out text, or the raw text if allocation failed, and
    // the call answers false because no dialog choice exists.
    if (Debug_IsConnected()) {
        Debug_PausedLoop(ErrorForm->text != nullptr ? ErrorForm->text : text);
        return false;
    }
    return ErrorForm_Show() == 1;
}
