#pragma once
// Run-time error reports.
//
// Two channels: `Error_Raise` is fatal (the report, then exit code 1, or the
// end of a game that another game started) and is what compiled code, the
// built-in dispatcher, conversions and argument getters call; `Error_Show`
// with fatal = false is the misuse report of built-ins, whose dialog lets the
// user Ignore and go on. Everything here runs on the main thread.

#include <cstdint>
#include <string>

#include "runner/vm/VMFrameInfo.h"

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

// Where the engine stands now: the running event, the current room, a
// shader being reported and the interpreter's position.
ErrorPlace Error_CurrentPlace();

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

// Lays the text out for the error dialog, stores it in `ErrorForm` and shows
// the dialog (or hands it to a connected debugger). True when the user chose
// Abort.
bool Error_PrepareDialog(const char* text, bool nonFatal);
