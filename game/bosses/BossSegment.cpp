/*
 * Gives the body's segments their behaviour. o_BossPart makes a shadow, starts with no head, tail
 * or shells, moves down by the scroll step, and in its end step copies its position and angle onto
 * every live instance in mShellTargets. o_BossSpikePart inherits all of that and also applies its
 * grey level through ApplyGrey each step.
 */
#include "game/bosses/BossSegment.h"

#include <cstdint>

#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/BossSupport.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN(array_length_1d)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(image_angle)
GAME_BUILTIN_VARIABLE(image_blend)

namespace {

constexpr double kShadowAlpha = 0.25;
constexpr double kWhite = 255;

}  // namespace

namespace boss {

void ApplyGrey(CInstance* self)
{
    const game::Value level = game::Get(self, gv::mColorVal);
    if (game::Equal(game::Get(self, gv::mPrevColorVal), level))
        return;
    game::Set(self, gv::mPrevColorVal, level);
    // Equal channels give a grey. At 255 the blend is white, so the sprite keeps its own colours.
    game::Set(self, bv::image_blend, game::Call(bi::make_colour_rgb, self, self, {level, level, level}));
}

}  // namespace boss

void kwl_Object_o_BossPart_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mHead, boss::kNobody);
    game::Set(self, gv::mTail, boss::kNobody);
    // Left at kNobody until pieces are assigned, this makes the end step carry nothing.
    game::Set(self, gv::mShellTargets, boss::kNobody);
    game::Set(self, gv::mDirection, 0);
    boss::Script(scr::create_shadow, self, other, {game::Get(self, bv::id), kShadowAlpha});
}

void kwl_Object_o_BossPart_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, bv::y, game::Get(self, bv::y).Real() + boss::ScrollStep(self));
}

void kwl_Object_o_BossPart_Step_2(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // The angle is set from mDirection before the loop, so carried pieces get this step's angle
    // rather than last step's.
    game::Set(self, bv::image_angle, game::Get(self, gv::mDirection));
    // noone (no array) carries nothing.
    const int32_t count = game::Call(bi::array_length_1d, self, self, {game::Get(self, gv::mShellTargets)}).Int();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t piece = game::Get(self, gv::mShellTargets, i).Int();
        if (!game::Exists(self, self, piece))
            continue;
        // Pieces snap to the segment's origin every end step, after all normal steps have moved
        // the segment.
        game::SetOf(piece, bv::x, game::Get(self, bv::x));
        game::SetOf(piece, bv::y, game::Get(self, bv::y));
        game::SetOf(piece, bv::image_angle, game::Get(self, bv::image_angle));
    }
}

void kwl_Object_o_BossPart_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_BossSpikePart_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The parent's Create runs first. The current and previous levels then both start at 255, so
    // ApplyGrey changes nothing until mColorVal moves.
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mColorVal, kWhite);
    game::Set(self, gv::mPrevColorVal, kWhite);
}

void kwl_Object_o_BossSpikePart_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The inherited step scrolls the segment before its tint is checked.
    game::Call(bi::event_inherited, self, other);
    boss::ApplyGrey(self);
}

void kwl_Object_o_BossSpikePart_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
