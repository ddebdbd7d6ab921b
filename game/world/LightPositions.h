#pragma once
// The lights of the lighting shader: for the instance being drawn, the
// nearest glowing thing (a coin, strength 0, or a burning fire orb, 1.1
// for the small orb sprite and 2.1 for the others) becomes light 1, and
// the one that was nearest before it in the visit (coins, then orbs)
// light 2; with the flash of the latest hit. A light that is not there is
// far outside the room with strength 0.

#include "runner/core/CodeLink.h"

// (target) sets "u_vLightPos", "u_vLightPos2" and "u_vFlashPos" of the
// shader set now, once for each instance the target names, from that
// instance's position. Answers 0.
RValue& kwl_Script_set_closest_light_pos(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
