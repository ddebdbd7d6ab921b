/*
 * Storage for the launch request strings; each starts empty, so no launch is pending.
 */
#include "runner/run/GameLaunch.h"

std::string Run_LaunchGame;
std::string Run_LaunchReturnGame;
std::string Run_LaunchSaveFolder;
std::string Run_LaunchingSaveFolder;
