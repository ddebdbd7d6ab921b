#pragma once
// The main thread's message pump. SDL's events become the messages that a
// desktop window would receive for them, handed one by one to the window
// procedure that the game window registered:
// - keys as key-down / key-up messages with virtual keys (KeyMap.h), the
//   system variants while Alt is held, auto-repeats marked as such; Enter,
//   Tab, Backspace and Escape also give their character message;
// - typed text as one character message per code point;
// - mouse moves, the left, right and middle buttons and the wheel (120 per
//   notch, up positive);
// - size changes and minimising as size messages, focus changes as the
//   activation, focus and application-activation messages in the order a
//   desktop sends them, the pointer entering the window as a set-cursor
//   message, a close request as the close message;
// - touches: the first finger down is the mouse (left button messages on
//   device 0), as desktops promote it; each further finger that is down at
//   the same time takes the lowest free touch device 1-9 and arrives as
//   pointer messages (SDL's own touch-to-mouse events are switched off);
// - joystick and controller arrivals and removals as a device-change
//   message.
// Events of an open dialog window of ours go to it, through the handler
// the dialogs' layer gives.
// A posted quit ends the pump at once; the events behind it stay queued.
//
// This is the window and event-pump seam: the procedure that receives the
// messages and the quit handler are set at run time (the game window sets
// its own; tests drive SDL's events into a recording procedure), so they
// stay pointers.

#include <cstdint>

#include "runner/platform/WindowMessages.h"

// The procedure that receives the messages; null drops them.
void EventPump_SetWindowProc(WindowProcFn proc);
// Called when the pump meets a posted quit.
void EventPump_SetQuitHandler(void (*onQuit)());
// The input dialogs' windows (run/DialogWindow.h) stand above the pump:
// every event goes first to this handler, which answers true when it
// belonged to an open dialog window (and was handled by it). The start-up
// gives it once and refuses to start a game without it; without it the
// pump hands every event to the procedure.
union SDL_Event;
using DialogEventHandler = bool (*)(const SDL_Event& event);
void EventPump_SetDialogHandler(DialogEventHandler handler);
bool EventPump_DialogHandlerGiven();

// Queues a quit behind the events already waiting.
void EventPump_PostQuit();
// Queues a key-down or key-up of a virtual key (0-255) behind the waiting
// events; the pump hands it to the procedure as the player's key.
void EventPump_PostKey(int32_t virtualKey, bool down);
// Drops quits that are still queued (the window they were posted to is
// gone).
void EventPump_DiscardQuit();

// Takes every waiting event (only on the main thread; elsewhere it returns
// at once). True when it stopped at a quit.
bool EventPump_ProcessMessages();

// Pumps the window events of the main thread; nothing on other threads.
void ProcessMessages();
