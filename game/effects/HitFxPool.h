#pragma once
// The pool of hit sparks: `o_HitFxPool` makes its 20 `o_HitFx` once and
// parks them deactivated; `get_hitfx_from_pool` hands them out in ring
// order, so that a hit creates neither an instance nor a surface.

#include "runner/core/Value.h"

class CInstance;

// (scale, x, y) a parked spark started 10 pixels above (x, y) at that
// scale; its id, or -4 (logged) when every spark is busy or there is no
// pool.
RValue& kwl_Script_get_hitfx_from_pool(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

void kwl_Object_o_HitFxPool_Create_0(CInstance* self, CInstance* other);
// Frees the parked sparks' surfaces: a room that ends (or a pool that goes)
// removes parked sparks without their Destroy event, which would leave a
// surface behind for each.
void kwl_Object_o_HitFxPool_CleanUp_0(CInstance* self, CInstance* other);
void kwl_Object_o_HitFxPool_PreCreate_0(CInstance* self, CInstance* other);
