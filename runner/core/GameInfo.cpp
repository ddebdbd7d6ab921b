/*
 * Defines the process-wide header record and game options, starting at their default values.
 */
#include "runner/core/GameInfo.h"

GameHeaderInfo GameHeader;
GameOptions Options_Game;
