/*
 * Decides whether the spiked boss segments have all left the play area. Each segment's sprite box
 * is placed from its position less its sprite offset and compared against the four edges, which
 * are fetched once per call. The scan over o_BossSpikePart stops at the first segment found
 * overlapping.
 */
#include "game/bosses/BossView.h"

#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/BossSupport.h"

GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(sprite_xoffset)
GAME_BUILTIN_VARIABLE(sprite_yoffset)
GAME_BUILTIN_VARIABLE(sprite_width)
GAME_BUILTIN_VARIABLE(sprite_height)

namespace {

struct Area {
    double left, right, top, bottom;
};

bool Overlaps(CInstance* segment, const Area& area)
{
    const double left = game::Get(segment, bv::x).Real() - game::Get(segment, bv::sprite_xoffset).Real();
    const double top = game::Get(segment, bv::y).Real() - game::Get(segment, bv::sprite_yoffset).Real();
    const double right = left + game::Get(segment, bv::sprite_width).Real();
    const double bottom = top + game::Get(segment, bv::sprite_height).Real();
    // Less and Greater are used rather than < and >, so equal edges count as overlapping. A
    // segment whose right edge sits exactly on the area's left still counts as in view.
    return !game::Less(right, area.left) && !game::Greater(left, area.right) && !game::Less(bottom, area.top) &&
           !game::Greater(top, area.bottom);
}

}  // namespace

RValue& kwl_Script_is_boss_out_of_view(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    const Area area{boss::PlayLeft(self), boss::PlayRight(self), boss::PlayTop(self), boss::PlayBottom(self)};
    bool inView = false;
    player_with::Each(self, other, obj::o_BossSpikePart, [&](CInstance* segment, CInstance*) {
        inView = Overlaps(segment, area);
        // Returning false ends the scan, so inView keeps the true of the first overlap instead of
        // being overwritten by later segments.
        return !inView;
    });
    return game::Return(result, !inView);
}
