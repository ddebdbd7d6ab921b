#pragma once
// The story levels grouped into worlds, and what a level's world decides on
// the level map: the button sprites of its looks, the backdrop, the reveal
// effect. Sprites and objects of worlds 2 to 6 are found by name, the world
// number appended; world 1 uses fixed assets.

#include <cstdint>

#include "game/GameApi.h"

namespace screens {

inline constexpr int kLevelCount = 27;

// The world (1 to 6) of a level index; indexes outside 0..26 are held to it.
int WorldOfLevel(int level);
// The world table as a script array of 27 numbers, by level index.
game::Value WorldTable();

// The asset named prefix + world, or -1 when the data has none.
int32_t AssetForWorld(CInstance* self, CInstance* other, const char* prefix, int world);

// The room layer "Background" shows the backdrop of the world: sprite 140
// for world 1, "dark_bg" + world for the others.
void ShowWorldBackdrop(CInstance* self, CInstance* other, int world);

// The object that reveals a newly opened level of the world.
int32_t RevealObjectForWorld(CInstance* self, CInstance* other, int world);

}  // namespace screens
