#pragma once
// A game launching another: what `vxg_player_run` stored for the end of
// the frame and the next pass of the entry. Main thread only.

#include <string>

// The game to launch (empty: none), the game to return to afterwards
// (empty: none), the launched game's save area and the launching game's
// own, which the launched game may still write to.
extern std::string Run_LaunchGame;
extern std::string Run_LaunchReturnGame;
extern std::string Run_LaunchSaveFolder;
extern std::string Run_LaunchingSaveFolder;
