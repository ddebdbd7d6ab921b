#pragma once
// The question and message dialogs that scripts ask for: modal ones that
// hold the main thread until they are answered, and asynchronous ones that
// stay open while the game runs and report through the asynchronous dialog
// event (other event 63) with `async_load` holding the answer.
//
// Asynchronous dialogs wait in the request list (runner/net/AsyncRequest.h)
// in the order they were asked and are shown one at a time, oldest first:
// the asynchronous stage shows a waiting dialog while no other is open, on a
// thread of its own so that the game keeps running, and delivers its answer
// at a later visit. The next one is shown only after that delivery.
//
// No dialog ever blocks a run that cannot show one (see
// `ErrorDialog_CanShow`): a question is answered No, a message OK, and the
// text is logged on the main console. The automation option
// "--dialog-answer yes|no" answers every question that way, and every
// message OK, without showing anything. An answer given without a box still
// arrives in the frame after the one that showed the dialog, as a player's
// would.

#include <cstdint>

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
