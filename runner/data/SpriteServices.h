#pragma once
// Hands the sprite table's calls to the subsystems that ask for sprites
// through their service tables: frame counts and kinds for instances, the
// sprite's box and pixel tests for collisions, and the graphics start's
// texture step. Called once at start-up, after those tables exist.

#include "runner/object/CollisionHooks.h"

class CSprite;

void Sprite_InstallServices();

// The collision answers of one sprite, as the installed hooks give them for
// the table's sprites; for holders of sprites that are not in the table.
void Sprite_FillCollisionInfo(const CSprite& sprite, CollisionSpriteInfo* out);
bool Sprite_PreciseCollisionWith(CSprite& first, const CollisionPlacement& a, CSprite* second,
                                 const CollisionPlacement& b);
bool Sprite_CollisionShapeOf(CSprite& sprite, const CollisionPlacement& p, CollisionShapeKind kind,
                             const int32_t c[4]);
