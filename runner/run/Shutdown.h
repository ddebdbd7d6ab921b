#pragma once
// Taking the runner down after the frame loop, and preparing the next pass
// of the entry when a game asked to run another game. Main thread only.

#include <string>
#include <vector>

// What `vxg_player_run` stored: the game to launch (empty: none) and the
// game to return to afterwards (empty: none).
extern std::string Run_LaunchGame;
extern std::string Run_LaunchReturnGame;
// The arguments of the next pass, as a vector (never re-parsed from one
// text): "-game" and the file, then "-exit" and the return game when one
// is known. Empty while no relaunch is prepared.
extern std::vector<std::string> Run_RelaunchArguments;

// Right after the frame loop: input, the sound hardware, the profiler dump.
void Runner_StopIO();
// Frees every subsystem in its fixed order, then the graphics device and
// the window.
void ShutdownRunner();
// Sets the relaunch flag and the next pass's arguments when a game is to be
// launched or returned to.
void Runner_PrepareRelaunch();
// The run's values back to their start (last step of a pass).
void Runner_ResetGlobals();
