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

// Builds the full report for a message (where it happened, the message, the
// chain of compiled functions) and shows it. A null message counts as "".
void Error_Show(const char* message, bool fatal);

// Shows a finished text: the dialog (unless headless or dialogs are off),
// the "ERROR!!! :: " line, `Error_Last` and `Error_Occurred`. A fatal text,
// or a non-fatal one answered with Abort, ends the run at the end of the
// frame.
void Error_ShowMessage(const char* text, bool fatal);

// The out-of-memory box ("Fatal Memory Error"), where a box can be seen.
void Error_ShowOutOfMemory(const char* text, const char* caption);

// The report itself stands above core: it names the running event, object
// and room and the interpreter's position, shows the dialog and ends the
// run. Start-up gives it once, before anything can fail, and checks that it
// did: core never reports an error on its own.
struct ErrorReporter {
    // `Error_Raise` once the message is formatted: the fatal report, then
    // the end of the run; returns only when the run goes on (a game started
    // by another game is ended instead).
    void (*raise)(const char* message);
    // `Error_Show`.
    void (*show)(const char* message, bool fatal);
    // `Error_ShowMessage`.
    void (*showMessage)(const char* text, bool fatal);
    // The out-of-memory box, shown only where a box can be seen.
    void (*showOutOfMemory)(const char* text, const char* caption);
    // Ends the process after a fatal error was shown (`Error_ExitAfterFatal`).
    void (*exitAfterFatal)(int code);
};

void Error_SetReporter(const ErrorReporter& reporter);
// Ends the process after a fatal error the caller has shown: the subsystems
// go down first, as at a normal end.
[[noreturn]] void Error_ExitAfterFatal(int code);
// True when every call of the reporter is set.
bool Error_HasReporter();
