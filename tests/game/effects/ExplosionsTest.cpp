// The sprite explosions on the built game: mirrored at random and gone at
// their animation's end or, for the big one, after a tenth of a second of
// real time; a boss shell's explosion starts the hit-stop and flashes every
// shell.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/effects/EffectRoom.h"

GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)

namespace explosions_test {
namespace {

using ExplosionsTest = effect_room::EffectRoom;

TEST_F(ExplosionsTest, ExplosionsAreMirroredAtRandomAndGoAtTheirEnd)
{
    HoldTime(1.0 / 60);
    struct Case {
        int object;
        int lastStep;  // still shown after this many steps
    };
    // Six frames at a quarter frame a step; a tenth of a second at 1/60 s.
    const Case cases[] = {{obj::o_ExplodeFx, 23}, {obj::o_BigExplosionFx, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        const game::Value blast = Id(Put(c.object, 100, 100));
        CInstance* held = Nth(c.object, 0);
        if (c.object == obj::o_ExplodeFx) {
            EXPECT_EQ(std::fabs(Real(held, bv::image_xscale)), 1);
            EXPECT_EQ(std::fabs(Real(held, bv::image_yscale)), 1);
        }
        Frames(c.lastStep);
        EXPECT_TRUE(Exists(blast));
        Frame();
        EXPECT_FALSE(Exists(blast));
    }
}

TEST_F(ExplosionsTest, AShellsExplosionStartsTheHitStopAndFlashesEveryShell)
{
    CInstance* shells[] = {Put(obj::o_BossBaseShell, 50, 50), Put(obj::o_BossBaseShell, 90, 50)};
    Put(obj::o_MassiveExplodeFx, 50, 50);
    EXPECT_EQ(Count(obj::o_DamagePause), 1);
    for (CInstance* shell : shells)
        EXPECT_EQ(Real(shell, gv::mFlashAlpha), 0.85);
}

}  // namespace
}  // namespace explosions_test
