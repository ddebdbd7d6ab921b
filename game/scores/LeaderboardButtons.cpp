/*
 * Wires three button objects to the platform's leaderboard and achievement screens through two
 * shared helpers. Each Create runs the base object's Create and then sets its idle and pressed
 * sprites. Each Step runs the base's press detection and turns one raised mIsTriggered into one
 * call of its show builtin. The big leaderboard button also stores where the room placed it in
 * targetY, starts below the screen and tweens back up, drawing itself only on the GUI layer. The
 * PreCreate events only pass on to the base object.
 */
#include "game/scores/LeaderboardButtons.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/scores/ScoresSupport.h"

GAME_BUILTIN(achievement_show_achievements)
GAME_BUILTIN(achievement_show_leaderboards)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(os_type)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kOsAndroid = 4;
constexpr double kBelowScreen = 10;
constexpr double kRiseDelay = 0.1;
constexpr double kRiseSeconds = 0.25;
constexpr double kWhite = 16777215;

// The base's defaults, then the button's looks; Android buttons are silent.
void SetUpButton(CInstance* self, CInstance* other, int32_t idle, int32_t down)
{
    // Runs before the sprite and audio settings, so these replace the base's defaults rather than
    // being replaced by them.
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mIdleSprite, idle);
    game::Set(self, gv::mDownSprite, down);
    if (game::Equal(game::Get(self, bv::os_type), kOsAndroid))
        game::Set(self, gv::mAudioType, scores::kNoone);
}

// The base's press detection, then one call of `show` per press. The
// small buttons keep still while the options panel is open.
void StepButton(CInstance* self, CInstance* other, const game::Builtin& show, bool optionsGuard)
{
    // Checked before the inherited step, so while the panel exists press detection does not run at
    // all and no press is stored for later.
    if (optionsGuard && game::Exists(self, other, obj::o_OptionPanel))
        return;
    game::Call(bi::event_inherited, self, other);
    if (!game::Get(self, gv::mIsTriggered).Bool())
        return;
    // Cleared before the show call, so one press opens the screen once instead of on every
    // following frame.
    game::Set(self, gv::mIsTriggered, false);
    game::Call(show, self, other);
}

void Inherit(CInstance* self, CInstance* other) { game::Call(bi::event_inherited, self, other); }

}  // namespace

void kwl_Object_o_HighscoreButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    SetUpButton(self, other, spr::spr_086, spr::spr_087);
}

void kwl_Object_o_HighscoreButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    StepButton(self, other, bi::achievement_show_leaderboards, true);
}

void kwl_Object_o_HighscoreButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
}

void kwl_Object_o_AchievementButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    SetUpButton(self, other, spr::spr_098, spr::spr_099);
}

void kwl_Object_o_AchievementButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    StepButton(self, other, bi::achievement_show_achievements, true);
}

void kwl_Object_o_AchievementButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
}

void kwl_Object_o_BigHighscoreButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    SetUpButton(self, other, spr::spr_088, spr::spr_089);
    // Example: placed at y 200 with the screen bottom at 360, the button is moved to 370 and,
    // after 0.1 seconds, tweens back to 200 over 0.25 seconds.
    const double placed = game::Get(self, bv::y).Real();
    game::Set(self, gv::targetY, placed);
    const double from = scores::Number(self, other, scr::get_screen_bottom) + kBelowScreen;
    // Set now because the tween waits out its delay, and the button must already be hidden below
    // the screen for those frames.
    game::Set(self, bv::y, from);
    scores::Tween(self, other, scores::IdOf(self), scr::y__, scr::EaseOutBack, kRiseDelay, kRiseSeconds, from, placed);
}

void kwl_Object_o_BigHighscoreButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // False: the big button reacts even while the options panel is open.
    StepButton(self, other, bi::achievement_show_leaderboards, false);
}

void kwl_Object_o_BigHighscoreButton_Draw_0(CInstance*, CInstance*) { GAME_ROUTINE(); }

void kwl_Object_o_BigHighscoreButton_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The x scale is used for both axes, so image_yscale has no effect here. The sprite is drawn
    // at frame 0, with no rotation, in white and fully opaque.
    const game::Value scale = game::Get(self, bv::image_xscale);
    game::Call(bi::draw_sprite_ext, self, other,
               {game::Get(self, bv::sprite_index), 0, game::Get(self, bv::x), game::Get(self, bv::y), scale, scale, 0,
                kWhite, 1});
}

void kwl_Object_o_BigHighscoreButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
}
