// Which clock each effect runs on, through the real frame-time updater:
// with `global.pause` = 1 the game time (`dt`) stands still while the real
// time (`dt2`) runs on, so an effect on game time freezes and one on real
// time (smoke, the big explosion) goes on, as do sprite animations.
#include <gtest/gtest.h>

#include "game/effects/HitFxPool.h"
#include "runner/object/InstanceList.h"
#include "tests/game/effects/EffectRoom.h"

GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(image_index)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(y)

namespace effect_time_test {
namespace {

using EffectTimeTest = effect_room::EffectRoom;

TEST_F(EffectTimeTest, PausedGameTimeFreezesEffectsOnItAndNotThoseOnRealTime)
{
    struct Case {
        const char* name;
        int object;
        const CodeVariableRef& watched;
        bool runsPaused;
    };
    const Case cases[] = {
        {"hit spark", obj::o_HitFx, gv::mElapsed, false},
        {"big explosion", obj::o_BigExplosionFx, gv::mElapsed, true},
        {"explosion animation", obj::o_ExplodeFx, bv::image_index, true},
        {"white ring", obj::o_FadingCircleFx, gv::mRadius, false},
        {"yellow ring", obj::o_YellowCircleFx, gv::mRadius, false},
        {"white spark", obj::o_Particle, gv::radius, false},
        {"gold spark", obj::o_GoldParticle, gv::radius, false},
        {"debris", obj::o_Debris, bv::y, false},
        {"small debris", obj::o_SmallDebris, bv::image_alpha, false},
        {"smoke", obj::o_DashSmokeParticles, bv::image_alpha, true},
        {"kick dust animation", obj::o_KickDust, bv::image_index, true},
        {"spike border", obj::o_SpikyBG, gv::mOffsetX, false},
        {"shine", obj::o_BouncingObj, gv::mShiningElapsed, false},
    };
    Put(obj::o_HitFxPool, 0, 0);
    Frame();
    game::SetGlobal(gv::pause, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* effect = nullptr;
        if (c.object == obj::o_HitFx) {
            effect = Instance_FindById(
                game::Run(kwl_Script_get_hitfx_from_pool, nullptr, nullptr, {0.5, 100, 100}).Int());
        } else {
            effect = Put(c.object, 60, 40);
        }
        ASSERT_NE(effect, nullptr);
        if (c.object == obj::o_BouncingObj) {
            game::Set(effect, bv::sprite_index, spr::s_Explosion);
            game::Set(effect, gv::mShine, true);
        }
        Frame();
        const double before = Real(effect, c.watched);
        Frames(3);
        EXPECT_EQ(game::Global(gv::dt).Real(), 0);
        EXPECT_GT(game::Global(gv::dt2).Real(), 0);
        if (c.runsPaused)
            EXPECT_NE(Real(effect, c.watched), before);
        else
            EXPECT_EQ(Real(effect, c.watched), before);
    }
}

}  // namespace
}  // namespace effect_time_test
