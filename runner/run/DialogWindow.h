#pragma once
// The small window of our own that the input, login and file dialogs use:
// a prompt, one or two text fields (typed through SDL's text input events)
// and the buttons OK and Cancel. Enter answers OK, Escape and closing the
// window Cancel, Tab moves between two fields, Backspace deletes a
// character, Control+V pastes. Text is drawn with the program's own
// built-in font, so no font of the system is needed.
//
// One dialog window is open at a time (the dialogs share one set of
// buffers). A modal one runs its own loop on the main thread; a modeless
// one is fed by the game's event pump (platform/EventPump.h), which hands
// it every event through `DialogWindow_HandleEvent`. Main thread only: SDL windows belong to the thread of the pump.

#include <cstdint>
#include <string>

union SDL_Event;

struct DialogForm {
    std::string caption;
    std::string prompt;
    std::string first;           // the first field's starting text
    std::string second;          // the second field's, with `twoFields`
    bool twoFields = false;      // the login form: user name and password
    std::string firstLabel;      // shown left of the fields in the login form
    std::string secondLabel;
};

enum class DialogWindowState { Closed, Open, Ok, Cancelled };

// The longest text a field holds, in bytes (the value buffer less its
// terminator); longer texts are cut at a character boundary.
constexpr size_t DIALOG_FIELD_LIMIT = 8193;

// Cuts `text` to at most `limit` bytes without splitting a UTF-8 sequence.
std::string DialogWindow_CutText(const std::string& text, size_t limit);

// Opens the modeless window; false when none could be made (another is
// open, or the video system refuses).
bool DialogWindow_Open(const DialogForm& form);
DialogWindowState DialogWindow_GetState();
// The fields' texts once answered.
const std::string& DialogWindow_First();
const std::string& DialogWindow_Second();
// Replaces the prompt (a file dialog telling why a name was refused) and
// opens the window again for another answer.
void DialogWindow_Reopen(const std::string& prompt);
void DialogWindow_Close();

// The pump's hook: true when the event belonged to the open dialog window
// (and was handled by it).
bool DialogWindow_HandleEvent(const SDL_Event& event);

// Opens the window and runs until it is answered; events of other windows
// wait. False when no window could be made.
bool DialogWindow_RunModal(const DialogForm& form);
// Runs an already open window until it is answered.
void DialogWindow_Wait();
