/*
 * Maps the 27 level indexes to worlds 1 to 6 and picks each world's backdrop and reveal object,
 * finding the assets of worlds 2 to 6 by name.
 */
#include "game/screens/LevelWorlds.h"

#include <algorithm>
#include <string>

#include "game/GameAssets.h"
#include "game/foundation/ScriptArrays.h"

GAME_BUILTIN(asset_get_index)
GAME_BUILTIN(layer_background_get_id)
GAME_BUILTIN(layer_background_sprite)
GAME_BUILTIN(layer_get_id)

namespace screens {

namespace {

// The first level index of worlds 2 to 6.
constexpr int kWorldStarts[] = {8, 14, 20, 24, 26};

}  // namespace

// Counts the world starts at or below the held index: level 21 passes 8, 14 and 20, so it is world
// 4, and 26 and above are world 6.
int WorldOfLevel(int level)
{
    const int held = std::clamp(level, 0, kLevelCount - 1);
    int world = 1;
    for (const int start : kWorldStarts)
        if (held >= start)
            ++world;
    return world;
}

game::Value WorldTable()
{
    game::Value table;
    for (int i = kLevelCount - 1; i >= 0; --i)
        foundation::SetElement(table, i, WorldOfLevel(i));
    return table;
}

int32_t AssetForWorld(CInstance* self, CInstance* other, const char* prefix, int world)
{
    const std::string name = prefix + std::to_string(world);
    return game::Call(bi::asset_get_index, self, other, {name.c_str()}).Int();
}

void ShowWorldBackdrop(CInstance* self, CInstance* other, int world)
{
    // For world 3 this looks up the sprite named dark_bg3 and sets it as the background of the
    // layer Background.
    const int32_t sprite = world == 1 ? spr::spr_140 : AssetForWorld(self, other, "dark_bg", world);
    const game::Value layer = game::Call(bi::layer_get_id, self, other, {"Background"});
    const game::Value background = game::Call(bi::layer_background_get_id, self, other, {layer});
    game::Call(bi::layer_background_sprite, self, other, {background, sprite});
}

int32_t RevealObjectForWorld(CInstance* self, CInstance* other, int world)
{
    return world == 1 ? obj::o_LevelButtonAppear : AssetForWorld(self, other, "o_LevelButtonAppear", world);
}

}  // namespace screens
