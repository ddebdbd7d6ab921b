#pragma once
// The share picture of a lost run: the last frame at window size with the
// player's recent positions as fading after-images, a dark band, a frame
// and the two title words, composed into a surface kept in
// `mScreenShotSurface` of o_GameLogic. The player's End Draw runs it once
// per request, with the application surface switched on for it.

#include "runner/core/CodeLink.h"

// No arguments; 0. Must run in a draw event (it sets the render target).
// A new capture frees the picture of the previous one.
RValue& kwl_Script_capture_screen(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
