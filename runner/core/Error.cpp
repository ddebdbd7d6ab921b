/*
 * Holds the run-time error flags and hands each report to the callbacks start-up installs with
 * Error_SetReporter. Until a callback is set, raise, show and message reports fall back to
 * printing an "ERROR!!! :: " line on standard output, and a raise then ends the process with exit
 * code 1. Error_Raise formats its arguments into a fixed stack buffer before anything is reported.
 * ErrorForm_Create and Error_Shutdown bracket the life of the dialog record and of the
 * last-message string.
 */
#include "runner/core/Error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "runner/core/MemoryManager.h"
#include "runner/core/RefString.h"

ErrorFormRecord* ErrorForm = nullptr;
bool Error_FatalShown = false;
bool Error_Occurred = false;
RefString* Error_Last = nullptr;
bool Error_Suppressed = false;
bool Error_CodeFailed = false;
bool Error_DialogsAllowed = true;
bool Error_EveryErrorFatal = false;

namespace {

constexpr size_t kRaiseBufferSize = 1024;
constexpr int kExitCodeError = 1;

ErrorReporter g_reporter{};

// Before start-up has given the reporter (a failure while the process is
// still being prepared) the message reaches standard output at least.
void PrintUnreported(const char* text)
{
    std::printf("ERROR!!! :: %s\n", text != nullptr ? text : "");
    std::fflush(stdout);
}

}  // namespace

void ErrorForm_Create()
{
    // A second call keeps the existing record rather than replacing it.
    if (ErrorForm != nullptr) return;
    // Starts with no text and nonFatal set to 1.
    ErrorForm = new ErrorFormRecord{nullptr, 1};
}

void Error_Shutdown()
{
    if (ErrorForm != nullptr) {
        MemoryManager_Free(ErrorForm->text);
        delete ErrorForm;
        ErrorForm = nullptr;
    }
    RefString_Drop(Error_Last);
    Error_Last = nullptr;
}

void Error_Raise(const char* format, ...)
{
    // While suppressed, nothing is formatted or shown: the failure is only recorded so that the
    // code runner can stop the failed code.
    if (Error_Suppressed) {
        Error_CodeFailed = true;
        return;
    }
    char message[kRaiseBufferSize];
    message[0] = '\0';
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        // vsnprintf writes at most 1,023 characters plus the terminator, so a longer message is
        // cut rather than overrunning the buffer.
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }
    if (Error_Suppressed) return;
    // No raise callback yet means start-up has not finished, so there is nothing else to report to
    // and the process exits here.
    if (g_reporter.raise == nullptr) {
        PrintUnreported(message);
        std::exit(kExitCodeError);
    }
    g_reporter.raise(message);
}

void Error_Show(const char* message, bool fatal)
{
    if (g_reporter.show == nullptr) {
        PrintUnreported(message);
        return;
    }
    g_reporter.show(message, fatal);
}

void Error_ShowMessage(const char* text, bool fatal)
{
    if (g_reporter.showMessage == nullptr) {
        PrintUnreported(text);
        return;
    }
    g_reporter.showMessage(text, fatal);
}

void Error_ShowOutOfMemory(const char* text, const char* caption)
{
    // Unlike the other reports, a missing callback here prints nothing.
    if (g_reporter.showOutOfMemory != nullptr) g_reporter.showOutOfMemory(text, caption);
}

void Error_SetReporter(const ErrorReporter& reporter) { g_reporter = reporter; }

bool Error_HasReporter()
{
    // All five callbacks must be set; start-up checks this before anything can fail.
    return g_reporter.raise != nullptr && g_reporter.show != nullptr && g_reporter.showMessage != nullptr &&
           g_reporter.showOutOfMemory != nullptr && g_reporter.exitAfterFatal != nullptr;
}

void Error_ExitAfterFatal(int code)
{
    if (g_reporter.exitAfterFatal != nullptr)
        g_reporter.exitAfterFatal(code);
    // If the callback returns, every open stream is flushed and _Exit ends the process without
    // running atexit handlers.
    std::fflush(nullptr);
    std::_Exit(code);
}
