/*
 * Keeps a controller's row of tile instances, whose ids sit left to right in its mTiles array.
 * Build creates the tiles, records their ids, sets platformWidth and points each tile's mPlatform
 * back at the controller. Lay then re-places the tiles every step after the controller has moved,
 * and Test checks the left tile against o_SpikeDown. Tile lookups go through Live, so ids of
 * destroyed tiles or of noone come back as null.
 */
#include "game/world/PlatformRow.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "runner/object/InstanceList.h"

GAME_BUILTIN(array_length_1d)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(place_meeting)
GAME_BUILTIN(random_range)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)

namespace platform_row {

namespace {

// Gap after the left tile, and each end tile's share of platformWidth.
constexpr double kEndStep = 11;
constexpr double kCentreStep = 10;
// Written to the ceiling spikes' mFlashAlpha by FlashCeiling.
constexpr double kCeilingFlash = 0.5;
constexpr int kBreakPriority = 20;

// Creates one tile at tileX on the controller's y and stores its id in element index of mTiles;
// callers ignore the returned id.
double AddTile(CInstance* self, CInstance* other, int32_t object, double tileX, int32_t index)
{
    const game::Value tile =
        game::Run(kwl_Script_instance_create, self, other, {tileX, game::Get(self, bv::y), object});
    game::Set(self, gv::mTiles, tile, index);
    return tile.Real();
}

}  // namespace

// Worked example, centres = 2: tiles go at x, x+11, x+21 and x+31, and the width is 11+10+10+11 =
// 42. index ends on the right tile, so the linking loop reaches every element.
void Build(CInstance* self, CInstance* other, double centres, const TileKinds& kinds)
{
    double tileX = game::Get(self, bv::x).Real();
    int32_t index = 0;
    AddTile(self, other, kinds.left, tileX, index++);
    tileX += kEndStep;
    double width = kEndStep;
    // Compared through game::Less, so a fractional count rounds up: 2.5 gives centre tiles for i =
    // 0, 1 and 2.
    for (int32_t i = 0; game::Less(i, centres); ++i) {
        AddTile(self, other, kinds.centre, tileX, index++);
        tileX += kCentreStep;
        width += kCentreStep;
    }
    AddTile(self, other, kinds.right, tileX, index);
    width += kEndStep;
    game::Set(self, gv::platformWidth, width);
    const game::Value owner = game::Get(self, bv::id);
    for (int32_t i = 0; i <= index; ++i)
        game::SetOf(game::Get(self, gv::mTiles, i).Int(), gv::mPlatform, owner);
}

int32_t Count(CInstance* self, CInstance* other)
{
    return game::Call(bi::array_length_1d, self, other, {game::Get(self, gv::mTiles)}).Int();
}

CInstance* Live(CInstance* self, CInstance* other, double id)
{
    if (id < 0 || !game::Call(bi::instance_exists, self, other, {id}).Bool())
        return nullptr;
    return Instance_FindById(int32_t(id));
}

CInstance* Tile(CInstance* self, CInstance* other, int32_t i)
{
    return Live(self, other, game::Get(self, gv::mTiles, i).Real());
}

void Lay(CInstance* self)
{
    const int32_t count = Count(self, self);
    const game::Value py = game::Get(self, bv::y);
    double tileX = game::Get(self, bv::x).Real();
    for (int32_t i = 0; i < count; ++i) {
        // A tile some other code removed leaves its place in the row empty.
        if (CInstance* tile = Tile(self, self, i)) {
            game::Set(tile, bv::x, tileX);
            game::Set(tile, bv::y, py);
        }
        // Same spacing as Build, 11 after the left tile and then 10; an empty place still advances
        // tileX, so later tiles keep their positions.
        tileX += i == 0 ? kEndStep : kCentreStep;
    }
}

Ceiling Test(CInstance* self, CInstance* other)
{
    // The Count check keeps element 0 from being read while mTiles holds no array.
    CInstance* left = Count(self, other) > 0 ? Tile(self, other, 0) : nullptr;
    if (left == nullptr)
        return Ceiling::kNoLeftTile;
    const bool touched =
        game::Call(bi::place_meeting, left, self,
                   {game::Get(left, bv::x), game::Get(left, bv::y), obj::o_SpikeDown})
            .Bool();
    return touched ? Ceiling::kTouched : Ceiling::kClear;
}

void DestroyTiles(CInstance* self, CInstance* other)
{
    const int32_t count = Count(self, other);
    for (int32_t i = 0; i < count; ++i) {
        // Count is taken once, tiles already destroyed are skipped, and mTiles itself is left for
        // the caller to reset.
        const double tile = game::Get(self, gv::mTiles, i).Real();
        if (Live(self, other, tile) != nullptr)
            game::Call(bi::instance_destroy, self, other, {tile});
    }
}

void FlashCeiling() { game::SetOf(obj::o_SpikeDown, gv::mFlashAlpha, kCeilingFlash); }

void PlayBreak(CInstance* self, CInstance* other)
{
    const game::Value pitch = game::Call(bi::random_range, self, other, {0.8, 1});
    game::CallScript(scr::play_audio, self, other, {snd::snd_10, kBreakPriority, false, pitch});
}

}  // namespace platform_row
