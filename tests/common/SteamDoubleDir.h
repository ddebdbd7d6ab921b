#pragma once
// The folder of this build's platform-service stand-in libraries, written at
// configure time into one small generated file so that no test file's
// compile line names the checkout's folder (see tests/game/GamePaths.h).

const char* SteamDoubleDir();

#define STEAM_DOUBLE_DIR (SteamDoubleDir())
