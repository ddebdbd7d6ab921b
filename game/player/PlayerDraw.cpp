/*
 * Draws o_Player and keeps its trail and flash moving. The step adds dt to mTrailElapsed and, once
 * past mTrailInterval, writes the current position into trail slot 0. It also fades mFlashAlpha
 * toward 0. Draw saves x and y in storeX and storeY, draws the trail, the lit sprite, the flash
 * and a second copy 180 pixels across the view's middle, then restores x and y and adds the
 * arrows. Animation end holds the fall picture or chains landings into idle and run. Draw end
 * captures the screen when the death asks for it.
 */
#include "game/player/PlayerDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/player/CharacterState.h"
#include "game/player/SpeedTrail.h"

GAME_BUILTIN(sprite_get_name)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(draw_self)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(shader_set)
GAME_BUILTIN(shader_reset)
GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(image_index)
GAME_BUILTIN_VARIABLE(image_speed)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(image_blend)
GAME_BUILTIN_VARIABLE(view_camera)

namespace {

constexpr double kWhite = 0xFFFFFF;
constexpr double kGray = 0x808080;
constexpr double kFlashFade = 3;
constexpr double kPlayWidth = 180;
constexpr double kArrowBlink = 0.05;
constexpr double kArrowDim = 0.5;
constexpr double kArrowBright = 0.7;
constexpr int kFallHoldFrame = 3;

double Num(CInstance* self, const CodeVariableRef& variable) { return game::Get(self, variable).Real(); }

// One sample: the newest position at 0, the older ones one place down.
void TakeTrailSample(CInstance* self)
{
    // The timer resets to 0 rather than subtracting the interval, so time past the interval is
    // dropped.
    game::Set(self, gv::mTrailElapsed, 0);
    const double count = Num(self, gv::mTrailMaxCount);
    // While mStartTrail is set, the end index grows up to count - 1. Otherwise the start index
    // grows up to count and shrinks the kept range. With count 6 the end stops at 5 and the start
    // at 6, which leaves the range [6, 5] empty.
    if (game::Get(self, gv::mStartTrail).Bool())
        game::Set(self, gv::mTrailEndIndex, std::min(Num(self, gv::mTrailEndIndex) + 1, count - 1));
    else
        game::Set(self, gv::mTrailStartIndex, std::min(Num(self, gv::mTrailStartIndex) + 1, count));
    game::Set(self, gv::mTrailX, game::Get(self, bv::x), 0);
    game::Set(self, gv::mTrailY, game::Get(self, bv::y), 0);
    const int32_t start = game::Get(self, gv::mTrailStartIndex).Int();
    // Copies run from the end index down to start + 1, each slot taking the value of the slot
    // below it.
    for (int32_t i = game::Get(self, gv::mTrailEndIndex).Int(); i >= start + 1; --i) {
        game::Set(self, gv::mTrailX, game::Get(self, gv::mTrailX, i - 1), i);
        game::Set(self, gv::mTrailY, game::Get(self, gv::mTrailY, i - 1), i);
    }
}

// Compares against the character's actual sprite name for the key, so one check serves every
// character.
bool IsOwnSprite(CInstance* self, CInstance* other, const game::Value& name, const char* key)
{
    return game::Equal(name, game::Run(kwl_Script_get_actual_sprite_name, self, other,
                                       {game::Get(self, gv::mCharacterName), key}));
}

void DrawArrows(CInstance* self, CInstance* other)
{
    // No arrows while mDrawArrows is off or while an o_GameStartLabel exists.
    if (!game::Get(self, gv::mDrawArrows).Bool() ||
        game::Call(bi::instance_exists, self, other, {obj::o_GameStartLabel}).Bool())
        return;
    player_draw::BlinkArrows(self, kArrowDim, kArrowBright);
    player_draw::ArrowPair(self, other, Num(self, bv::x));
}

}  // namespace

