/*
 * Shows the text in an information box over the game window, or prints it to the main console when
 * dialogs are unavailable.
 */
#include "runner/platform/MessageBox.h"

#include <SDL.h>

#include "runner/core/Console.h"
#include "runner/platform/ErrorDialog.h"
#include "runner/platform/Window.h"

void ShowMessageBox(const char* text)
{
    if (text == nullptr)
        text = "";
    if (!ErrorDialog_CanShow()) {
        MainConsole->Output("%s\n", text);
        return;
    }
    SDL_Window* window = Window_GetSDLWindow();
    // With no window the box has no parent and an empty caption.
    const char* caption = window != nullptr ? SDL_GetWindowTitle(window) : "";
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, window);
}
