// Drop shadows on the built game: the owner's frame in black, 5 right and
// 3 down, mirrored across with its owner but never upside down, and gone
// in the first end step that finds the owner gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/effects/Shadow.h"
#include "runner/core/MemoryManager.h"
#include "runner/graphics/Screenshot.h"
#include "tests/game/effects/EffectRoom.h"

GAME_BUILTIN(instance_activate_object)
GAME_BUILTIN(instance_deactivate_object)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)

namespace shadow_test {
namespace {

class ShadowTest : public effect_room::EffectRoom {
protected:
    // An o_Wall (16 x 16 from its top left) with a shadow at `alpha`.
    CInstance* Owner(double px, double py, double alpha)
    {
        CInstance* wall = Put(obj::o_Wall, px, py);
        game::Run(kwl_Script_create_shadow, nullptr, nullptr, {Id(wall), alpha});
        return wall;
    }

    // How dark the frame is at a room pixel: the brightest channel.
    static int Brightest(int px, int py)
    {
        int32_t width = 0, height = 0;
        uint8_t* picture = Graphics_GrabScreen(&width, &height);
        int most = -1;
        if (picture != nullptr && px >= 0 && py >= 0 && px < width && py < height) {
            const uint8_t* at = picture + (size_t(py) * size_t(width) + size_t(px)) * 4;
            most = std::max({int(at[0]), int(at[1]), int(at[2])});
        }
        MemoryManager_Free(picture);
        return most;
    }
};

TEST_F(ShadowTest, AShadowFollowsItsOwnersMirrorAcrossButNeverUpsideDown)
{
    struct Case {
        double xscale, yscale;
        int darkX, clearX;  // along the row y = 70
    };
    // The wall covers x 100..115 (84..99 mirrored), y 60..75 (44..59
    // upside down); its shadow 105..120 (89..104 mirrored), y 63..78, over
    // a lit backdrop drawn before the shadows. That is beyond the play
    // column, which the room's letterbox closes: it is taken away.
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_Letterbox});
    const Case cases[] = {{1, 1, 118, 102}, {1, -1, 118, 102}, {-1, 1, 102, 118}, {-1, -1, 102, 118}};
    CInstance* backdrop = Put(obj::o_Wall, 76, 50);
    game::Set(backdrop, bv::image_xscale, 4);
    game::Set(backdrop, bv::image_yscale, 3);
    game::Set(backdrop, bv::depth, 20);
    CInstance* wall = Owner(100, 60, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xscale << " x " << c.yscale);
        game::Set(wall, bv::image_xscale, c.xscale);
        game::Set(wall, bv::image_yscale, c.yscale);
        Frame();
        EXPECT_LT(Brightest(c.darkX, 70), 40);
        EXPECT_GE(Brightest(c.clearX, 70), 40);
    }
}

TEST_F(ShadowTest, AShadowGoesWithItsOwnerAndDoesNotComeBack)
{
    for (const bool destroyed : {true, false}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "deactivated");
        CInstance* wall = Owner(100, 60, 0.5);
        const game::Value owner = Id(wall);
        CInstance* shadow = Nth(obj::o_Shadow, Count(obj::o_Shadow) - 1);
        EXPECT_EQ(Real(shadow, gv::mObject), owner.Real());
        EXPECT_EQ(Real(shadow, gv::mAlpha), 0.5);
        EXPECT_FALSE(game::Get(shadow, gv::mUseMemberVarForRotation).Bool()) << "two arguments";
        const game::Value shade = Id(shadow);
        Frame();
        ASSERT_TRUE(Exists(shade));
        game::Call(destroyed ? bi::instance_destroy : bi::instance_deactivate_object, nullptr, nullptr, {owner});
        Frame();
        EXPECT_FALSE(Exists(shade));
        if (!destroyed) {
            game::Call(bi::instance_activate_object, nullptr, nullptr, {owner});
            Frame();
            EXPECT_FALSE(Exists(shade));
            game::Call(bi::instance_destroy, nullptr, nullptr, {owner});
        }
    }
}

TEST_F(ShadowTest, AThirdArgumentTurnsTheOwnersOwnAngleOn)
{
    CInstance* wall = Put(obj::o_Wall, 100, 60);
    game::Run(kwl_Script_create_shadow, nullptr, nullptr, {Id(wall), 0.25, true});
    EXPECT_TRUE(game::Get(Nth(obj::o_Shadow, Count(obj::o_Shadow) - 1), gv::mUseMemberVarForRotation).Bool());
}

}  // namespace
}  // namespace shadow_test
