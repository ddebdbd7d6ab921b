/*
 * Gives both jaw objects the same two helpers. Create attaches a shadow at alpha 0.25 and sets the
 * current and previous grey levels to 255, which is a white blend that leaves the sprite
 * undarkened. Each step compares mColorVal with the last level applied and rebuilds image_blend
 * only when they differ. Other code changes a jaw's tint by writing mColorVal.
 */
#include "game/bosses/BossJaws.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(image_blend)

namespace {

constexpr double kJawShadowAlpha = 0.25;
constexpr double kNoDarkening = 255;

void ReadyJaw(CInstance* self, CInstance* other)
{
    game::CallScript(scr::create_shadow, self, other, {game::Get(self, bv::id), kJawShadowAlpha});
    game::Set(self, gv::mColorVal, kNoDarkening);
    game::Set(self, gv::mPrevColorVal, kNoDarkening);
}

void TintJaw(CInstance* self, CInstance* other)
{
    const game::Value grey = game::Get(self, gv::mColorVal);
    // An unchanged grey skips the colour rebuild.
    if (game::Equal(game::Get(self, gv::mPrevColorVal), grey))
        return;
    game::Set(self, gv::mPrevColorVal, grey);
    // The same value goes into all three channels. For example, a grey of 128 darkens the jaw to
    // about half.
    game::Set(self, bv::image_blend, game::Call(bi::make_colour_rgb, self, other, {grey, grey, grey}));
}

}  // namespace

void kwl_Object_o_BossJawR_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    ReadyJaw(self, other);
}

void kwl_Object_o_BossJawR_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    TintJaw(self, other);
}

void kwl_Object_o_BossJawR_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_BossJawL_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    ReadyJaw(self, other);
}

void kwl_Object_o_BossJawL_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    TintJaw(self, other);
}

void kwl_Object_o_BossJawL_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
