#pragma once
// The global object: the holder of the game's global variables, and the
// self and other of global code (global initialisation, game end, room
// creation code with the script-object runtime). One per loaded game.

#include <cstdint>

class CInstance;

// Makes the global object with `slotCount` variables and makes it the
// global scope. It is an instance of no object on no room list, so code run
// with it as self reads the instance fields of a real instance. With
// `collectorRoot` (the script-object runtime) it goes to the oldest
// generation as a collector root and the collector thread starts.
CInstance* GlobalObject_Create(int32_t slotCount, bool collectorRoot);
// Frees it (null does nothing); the global scope is left empty.
void GlobalObject_Free(CInstance* global);
