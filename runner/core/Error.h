#pragma once
// Run-time error reports.
//
// Two channels: `Error_Raise` is fatal (the report, then exit code 1, or the
// end of a game that another game started) and is what compiled code, the
// built-in dispatcher, conversions and argument getters call; `Error_Show`
// with fatal = false is the misuse report of built-ins, whose dialog lets the
// user Ignore and go on. Everything here runs on the main thread.
//
// The core builds the reports and keeps the error state; where the engine
// stands, the dialog and how a run ends belong to the layers above, which
// give them through one `ErrorHost` registered before the start-up (the
// start-up refuses to run without it).

#include <cstddef>
#include <cstdint>
#include <string>

struct RefString;

// The record the error dialog reads: the laid-out report and whether the
// dialog may offer Ignore. Made by the start-up step "Create Error Form".
struct ErrorFormRecord {
    char* text;      // memory-manager block, owned; null until a report is laid out
    uint8_t nonFatal;
};

extern ErrorFormRecord* ErrorForm;

// A fatal report has been shown: the run is ending and later messages are
// built but never shown. Cleared when the runner relaunches another game.
extern bool Error_FatalShown;
// Set by every shown message; scripts read and write it as `error_occurred`.
extern bool Error_Occurred;
// The text of the last shown message (count 1); null before the first one.
extern RefString* Error_Last;
// While set, raised errors are not reported and only set `Error_CodeFailed`.
extern bool Error_Suppressed;
// An error was raised while suppressed; code runners stop the failed code.
extern bool Error_CodeFailed;
// Error dialogs may be shown ("-noerrors" clears it).
extern bool Error_DialogsAllowed;
// The game option that makes every shown message fatal.
extern bool Error_EveryErrorFatal;

// Makes `ErrorForm` {no text, non-fatal}; the first start-up step.
void ErrorForm_Create();
// Frees `ErrorForm` and `Error_Last` at shut-down.
void Error_Shutdown();

// Raises a fatal run-time error. Does not return unless errors are
// suppressed or the game was started by another game (then that game is
// ended and the caller goes on with its fixed default). The message is cut
// at 1,023 bytes.
[[gnu::format(printf, 1, 2)]] void Error_Raise(const char* format, ...);

// Where the byte-code interpreter stands, as error reports name it. The
// texts stay valid until the interpreter runs on.
struct VMFrameInfo {
    const char* codeName;    // the running code entry's name
    bool hasLineTable;       // false: only the code name is known
    int32_t line;            // source line number ("#line" honoured)
    const char* sourceName;  // source file name from "#line"; null: use codeName
    const char* lineText;    // the source line ("<unknown source line>" without debug text)
};

// Where an error happens, as its report names it.
struct ErrorPlace {
    // The event running (-1 none, -2 room creation code, 100000 a timeline
    // moment) and its number.
    int eventType = -1;
    int eventNumber = -1;
    const char* eventName = nullptr;     // display name of type and number
    const char* objectName = nullptr;    // the object defining the running handler
    const char* timelineName = nullptr;  // the timeline of a running moment
    const char* roomName = nullptr;      // the current room
    // While a shader compile failure is being reported: its name (else
    // null) and whether the fragment stage failed.
    const char* shaderName = nullptr;
    bool shaderFragment = false;
    bool interpreting = false;  // byte code runs: `frame` tells where
    VMFrameInfo frame{};
};

// The report of a message at a place: the header for the place, the
// interpreter's position, the message and the chain of compiled functions.
// A null message counts as "".
std::string Error_BuildReport(const ErrorPlace& place, const char* message, bool fatal);

// Builds the full report for a message (where it happened, the message, the
// chain of compiled functions) and shows it. A null message counts as "".
void Error_Show(const char* message, bool fatal);

// Shows a finished text: the dialog (unless headless or dialogs are off),
// the "ERROR!!! :: " line, `Error_Last` and `Error_Occurred`. A fatal text,
// or a non-fatal one answered with Abort, ends the run at the end of the
// frame.
void Error_ShowMessage(const char* text, bool fatal);

// The dialog's form of a report: a rule, then the text with every line
// break as "\r\n" (a break pair such as "\r\n", "\n\r" or "\n\n" counts
// once) and tabs as seven spaces, cut to fit `size` bytes with its
// terminating zero.
void Error_LayOutDialogText(char* out, size_t size, const char* text);

// Set by the debug command "BreakOnError": a shown error then stops a
// debugger attached to the process (a tracer).
extern bool Debug_BreakOnError;
// Stops in a debugger attached to the process once "BreakOnError" was
// given; nothing otherwise.
void Debug_BreakForTracer();

// What the layers above the core do for an error. Every member is
// required: the start-up refuses to run with one missing.
struct ErrorHost {
    // Where the engine stands now: the running event, the current room, a
    // shader being reported and the interpreter's position.
    ErrorPlace (*currentPlace)();
    // A report is about to be shown: the run's exit code becomes an
    // error's.
    void (*reporting)();
    // Puts a finished text before the user: the dialog (unless headless or
    // dialogs are off) or a connected debugger; then forgets the input
    // held. Answers whether the run ends: `fatal`, or the user chose Abort.
    bool (*present)(const char* text, bool fatal);
    // A fatal error was shown: the run ends at the end of the frame.
    void (*stopRun)();
    // When the running game was started by another game, ends it (the
    // failed call then goes on with its default) and answers true.
    bool (*endLaunchedGame)();
    // The normal shut-down after a fatal error, then the process ends with
    // `exitCode`. Does not return.
    void (*exitAfterFatal)(int exitCode);
    // The memory ran out: tells the user (a dialog, unless headless) before
    // the process ends.
    void (*outOfMemory)();
};

// Registers the host (the layers above do, once, before the start-up).
void Error_RegisterHost(const ErrorHost& host);
// The host registered, members null before.
const ErrorHost& Error_Host();
// Whether every member of the registered host is set.
bool Error_HostComplete();
