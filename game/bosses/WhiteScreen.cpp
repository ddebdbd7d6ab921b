/*
 * The white screen's Create gives the boss parts depths that place them in front of it. Its Step
 * raises its alpha and lowers every part's mColorVal toward 0 by the real step time. Its Draw
 * stretches one sprite over the play area, tinted white at that alpha. A closing-blast countdown
 * in mDelayAmt is set through ScheduleClosingBlast and plays its sound when it reaches 0.
 */
#include "game/bosses/WhiteScreen.h"

#include <algorithm>
#include <cstdint>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/WithEach.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_alpha)

namespace {

constexpr double kFadeRate = 0.5;
// mColorVal drops 200 per second and is clamped at 0. A value of 255 reaches 0 after 1.275 s.
constexpr double kDarkenRate = 200;
constexpr double kScreenDepth = -11;
constexpr double kSilhouetteDepth = -13;
// These depths are below the screen's -11. The head at -14 sits in front of the spikes and jaws at
// -13.
constexpr double kHeadDepth = -14;
constexpr double kPlayWidth = 180;
constexpr double kPlayHeight = 320;
constexpr double kWhiteFill = 0xFFFFFF;
constexpr int kBlastDueSound = 26;
constexpr int kBlastDuePriority = 55;

// Every instance of the object (none is no error).
void SetDepthOfAll(CInstance* self, int32_t object, double depth)
{
    player_with::Each(self, self, object, [depth](CInstance* part, CInstance*) {
        game::Set(part, bv::depth, depth);
        return true;
    });
}

void Darken(CInstance* self, int32_t object, double amount)
{
    player_with::Each(self, self, object, [amount](CInstance* part, CInstance*) {
        game::Set(part, gv::mColorVal, std::max(0.0, game::Get(part, gv::mColorVal).Real() - amount));
        return true;
    });
}

// The closing blast's countdown, in real time; nothing is due at 0.
void CountDownClosingBlast(CInstance* self, CInstance* other, double seconds)
{
    const double left = game::Get(self, gv::mDelayAmt).Real();
    // Only a positive remaining delay counts down, and once it crosses 0 the test fails, so the
    // sound plays once. For example, 0.5 with steps of 0.3 goes to 0.2, then to -0.1, which plays
    // the sound.
    if (!(left > 0))
        return;
    game::Set(self, gv::mDelayAmt, left - seconds);
    if (left - seconds <= 0)
        game::CallScript(scr::play_audio, self, other, {kBlastDueSound, kBlastDuePriority, false, 1});
}

}  // namespace

bool white_screen::ScheduleClosingBlast(CInstance* self, CInstance* other, double delay)
{
    if (!game::Exists(self, other, obj::o_WhiteScreen))
        return false;
    // The delay is written on the first white screen's id. With several screens only that one
    // counts down.
    game::SetOf(game::GetOf(obj::o_WhiteScreen, bv::id).Int(), gv::mDelayAmt, delay);
    return true;
}

void kwl_Object_o_WhiteScreen_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, bv::image_alpha, 0);
    game::Set(self, bv::depth, kScreenDepth);
    game::Set(self, gv::mDelayAmt, 0);
    for (const int32_t object : {obj::o_BossSpikePart, obj::o_BossJawL, obj::o_BossJawR})
        SetDepthOfAll(self, object, kSilhouetteDepth);
    SetDepthOfAll(self, obj::o_BossHead, kHeadDepth);
}

void kwl_Object_o_WhiteScreen_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double seconds = game::Global(gv::dt2).Real();
    game::Set(self, bv::image_alpha, game::Get(self, bv::image_alpha).Real() + seconds * kFadeRate);
    for (const int32_t object : {obj::o_BossSpikePart, obj::o_BossHead, obj::o_BossJawL, obj::o_BossJawR})
        Darken(self, object, seconds * kDarkenRate);
    CountDownClosingBlast(self, other, seconds);
}

void kwl_Object_o_WhiteScreen_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value left = game::CallScript(scr::get_gamespace_left, self, other);
    const game::Value top = game::CallScript(scr::get_gamespace_top, self, other);
    // Drawn from the play area's top-left and scaled 180 by 320, with kWhiteFill as the blend
    // colour at the current alpha.
    game::Call(bi::draw_sprite_ext, self, other,
               {spr::spr_194, 0, left, top, kPlayWidth, kPlayHeight, 0, kWhiteFill, game::Get(self, bv::image_alpha)});
}

void kwl_Object_o_WhiteScreen_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
