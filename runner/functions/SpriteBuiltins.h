/*
 * Declares the sprite built-ins that create, replace, copy, merge, save, delete, prefetch and
 * flush sprites inside sprite_builtins, so the sprite family's registration can list them beside
 * its queries. All share the built-in signature of result, self, other, argc and args. Each is
 * registered with a fixed count, such as six values for sprite_add and nine for
 * sprite_create_from_surface.
 */
#pragma once
// The sprite built-ins that make, replace, copy, save and delete sprites
// and handle their textures (SpriteFileBuiltins.cpp); the sprite family's
// registration lists them in its order.

#include "runner/core/BuiltinTable.h"

namespace sprite_builtins {

void F_SpriteAdd(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteCreateFromScreen(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteAddFromScreen(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteCreateFromSurface(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteAddFromSurface(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteReplace(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// Registered as sprite_duplicate with one value.
void F_SpriteDuplicate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// Registered as sprite_assign with two values.
void F_SpriteAssign(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteMerge(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteDelete(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// Registered as sprite_set_alpha_from_sprite with two values.
void F_SpriteSetAlphaFromSprite(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteSave(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteSaveStrip(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpritePrefetch(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteFlush(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpritePrefetchMulti(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteFlushMulti(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

}  // namespace sprite_builtins
