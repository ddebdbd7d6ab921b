#include "runner/startup/ErrorReport.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/functions/DebugBuiltins.h"
#include "runner/core/RefString.h"
#include "runner/core/StackTrace.h"
#include "runner/graphics/Shader.h"
#include "runner/object/TimeLine.h"
#include "runner/graphics/Device.h"
#include "runner/debugger/DebuggerLink.h"
#include "runner/room/CommandRoom.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventNames.h"
#include "runner/object/Object.h"
#include "runner/platform/ErrorDialog.h"
#include "runner/room/RoomTable.h"
#include "runner/core/CommandLineOptions.h"
#include "runner/run/GameWindow.h"
#include "runner/run/InputState.h"
#include "runner/core/MainState.h"
#include "runner/core/RoomChange.h"
#include "runner/startup/Shutdown.h"

namespace {

constexpr size_t kHeaderBufferSize = 32768;
constexpr int kExitCodeError = 1;
constexpr int kRoomChangeQuitNow = -400;
constexpr int kEventRoomCreationCode = -2;
constexpr int kEventNone = -1;
constexpr int kEventTimelineMoment = 100000;
constexpr char kObjectSourcePrefix[] = "kwl_Object";
constexpr char kChainRule[] =
    "--------------------------------------------------------------------------------------------\n";
constexpr char kReportRule[] =
    "############################################################################################\n";
constexpr char kDialogRule[] = "\r\n___________________________________________\r\n";
constexpr char kTabAsSpaces[] = "       ";

bool g_raising = false;

const char* TextOr(const char* text, const char* fallback) { return text != nullptr ? text : fallback; }

// The number formed by the decimal digits that end `name` (0 when none),
// held at INT_MAX rather than overflowing.
int TrailingNumber(const char* name)
{
    const char* end = name + std::strlen(name);
    const char* first = end;
    while (first > name && first[-1] >= '0' && first[-1] <= '9') --first;
    long long number = 0;
    for (const char* p = first; p < end; ++p) {
        number = number * 10 + (*p - '0');
        if (number > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(number);
}

// Event handlers of objects are compiled as "kwl_Object_<object>_<event>_<n>";
// the trailing n is the action that failed.
int ActionNumber(const VMFrameInfo* frame)
{
    if (frame == nullptr || !frame->hasLineTable || frame->sourceName == nullptr) return 1;
    if (std::strncmp(frame->sourceName, kObjectSourcePrefix, sizeof kObjectSourcePrefix - 1) != 0)
        return 1;
    return TrailingNumber(frame->sourceName);
}

void WriteCallChain(TErrStreamConsole& chain)
{
    chain.Output("%s", kChainRule);
    for (const StackTraceFrame* frame = StackTraceFrame_Head; frame != nullptr; frame = frame->previous) {
        const char* name = TextOr(frame->name, "");
        if (frame->line < 0)
            chain.Output("called from - %s\n", name);
        else
            chain.Output("called from - %s (line %d)\n", name, static_cast<int>(frame->line));
    }
}

// The first lines of a report: where the error happened and the message.
// The text is cut to fit the buffer. Event type -1 is also "no event" (an
// error in global initialisation code, or between events): only a report
// made while a shader failure is being reported names a shader; any other
// takes the event header, rather than blaming a shader that never failed.
void FormatHeader(char* header, size_t size, const ErrorPlace& place, const char* prefix, int actionNumber,
                  const char* message)
{
    if (place.eventType == kEventRoomCreationCode) {
        std::snprintf(header, size, "%sFATAL ERROR in Room Creation Code for room %s\n\n\n%s\n", prefix,
                      TextOr(place.roomName, ""), message);
    } else if (place.eventType == kEventNone && place.shaderName != nullptr) {
        const char* stage = place.shaderFragment ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                                 : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ";
        std::snprintf(header, size, "%s%s\n\n\n%s\n", stage, place.shaderName, message);
    } else if (place.eventType == kEventTimelineMoment) {
        std::snprintf(header, size, "%sERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s",
                      prefix, actionNumber, place.eventNumber, TextOr(place.timelineName, ""), message);
    } else {
        std::snprintf(header, size, "%sERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s", prefix,
                      actionNumber, TextOr(place.eventName, ""), TextOr(place.objectName, ""), message);
    }
}

void WriteCodePosition(TErrStreamConsole& report, const VMFrameInfo& frame)
{
    const char* codeName = TextOr(frame.codeName, "");
    if (frame.hasLineTable)
        report.Output(" at %s (line %d) - %s\n", TextOr(frame.sourceName, codeName), static_cast<int>(frame.line),
                      TextOr(frame.lineText, ""));
    else
        report.Output("at %s\n", codeName);
}

// Appends to a block of fixed size, dropping whatever does not fit before
// the last byte (kept for the terminating zero).
struct BoundedText {
    char* text;
    size_t size;
    size_t length = 0;

    void Append(const char* piece, size_t count)
    {
        const size_t room = size - 1 - length;
        if (count > room) count = room;
        std::memcpy(text + length, piece, count);
        length += count;
        text[length] = '\0';
    }
    void Append(char c) { Append(&c, 1); }
};

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// Dialog text: a rule, then the text with every line break as "\r\n" (a
// break pair such as "\r\n", "\n\r" or "\n\n" counts once) and tabs as
// seven spaces.
void LayOutDialogText(BoundedText& out, const char* text)
{
    out.Append(kDialogRule, sizeof kDialogRule - 1);
    for (const char* p = text; *p != '\0'; ++p) {
        if (IsLineBreak(*p)) {
            out.Append("\r\n", 2);
            if (IsLineBreak(p[1])) ++p;
        } else if (*p == '\t') {
            out.Append(kTabAsSpaces, sizeof kTabAsSpaces - 1);
        } else {
            out.Append(*p);
        }
    }
}

void FlushStandardStreams()
{
    std::fflush(stdout);
    std::fflush(stderr);
}

}  // namespace

void ErrorReport_Raise(const char* message)
{
    // A failure while the report of another is being built (memory running
    // out for the report itself) must not build a report again: that would
    // recurse without end.
    if (g_raising) {
        std::printf("ERROR!!! :: %s\n", message);
        FlushStandardStreams();
        Runner_ExitAfterFatal(kExitCodeError);
    }
    g_raising = true;
    ErrorReport_Show(message, true);
    g_raising = false;
    if (Run_LaunchedByGame) {
        Command_EndGame();
        return;
    }
    FlushStandardStreams();
    Runner_ExitAfterFatal(kExitCodeError);
}

ErrorPlace Error_CurrentPlace()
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

std::string Error_BuildReport(const ErrorPlace& place, const char* message, bool fatal)
{
    if (message == nullptr) message = "";
    const char* prefix = fatal ? "FATAL " : "";
    const int actionNumber = ActionNumber(place.interpreting ? &place.frame : nullptr);

    TErrStreamConsole chain;
    WriteCallChain(chain);

    auto header = std::make_unique<char[]>(kHeaderBufferSize);
    FormatHeader(header.get(), kHeaderBufferSize, place, prefix, actionNumber, message);

    TErrStreamConsole report;
    report.Output("%s", kReportRule);
    report.Output("%s\n", header.get());
    if (place.interpreting) WriteCodePosition(report, place.frame);
    report.Output("%s", kReportRule);
    report.Append(chain.Text());
    return TextOr(report.Text(), message);
}

void ErrorReport_Show(const char* message, bool fatal)
{
    Run_ExitCode = kExitCodeError;
    const std::string report = Error_BuildReport(Error_CurrentPlace(), message, fatal);
    Debug_BreakForTracer();
    if (!Error_FatalShown) ErrorReport_ShowMessage(report.c_str(), fatal);
}

void ErrorReport_ShowMessage(const char* text, bool fatal)
{
    if (Error_FatalShown) return;
    if (text == nullptr) text = "";
    fatal = fatal || Error_EveryErrorFatal;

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

    RefString_Drop(Error_Last);
    Error_Last = RefString_New(text);

    if (!Error_Suppressed) OutputConsole->Output("ERROR!!! :: %s\n", text);
    Error_Occurred = true;

    if (fatal) {
        Error_FatalShown = true;
        Run_SetRoomChangeCode(kRoomChangeQuitNow);
        Window_PostQuit();
    }
}

bool Error_PrepareDialog(const char* text, bool nonFatal)
{
    Graphics_PreDialog();
    if (text == nullptr) text = "";

    const size_t length = std::strlen(text);
    const uint64_t size = 2 * static_cast<uint64_t>(length) + 256;
    char* block = size <= UINT32_MAX
                      ? static_cast<char*>(MemoryManager_Alloc(static_cast<uint32_t>(size), __FILE__, __LINE__, true))
                      : nullptr;
    ErrorForm_Create();
    MemoryManager_Free(ErrorForm->text);
    ErrorForm->text = block;
    ErrorForm->nonFatal = nonFatal ? 1 : 0;
    if (block != nullptr) {
        BoundedText dialog{block, static_cast<size_t>(size)};
        LayOutDialogText(dialog, text);
    }

    if (Debug_IsConnected()) {
        Debug_PausedLoop(TextOr(ErrorForm->text, text));
        return false;
    }
    return ErrorForm_Show() == 1;
}

void ErrorReport_Register()
{
    Error_SetReporter({ErrorReport_Raise, ErrorReport_Show, ErrorReport_ShowMessage, ErrorDialog_ShowFatalMemory,
                       Runner_ExitAfterFatal});
}
