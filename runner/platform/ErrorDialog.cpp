/*
 * Shows the runner's error report in an SDL message box and turns the button pressed into an
 * answer: 1 to abort, 0 to ignore. ErrorForm_Show first breaks into an attached debugger when that
 * is asked for. Where no box can be seen, it answers at once. Otherwise it lets the window settle
 * and loops on the box until Abort or Ignore closes it. Copy and Clear keep the box open and ask
 * again with the current text, and a fatal error can never be ignored.
 */
#include "runner/platform/ErrorDialog.h"

#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Thread.h"
#include "runner/platform/EventPump.h"
#include "runner/core/CommandLineOptions.h"

// When this is true and a tracer is attached, each shown error first raises SIGTRAP.
bool ErrorForm_BreakOnError = false;

namespace {

constexpr int kAnswerAbort = 1;
constexpr int kAnswerIgnore = 0;
// The button handler returns this for Copy, Clear and refused choices, and the box is then shown
// again.
constexpr int kStaysOpen = -1;
constexpr int kSettleSleepMs = 100;
constexpr int kSettleRounds = 2;
constexpr const char* kCaption = "Code Error";
// What the text box shows once the report has been cleared.
constexpr const char* kClearedText = " ";

// Drivers that have nothing to show a box on.
constexpr const char* kDriversWithoutDisplay[] = {"offscreen", "dummy", "evdev"};

// Without a box, fatal errors abort and non-fatal ones are ignored.
int AnswerWithoutBox(bool nonFatal) { return nonFatal ? kAnswerIgnore : kAnswerAbort; }

int AskWithMessageBox(const char* text, bool offerIgnore)
{
    SDL_MessageBoxButtonData buttons[4];
    int count = 0;
    // Return picks Abort. Escape picks Ignore when it is offered and Abort otherwise.
    buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT |
                            (offerIgnore ? 0u : static_cast<Uint32>(SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT)),
                        ErrorDialogButton_Abort, "Abort"};
    if (offerIgnore)
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, ErrorDialogButton_Ignore, "Ignore"};
    buttons[count++] = {0, ErrorDialogButton_Copy, "Copy"};
    buttons[count++] = {0, ErrorDialogButton_Clear, "Clear"};

    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_ERROR;
    box.title = kCaption;
    box.message = text;
    box.numbuttons = count;
    box.buttons = buttons;
    int pressed = -1;
    // A box SDL cannot show answers -1, which ErrorDialog_Run treats as no answer.
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return -1;
    return pressed;
}

// Lets the window finish what it was drawing before the modal box takes
// over the main thread.
void SettleWindow()
{
    // There are two rounds of a 100 ms sleep followed by event processing, 200 ms in all.
    for (int i = 0; i < kSettleRounds; ++i) {
        Thread_Sleep(kSettleSleepMs);
        EventPump_ProcessMessages();
    }
}

// A process being traced names its tracer in its status file.
bool DebuggerAttached()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return false;
    char line[256];
    bool traced = false;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        // Linux procfs lists TracerPid as 0 when no process traces this one. A missing status file
        // counts as untraced.
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            traced = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(status);
    return traced;
}

void BreakIntoDebugger()
{
    if (ErrorForm_BreakOnError && DebuggerAttached()) std::raise(SIGTRAP);
}

const char* ShownText(const ErrorFormRecord* form)
{
    // After Clear the text is null, and the box shows a single space instead.
    return form != nullptr && form->text != nullptr ? form->text : kClearedText;
}

}  // namespace

bool ErrorDialog_CanShow()
{
    if (!Error_DialogsAllowed || CommandLine_Options.headlessNoDialogs) return false;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    // Video drivers that draw nowhere get no box.
    for (const char* name : kDriversWithoutDisplay)
        if (std::strcmp(driver, name) == 0) return false;
    return true;
}

int ErrorForm_DialogProc(ErrorFormRecord* form, int button)
{
    const bool nonFatal = form == nullptr || form->nonFatal != 0;
    switch (button) {
    case ErrorDialogButton_Abort:
        return kAnswerAbort;
    case ErrorDialogButton_Ignore:
        // Ignore is refused for a fatal error, and the box stays open.
        return nonFatal ? kAnswerIgnore : kStaysOpen;
    case ErrorDialogButton_Copy:
        if (form != nullptr && form->text != nullptr) SDL_SetClipboardText(form->text);
        return kStaysOpen;
    case ErrorDialogButton_Clear:
        if (form != nullptr) {
            // The report is freed here, so every later round shows the cleared text.
            MemoryManager_Free(form->text);
            form->text = nullptr;
        }
        return kStaysOpen;
    default:
        return kStaysOpen;
    }
}

int ErrorDialog_Run(ErrorFormRecord* form, ErrorDialog_AskFn ask)
{
    const bool nonFatal = form == nullptr || form->nonFatal != 0;
    for (;;) {
        const int button = ask(ShownText(form), nonFatal);
        const bool isButton = button == ErrorDialogButton_Abort || button == ErrorDialogButton_Ignore ||
                              button == ErrorDialogButton_Copy || button == ErrorDialogButton_Clear;
        // A failed or closed box, or any unknown id, gives the same answer as having no box at
        // all.
        if (!isButton) return AnswerWithoutBox(nonFatal);
        const int answer = ErrorForm_DialogProc(form, button);
        if (answer != kStaysOpen) return answer;
    }
}

int ErrorForm_Show()
{
    BreakIntoDebugger();
    // Without an error record, the error counts as non-fatal.
    const bool nonFatal = ErrorForm == nullptr || ErrorForm->nonFatal != 0;
    if (!ErrorDialog_CanShow()) return AnswerWithoutBox(nonFatal);
    SettleWindow();
    return ErrorDialog_Run(ErrorForm, AskWithMessageBox);
}

void ErrorDialog_ShowFatalMemory(const char* text, const char* caption)
{
    // The memory manager has already printed its line; a box is only added
    // where a person can see it.
    if (!ErrorDialog_CanShow()) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
}
