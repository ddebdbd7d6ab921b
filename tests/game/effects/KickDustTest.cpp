// Kick dust on the built game: a puff per kick, mirrored for a kick to the
// left, riding the scroll, and gone at the end of its animation, so that
// kicking all through a long run leaves no pile of hidden puffs behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/effects/Dust.h"
#include "tests/game/effects/EffectRoom.h"

GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(visible)

namespace kick_dust_test {
namespace {

using KickDustTest = effect_room::EffectRoom;

TEST_F(KickDustTest, APuffPerKickMirroredToTheLeft)
{
    for (const bool flip : {false, true}) {
        game::Run(kwl_Script_start_kickdust, nullptr, nullptr, {140, 90, flip});
        CInstance* puff = Nth(obj::o_KickDust, Count(obj::o_KickDust) - 1);
        EXPECT_EQ(Real(puff, bv::image_xscale), flip ? -1 : 1);
        EXPECT_TRUE(game::Get(puff, bv::visible).Bool());
    }
}

// Five frames at 0.4 a step: the animation ends in the 13th step. Before,
// a finished puff only hid itself and stayed for the rest of the room.
TEST_F(KickDustTest, APuffGoesAtTheEndOfItsAnimationSoALongRunStaysFlat)
{
    game::Run(kwl_Script_start_kickdust, nullptr, nullptr, {140, 90, false});
    Frames(12);
    EXPECT_EQ(Count(obj::o_KickDust), 1);
    Frame();
    EXPECT_EQ(Count(obj::o_KickDust), 0);

    // A kick every eight steps for four seconds of play: thirty kicks, so
    // puffs that outlived their animation would pile up to thirty here.
    int most = 0;
    for (int step = 0; step < 240; ++step) {
        if (step % 8 == 0)
            game::Run(kwl_Script_start_kickdust, nullptr, nullptr, {140, 90, step % 16 == 0});
        Frame();
        most = std::max(most, Count(obj::o_KickDust));
    }
    EXPECT_LE(most, 2);
}

}  // namespace
}  // namespace kick_dust_test