namespace player_draw {

void Lit(CInstance* self, CInstance* other)
{
    // Grey, 0x808080, darkens a charred character; otherwise the blend is plain white.
    const double blend = game::Get(self, gv::mCharred).Bool() ? kGray : kWhite;
    game::Set(self, bv::image_blend, blend);
    game::Set(self, bv::image_alpha, 1);
    // Whole pixels, one lower than the position.
    game::Set(self, bv::x, std::round(Num(self, gv::storeX)));
    game::Set(self, bv::y, std::round(Num(self, gv::storeY)) + 1);
    // set_closest_light_pos runs between shader_set and draw_self, so it is called while sh_light
    // is the active shader.
    game::Call(bi::shader_set, self, other, {shd::sh_light});
    game::CallScript(scr::set_closest_light_pos, self, other, {game::Get(self, bv::id)});
    game::Call(bi::draw_self, self, other);
    game::Call(bi::shader_reset, self, other);
}

void Flash(CInstance* self, CInstance* other)
{
    game::Call(bi::shader_set, self, other, {shd::sh_trail});
    // Alpha goes back to 1 after this draw, so later draws in the event are not faded.
    game::Set(self, bv::image_alpha, game::Get(self, gv::mFlashAlpha));
    game::Call(bi::draw_self, self, other);
    game::Set(self, bv::image_alpha, 1);
    game::Call(bi::shader_reset, self, other);
}

void BlinkArrows(CInstance* self, double first, double second)
{
    // Counts dt2, not dt, and keeps the time over 0.05 s, so the blink does not drift; at most one
    // toggle per call.
    game::Set(self, gv::mArrowElapsed, Num(self, gv::mArrowElapsed) + game::Global(gv::dt2).Real());
    if (!game::Greater(game::Get(self, gv::mArrowElapsed), kArrowBlink))
        return;
    game::Set(self, gv::mArrowElapsed, Num(self, gv::mArrowElapsed) - kArrowBlink);
    // Any alpha other than `first` switches to `first`, so a value outside the pair settles into
    // it after one toggle.
    game::Set(self, gv::mArrowAlpha, game::Equal(game::Get(self, gv::mArrowAlpha), first) ? second : first);
}

void ArrowPair(CInstance* self, CInstance* other, double x)
{
    // x is a parameter, so callers can place the pair somewhere other than the instance's own x.
    const double ay = Num(self, bv::y) - 24;
    const game::Value alpha = game::Get(self, gv::mArrowAlpha);
    game::Call(bi::draw_sprite_ext, self, other, {spr::spr_110, 0, x + 5, ay, 1, 1, 0, kWhite, alpha});
    game::Call(bi::draw_sprite_ext, self, other, {spr::spr_111, 0, x - 5, ay, 1, 1, 0, kWhite, alpha});
}

}  // namespace player_draw

void kwl_Object_o_Player_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    const double dt = game::Global(gv::dt).Real();
    game::Set(self, gv::mTrailElapsed, Num(self, gv::mTrailElapsed) + dt);
    // The test is strictly greater, so a sample is taken only after elapsed time exceeds the
    // interval.
    if (game::Greater(game::Get(self, gv::mTrailElapsed), game::Get(self, gv::mTrailInterval)))
        TakeTrailSample(self);
    // Fades at 3 per second, so a flash at alpha 1 is gone after 1/3 s and never drops below 0.
    game::Set(self, gv::mFlashAlpha, std::max(0.0, Num(self, gv::mFlashAlpha) - dt * kFlashFade));
}

void kwl_Object_o_Player_Other_7(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value name = game::Call(bi::sprite_get_name, self, other, {game::Get(self, bv::sprite_index)});
    // Holding frame 3 with image_speed 0 stops the fall animation on that picture.
    if (IsOwnSprite(self, other, name, "fall")) {
        game::Set(self, bv::image_index, kFallHoldFrame);
        game::Set(self, bv::image_speed, 0);
    } else if (IsOwnSprite(self, other, name, "land")) {
        game::Run(kwl_Script_change_sprite, self, other, {"idle"});
    } else if (IsOwnSprite(self, other, name, "landrun")) {
        game::Run(kwl_Script_change_sprite, self, other, {"run"});
    }
}

void kwl_Object_o_Player_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // x and y are saved because Lit moves them to rounded pixels and the copy moves x; both are
    // put back before the arrows.
    const game::Value storeX = game::Get(self, bv::x);
    const game::Value storeY = game::Get(self, bv::y);
    game::Set(self, gv::storeX, storeX);
    game::Set(self, gv::storeY, storeY);
    game::Run(kwl_Script_draw_player_trail, self, other);
    player_draw::Lit(self, other);
    player_draw::Flash(self, other);
    // The copy on the other side of the play area's middle line.
    const double half =
        game::Call(bi::camera_get_view_width, self, other, {game::Get(self, bv::view_camera, 0)}).Real() / 2;
    const double drawnX = Num(self, bv::x);
    // The copy uses the rounded x. With a view 360 wide, half is 180: x 200 draws the copy at 20,
    // and x 100 draws it at 280.
    game::Set(self, bv::x, game::Greater(drawnX, half) ? drawnX - kPlayWidth : drawnX + kPlayWidth);
    game::Call(bi::draw_self, self, other);
    // Resetting the blend to white undoes the grey that Lit sets for a charred character.
    game::Set(self, bv::image_blend, kWhite);
    game::Set(self, bv::x, storeX);
    game::Set(self, bv::y, storeY);
    DrawArrows(self, other);
}

void kwl_Object_o_Player_Draw_73(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Clearing the flag before capturing makes each request produce one capture.
    if (!game::Get(self, gv::mToCaptureScreen).Bool())
        return;
    game::Set(self, gv::mToCaptureScreen, 0);
    game::CallScript(scr::capture_screen, self, other);
}
