#pragma once
// Taking the runner down after the frame loop, and preparing the next pass
// of the entry when a game asked to run another game. Main thread only.

#include <string>
#include <vector>

// The arguments of the next pass, as a vector (never re-parsed from one
// text): "-game" and the file, then "-exit" and the return game when one
// is known. Empty while no relaunch is prepared.
extern std::vector<std::string> Run_RelaunchArguments;

// Right after the frame loop: input, the sound hardware, the profiler dump.
void Runner_StopIO();
// Frees every subsystem in its fixed order, then the graphics device and
// the window.
void ShutdownRunner();
// A fatal error that ends the process: the same take-down as the end of a
// run (input, sound, open files written, the debugger's token removed, the
// window closed), then the exit with `code`. Only the main thread of a
// started pass takes the run down; elsewhere, or when a take-down is
// already under way (an error raised by it), the process just exits.
[[noreturn]] void Runner_ExitAfterFatal(int code);
// Set while a pass of the entry has its subsystems up.
extern bool Run_PassStarted;
// Sets the relaunch flag and the next pass's arguments when a game is to be
// launched or returned to.
void Runner_PrepareRelaunch();
// The run's values back to their start (last step of a pass).
void Runner_ResetGlobals();
