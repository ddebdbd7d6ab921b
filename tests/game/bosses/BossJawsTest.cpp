// The jaws take the grey of their `mColorVal` in their step, and only when
// it has changed: a blend set meanwhile stays when the grey is set to the
// value it had.
#include <gtest/gtest.h>

#include "tests/game/bosses/FixedStepGame.h"

GAME_BUILTIN_VARIABLE(image_blend)

namespace boss_test {
namespace {

class BossJawsTest : public FixedStepGame {
protected:
    void SetUp() override
    {
        PlayingGame::SetUp();
        StartFixed();
        GoTo(rm::game);
    }
};

TEST_F(BossJawsTest, GreyAppliedOnlyWhenItChanges)
{
    for (const int object : {obj::o_BossJawL, obj::o_BossJawR}) {
        CInstance* jaw = Create(object);
        EXPECT_EQ(Real(jaw, gv::mColorVal), 255);
        const struct {
            double grey;
            double blend;
        } cases[] = {{100, 0x646464}, {100, 0x123456}, {0, 0}, {255, 0xFFFFFF}};
        for (const auto& c : cases) {
            game::Set(jaw, bv::image_blend, 0x123456);
            game::Set(jaw, gv::mColorVal, c.grey);
            Frame();
            EXPECT_EQ(Real(jaw, bv::image_blend), c.blend) << object << " grey " << c.grey;
        }
    }
}

}  // namespace
}  // namespace boss_test
