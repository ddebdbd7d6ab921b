// The lights handed to the lighting shader for an instance being drawn:
// the nearest coin or burning orb as light 1, the one it displaced in the
// visit (coins first, then orbs) as light 2, the latest hit's flash; and
// the shader lighting by room position, whatever the camera shows.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "game/world/LightPositions.h"
#include "runner/graphics/Shader.h"
#include "runner/graphics/ShaderProgram.h"
#include "tests/game/common/PlayingGame.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(shader_reset)
GAME_BUILTIN(shader_set)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace light_positions_test {
namespace {

using Light = std::array<float, 3>;
// What both light uniforms hold when no source is chosen: a place far off the room, with strength
// 0, as the empty cases expect.
constexpr Light kNoLight = {-100000, -100000, 0};

class LightPositionsTest : public game_test::PlayingGame {
protected:
    void SetUp() override
    {
        PlayingGame::SetUp();
        Start();
        // The sources the room makes are cleared, so only each case's own coins and orbs can light
        // the drawn wall at (100, 100).
        GoTo(rm::temp);
        for (const int object : {obj::o_Coin, obj::o_FireOrb})
            game::Call(bi::instance_destroy, nullptr, nullptr, {object, false});
        drawn_ = Place(obj::o_Wall, 100, 100);
    }

    CInstance* Place(int object, double px, double py)
    {
        CInstance* made = Create(object);
        game::Set(made, bv::x, px);
        game::Set(made, bv::y, py);
        return made;
    }
    // `lit` sets whether the orb casts light at all. Its sprite sets the strength the cases
    // expect: 2.1 for spr_161 and 1.1 for spr_160.
    CInstance* Orb(double px, double py, bool lit, int sprite)
    {
        CInstance* orb = Place(obj::o_FireOrb, px, py);
        game::Set(orb, gv::mCastLight, lit);
        game::Set(orb, bv::sprite_index, sprite);
        return orb;
    }

    // The three uniforms as the lighting shader holds them after the call.
    void Lights(Light& first, Light& second, std::array<float, 2>& flash)
    {
        // The shader is set first so the script's uniform writes land on sh_light. It is reset
        // after the read so later drawing is not lit.
        game::Call(bi::shader_set, nullptr, nullptr, {shd::sh_light});
        // The drawn wall is both self and other, and its own id is the argument the script
        // measures from.
        game::Run(kwl_Script_set_closest_light_pos, drawn_, drawn_, {game::Get(drawn_, bv::id)});
        const ShaderProgram* program = Shader_Program(Shader_Get(shd::sh_light));
        ASSERT_NE(program, nullptr);
        // Each uniform is read from the program's shadow copy at its offset: `count` floats, as
        // the script last set them.
        const auto read = [program](const char* name, float* out, size_t count) {
            const int32_t uniform = ShaderProgram_FindUniform(*program, name);
            ASSERT_GE(uniform, 0) << name;
            std::memcpy(out, program->shadow.data() + program->uniforms[size_t(uniform)].offset, count * sizeof(float));
        };
        read("u_vLightPos", first.data(), 3);
        read("u_vLightPos2", second.data(), 3);
        read("u_vFlashPos", flash.data(), 2);
        game::Call(bi::shader_reset, nullptr, nullptr);
    }

    CInstance* drawn_ = nullptr;
};

TEST_F(LightPositionsTest, TheNearestSourceIsLightOneAndTheOneItDisplacedLightTwo)
{
    struct Source {
        bool orb, lit;
        // Every source stands at y = 100, so its light's place is (100 + distance, 100).
        double distance;  // to the right of the drawn instance
        int sprite;
    };
    struct Case {
        const char* name;
        std::vector<Source> sources;  // coins, then orbs, each in the order visited
        // Each as x, y and strength.
        Light first, second;
    };
    // Light 2 is only a source that a nearer one displaced. In "far coin, then near", 50 is taken
    // first, then 30 displaces it, giving (130, 100) and (150, 100). In "near coin, then far", 50
    // never displaces 30, so light 2 stays kNoLight.
    const Case cases[] = {
        {"nothing", {}, kNoLight, kNoLight},
        {"one coin", {{false, true, 30, 0}}, {130, 100, 0}, kNoLight},
        {"far coin, then near", {{false, true, 50, 0}, {false, true, 30, 0}}, {130, 100, 0}, {150, 100, 0}},
        {"near coin, then far", {{false, true, 30, 0}, {false, true, 50, 0}}, {130, 100, 0}, kNoLight},
        {"coin nearer than an orb", {{false, true, 40, 0}, {true, true, 60, spr::spr_161}}, {140, 100, 0}, kNoLight},
        {"orb nearer than a coin", {{false, true, 40, 0}, {true, true, 20, spr::spr_161}}, {120, 100, 2.1f}, {140, 100, 0}},
        {"small orb", {{true, true, 20, spr::spr_160}}, {120, 100, 1.1f}, kNoLight},
        {"a tie keeps the first", {{false, true, 30, 0}, {true, true, 30, spr::spr_161}}, {130, 100, 0}, kNoLight},
        {"an orb out", {{false, true, 40, 0}, {true, false, 5, spr::spr_161}}, {140, 100, 0}, kNoLight},
    };
    // A fixed flash that every case must hand through unchanged.
    game::SetOf(obj::o_GlobalVars, gv::flashPosX, 7);
    game::SetOf(obj::o_GlobalVars, gv::flashPosY, -3);
    for (const Case& c : cases) {
        // The engine visits an object's newest instance first.
        std::vector<CInstance*> made;
        // Made in reverse, so the first source listed is the newest and the first visited.
        for (auto s = c.sources.rbegin(); s != c.sources.rend(); ++s)
            made.push_back(s->orb ? Orb(100 + s->distance, 100, s->lit, s->sprite) : Place(obj::o_Coin, 100 + s->distance, 100));
        Light first{}, second{};
        std::array<float, 2> flash{};
        Lights(first, second, flash);
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(second, c.second) << c.name;
        EXPECT_EQ(flash, (std::array<float, 2>{7, -3})) << c.name;
        // Each case's sources go, so the next case starts with the wall alone.
        for (CInstance* source : made)
            game::Call(bi::instance_destroy, nullptr, nullptr, {game::Get(source, bv::id), false});
    }
}

}  // namespace
}  // namespace light_positions_test
