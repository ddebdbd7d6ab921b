#pragma once
// One turn of the main loop: pace the game to its target rate, then step,
// draw and present it, act on a room change and let the debugger link
// serve its client. Main thread only.

#include <cstdint>

// One frame; answers the rate it ran at (the entry ignores it).
int32_t Run_Frame();
