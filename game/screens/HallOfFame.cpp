/*
 * Runs the hall-of-fame screen on game time. Create clears the global pause, starts the bouncing
 * caption and loads the localised caption text. Step counts mElapsed, plays the arrival once at 1
 * s, and leaves the room after 4 s. Draw picks dim or bright colours and draws the caption through
 * the shared screens helpers. mPlayedMusic is the one-shot latch between Create and Step.
 */
#include "game/screens/HallOfFame.h"

#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/SoundEffects.h"
#include "game/foundation/Text.h"
#include "game/screens/ScreenCaptions.h"

GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN(room_goto)
GAME_BUILTIN(string_replace_all)
GAME_BUILTIN_VARIABLE(image_xscale)

namespace {

constexpr double kArrivalSeconds = 1;
constexpr double kShowSeconds = 4;
constexpr double kSoundPriority = 500;
constexpr double kBoomPitch = 0.85;
constexpr double kFlashAlpha = 0.5;
constexpr double kFlashSeconds = 0.3;
constexpr double kWhite = 16777215;

// The latch is set first so later steps skip this. Then two sounds play, the second at 0.85 pitch,
// with a white flash at half alpha for 0.3 s.
void Arrive(CInstance* self, CInstance* other)
{
    game::Set(self, gv::mPlayedMusic, 1);
    game::Run(kwl_Script_play_audio, self, other, {snd::snd_34, kSoundPriority, 0, 1});
    game::Run(kwl_Script_play_audio, self, other, {snd::snd_08, kSoundPriority, 0, kBoomPitch});
    game::CallScript(scr::camera_flash, self, other, {kFlashAlpha, kFlashSeconds, kWhite});
}

double Rgb(CInstance* self, CInstance* other, double r, double g, double b)
{
    return game::Call(bi::make_colour_rgb, self, other, {r, g, b}).Real();
}

}  // namespace

void kwl_Object_o_HallOfFameLogic_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // While pause is set the step's game time is 0, so mElapsed would never grow and the screen
    // would never leave.
    game::SetGlobal(gv::pause, 0);
    screens::StartCaption(self, other, scr::EaseOutBounce, kArrivalSeconds);
    const game::Value text = game::Run(kwl_Script_get_text, self, other, {"hall_of_fame"});
    // Literal backslash-n pairs in the looked-up text become real line breaks.
    game::Set(self, gv::mCaption, game::Call(bi::string_replace_all, self, other, {text, "\\n", "\n"}));
    game::Set(self, gv::mPlayedMusic, 0);
}

void kwl_Object_o_HallOfFameLogic_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    screens::FollowScale(self);
    const double elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt).Real();
    game::Set(self, gv::mElapsed, elapsed);
    if (elapsed >= kArrivalSeconds && !game::Get(self, gv::mPlayedMusic).Bool())
        Arrive(self, other);
    // After 4 s the target is the splash room when global isFinalBoss is set, else the level map.
    if (elapsed > kShowSeconds)
        game::Call(bi::room_goto, self, other,
                   {game::Global(gv::isFinalBoss).Bool() ? rm::splash : rm::levelselect});
    screens::Flicker(self);
}

void kwl_Object_o_HallOfFameLogic_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const std::string locale = game::Run(kwl_Script_get_locale, self, other).Text();
    game::Run(kwl_Script_set_font, self, other, {locale.c_str(), fnt::fnt_small});
    game::Call(bi::draw_set_halign, self, other, {1});
    const bool dim = screens::Dimmed(self);
    // The dim variants lower each bright channel: the shadow's red and green by 20, the text's
    // channels by 50.
    const double shadow = dim ? Rgb(self, other, 167, 43, 8) : Rgb(self, other, 187, 63, 8);
    const double text = dim ? Rgb(self, other, 205, 186, 67) : Rgb(self, other, 255, 236, 117);
    const game::Value caption = game::Get(self, gv::mCaption);
    screens::DrawCaption(self, other, caption.Text(),
                         screens::HallOfFamePlacement(locale, game::Get(self, bv::image_xscale).Real()), shadow,
                         text);
}

void kwl_Object_o_HallOfFameLogic_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
