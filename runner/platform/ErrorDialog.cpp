#include "runner/platform/ErrorDialog.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "runner/core/EngineHooks.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Thread.h"

namespace {

constexpr int kAnswerAbort = 1;
constexpr int kAnswerIgnore = 0;
constexpr int kSettleSleepMs = 100;
constexpr int kSettleRounds = 2;
constexpr const char* kCaption = "Code Error";

// Drivers that have nothing to show a box on.
constexpr const char* kDriversWithoutDisplay[] = {"offscreen", "dummy", "evdev"};

int AnswerWithoutBox(bool nonFatal) { return nonFatal ? kAnswerIgnore : kAnswerAbort; }

int AskWithMessageBox(const char* text, bool offerIgnore)
{
    SDL_MessageBoxButtonData buttons[4];
    int count = 0;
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
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return -1;
    return pressed;
}

// Lets the window finish what it was drawing before the modal box takes
// over the main thread.
void SettleWindow()
{
    for (int i = 0; i < kSettleRounds; ++i) {
        Thread_Sleep(kSettleSleepMs);
        EngineHooks.ProcessMessages();
    }
}

}  // namespace

bool ErrorDialog_CanShow()
{
    if (!Error_DialogsAllowed || EngineHooks.Run_IsHeadless()) return false;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    for (const char* name : kDriversWithoutDisplay)
        if (std::strcmp(driver, name) == 0) return false;
    return true;
}

int ErrorDialog_Run(const char* text, bool nonFatal, ErrorDialog_AskFn ask)
{
    std::string shown = text != nullptr ? text : "";
    for (;;) {
        switch (ask(shown.c_str(), nonFatal)) {
        case ErrorDialogButton_Abort:
            return kAnswerAbort;
        case ErrorDialogButton_Ignore:
            return nonFatal ? kAnswerIgnore : kAnswerAbort;
        case ErrorDialogButton_Copy:
            SDL_SetClipboardText(shown.c_str());
            break;
        case ErrorDialogButton_Clear:
            shown.clear();
            break;
        default:
            return AnswerWithoutBox(nonFatal);
        }
    }
}

int ErrorDialog_Show()
{
    const bool nonFatal = ErrorForm == nullptr || ErrorForm->nonFatal != 0;
    if (!ErrorDialog_CanShow()) return AnswerWithoutBox(nonFatal);
    SettleWindow();
    const char* text = ErrorForm != nullptr ? ErrorForm->text : nullptr;
    return ErrorDialog_Run(text, nonFatal, AskWithMessageBox);
}

void ErrorDialog_ShowFatalMemory(const char* text, const char* caption)
{
    // The memory manager has already printed its line; a box is only added
    // where a person can see it.
    if (!ErrorDialog_CanShow()) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
}

void ErrorDialog_Install()
{
    EngineHooks.ErrorDialog_Show = ErrorDialog_Show;
    MemoryManager_FatalBox = ErrorDialog_ShowFatalMemory;
}
