#pragma once
// The dialogs that scripts ask for: modal ones that hold the main thread
// until they are answered, and asynchronous ones that stay open while the
// game runs and report through the asynchronous dialog event (other event
// 63) with `async_load` holding the answer. Questions and messages are
// system message boxes; the input line, the login form and the file
// dialogs are a small window of our own (DialogWindow.h), in which a file
// dialog takes a typed path.
//
// Asynchronous dialogs wait in the request list (runner/support/AsyncRequest.h)
// in the order they were asked and are shown one at a time, oldest first:
// the asynchronous stage shows a waiting dialog while no other is open, on a
// thread of its own so that the game keeps running, and delivers its answer
// at a later visit. The next one is shown only after that delivery.
//
// No dialog ever blocks a run that cannot show one (see
// `ErrorDialog_CanShow`): a question is answered No, a message OK, and the
// text is logged on the main console; an input, login or file dialog is
// cancelled. The automation option "--dialog-answer yes|no" answers every
// question that way, every message OK, and every input, login and file
// dialog with OK on its starting texts (yes) or Cancel (no), without
// showing anything; "--dialog-text TEXT" answers every input, login and
// file dialog with OK on TEXT typed in (a login form takes the user name
// before the first '#' and the password after it). An answer given without a box still
// arrives in the frame after the one that showed the dialog, as a player's
// would.

#include <cstdint>
#include <string>

// The asynchronous dialog event's sub-number.
constexpr int32_t ASYNC_EVENT_DIALOG = 63;

// Modal: true for Yes. Logs "Finished dialog - IDOK" or "- IDCANCEL".
bool InputQuery_ShowQuestion(const char* caption, const char* prompt);
// Modal message with one OK button.
void InputQuery_ShowMessage(const char* text);

// Asynchronous forms: answer the request id at once. The question delivers
// {"id", "status", "result", "value"} ("1", 1 and status 1 for Yes; "", 0
// and status 0 for No); the message delivers {"id", "status": 1}.
int32_t InputQuery_ShowQuestionAsync(const char* caption, const char* prompt);
int32_t InputQuery_ShowMessageAsync(const char* caption, const char* text);

// Modal input line: true on OK with `out` the entered text (at most 8,193
// bytes); false on Cancel with `out` unchanged.
bool InputQuery_ShowInputDialog(const char* caption, const char* prompt, const char* defaultText, std::string* out);

// Asynchronous input line: delivers {"id", "status", "result", "value"}
// (1, the text and its leading number after OK; 0, "" and 0 after Cancel).
int32_t InputQuery_GetValueAsync(const char* caption, const char* prompt, const char* defaultText);
// Asynchronous login form with both fields filled in: delivers {"id",
// "username", "password", "status"}, the status being the user name's
// length in bytes plus one, or 0 after Cancel or with no user name.
int32_t InputQuery_GetLoginAsync(const char* userName, const char* password);

// The file dialogs: true with `out` the chosen full path, false when
// cancelled. The open dialog takes only an existing regular file; the save
// dialog only a path that the save sandbox lets scripts write, in an
// existing folder. A relative name is taken in `folder` (when given) or
// the current folder. `filter` lists descriptions and patterns between
// '|' characters and is shown to the player.
bool InputQuery_GetOpenFilename(const char* filter, const char* fileName, const char* folder, const char* title,
                                std::string* out);
bool InputQuery_GetSaveFilename(const char* filter, const char* fileName, const char* folder, const char* title,
                                std::string* out);
