#pragma once
// Files, high scores and saved game states as the rest of the engine calls
// them. They are not built yet: no file is open, the score list is empty
// and no saved state is ever waiting. Names resolve through the save
// sandbox, whole files load through LoadSave and buffers live in the buffer
// table, all included here for the callers that still come this way.

#include <cstdint>

#include "runner/support/BufferManager.h"
#include "runner/support/FileBuiltins.h"
#include "runner/support/GameState.h"
#include "runner/support/LoadSave.h"
#include "runner/support/SaveSandbox.h"

struct RValue;

void Highscore_Clear();
void Highscore_Free();
