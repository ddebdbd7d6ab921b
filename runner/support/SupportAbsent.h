#pragma once
// Files as the rest of the engine calls them (saved game states are
// runner/run/GameState.h). Names resolve through the save sandbox, whole
// files load through LoadSave and buffers live in the buffer table, all
// included here for the callers that still come this way.

#include <cstdint>

#include "runner/support/BufferManager.h"
#include "runner/support/FileBuiltins.h"
#include "runner/support/LoadSave.h"
#include "runner/support/SaveSandbox.h"
