/*
 * Defines the "not present" answers and starts EngineHooks with them, so every entry can be called
 * before any subsystem stores its own. The copy from a constexpr table is constant-initialised, so
 * it already holds these answers for code that runs during other files' static initialisation.
 */
#include "runner/core/EngineHooks.h"

namespace {

constexpr const char* kUndefinedName = "<undefined>";
constexpr int kDefaultSleepMarginMs = 10;
constexpr int kNoEvent = -1;

bool AnswerFalse() { return false; }
void DoNothing() {}
void IgnoreCode(int) {}
int DefaultSleepMargin() { return kDefaultSleepMarginMs; }
// With no dialog to ask, the report has gone to the output console and the
// game goes on, as in a run without dialogs.
int NoDialogAnswer() { return 0; }
const char* NoName() { return nullptr; }
const char* UndefinedName() { return kUndefinedName; }
int NoEvent() { return kNoEvent; }
const char* UnknownEventName() { return "<Unknown Event>"; }
bool NoFrame(VMFrameInfo*) { return false; }
void NoDebugger(const char*) {}
// The size is set to 0 as well as returning null, so a caller that reads the size sees no bytes.
char* NoFile(const char*, uint32_t* outSize)
{
    if (outSize != nullptr) *outSize = 0;
    return nullptr;
}
// The negative index makes CSV_Load return -1 without filling any grid.
int NoGrid(int, int) { return -1; }
bool NoGridCell(int, int, int, const RValue*) { return false; }

// Every member of EngineHookTable is set here, in declaration order as designated initializers
// require. A new hook needs a row here, or it starts null.
constexpr EngineHookTable kNotPresent = {
    .Run_IsHeadless = AnswerFalse,
    .Run_StartedByAnotherGame = AnswerFalse,
    .Run_SetExitCode = IgnoreCode,
    .Run_SetRoomChangeCode = IgnoreCode,
    .Window_PostQuit = DoNothing,
    .IO_Clear = DoNothing,
    .ProcessMessages = DoNothing,
    .Option_SleepMargin = DefaultSleepMargin,
    .ErrorDialog_Show = NoDialogAnswer,
    .Graphics_PreDialog = DoNothing,
    .Shader_FailedName = NoName,
    .Shader_FailedIsFragment = AnswerFalse,
    .Game_End = DoNothing,
    .Game_NewObjectModel = AnswerFalse,
    .Event_CurrentType = NoEvent,
    .Event_CurrentNumber = NoEvent,
    .Event_CurrentName = UnknownEventName,
    .Event_CurrentObjectName = UndefinedName,
    .Event_CurrentTimelineName = UndefinedName,
    .Room_CurrentName = UndefinedName,
    .VM_CurrentFrame = NoFrame,
    .LoadSave_ReadSaveFile = NoFile,
    .LoadSave_ReadFile = NoFile,
    .DsGrid_Create = NoGrid,
    .DsGrid_SetCell = NoGridCell,
    .Debug_IsConnected = AnswerFalse,
    .Debug_PausedLoop = NoDebugger,
};

}  // namespace

EngineHookTable EngineHooks = kNotPresent;

void EngineHooks_Reset() { EngineHooks = kNotPresent; }
