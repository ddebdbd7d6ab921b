#pragma once
// The process-wide run state that the entry owns and the frame, the
// start-up, the room switch and the window read. Main thread only.

#include <cstdint>
#include <string>

// 1 while frames run, 0 when stopped; no other value occurs.
extern uint8_t Run_Running;
// A quit message was pumped (it also stops the run).
extern bool Run_QuitRequested;
// With "-headless", a room's creation code has run: the run stops right
// there. No event runs after it (no room start, no further frame, no room
// or game end) and no other game is started; the pass ends through the
// normal shut-down with the run's exit code.
extern bool Run_StoppedAfterCreationCode;
// The entry runs one more pass with the relaunch arguments.
extern bool Run_Relaunch;
// Until the first pass of the entry ends.
extern bool Run_FirstPass;
// This pass was started by another game.
extern bool Run_LaunchedByGame;
// The value the program returns.
extern int32_t Run_ExitCode;
// Drawing of the room is enabled (`draw_enable_drawevent`).
extern bool Run_DrawEnabled;
// The debugger has paused the game: frames skip their step.
extern bool Run_DebuggerPaused;
// The runner was asked to wait for the debugger before the first room.
extern bool Run_WaitForDebugger;
// The debugger's restart command suspended its breakpoints until the
// restarted game begins; meanwhile game_end does nothing.
extern bool Run_BreakpointsSuspended;

// Game values that scripts read through built-in variables; the start of a
// run and of every game set them.
extern double Run_Score;
extern double Run_Lives;
extern double Run_Health;
extern int32_t Run_TransitionKind;
extern int32_t Run_CursorSprite;
extern std::string Run_CaptionScore;
extern std::string Run_CaptionLives;
extern std::string Run_CaptionHealth;
