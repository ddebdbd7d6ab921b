#include "runner/core/GameInfo.h"

GameHeaderInfo GameHeader;
