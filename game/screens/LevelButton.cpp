/*
 * Runs one level-map button. Create sets world-1 plain sprites, the click sound, level 0 and
 * release triggering. Step does nothing while an options panel exists. Otherwise it runs the
 * parent's step. When mIsTriggered is then set, it creates an out-transition, stores the level as
 * selected and last played, points the transition at the level's room and stops the music. Draw
 * shows the lock sprite or the button itself, plus an optional separator and boss markers. Show
 * picks a world's idle and held sprites, fixed ones for world 1 and by name prefix otherwise.
 */
#include "game/screens/LevelButton.h"

#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/screens/LevelWorlds.h"

GAME_BUILTIN(draw_self)
GAME_BUILTIN(draw_sprite)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kFlickerSeconds = 0.02;
constexpr double kMarkerAlpha = 0.75;
constexpr int kWhite = 16777215;
constexpr int kWrappingTutorialLevel = 14;

// World 1's sprites are fixed asset ids; any other world's are found from the name prefix and the
// world number.
struct Look {
    int32_t worldOneIdle, worldOneDown;
    const char* idlePrefix;
    const char* downPrefix;
};

constexpr Look kPlain{spr::spr_317, spr::spr_329, "s_LevelButton", "s_LevelButtonDown"};
constexpr Look kTicked{spr::spr_335, spr::spr_341, "s_LevelButtonTicked", "s_LevelButtonDownTicked"};

void Show(CInstance* button, CInstance* other, int world, const Look& look)
{
    // E.g. world 1 with kTicked gives spr_335 and spr_341; world 3 asks AssetForWorld for
    // "s_LevelButtonTicked" with 3.
    const int32_t idle = world == 1 ? look.worldOneIdle : screens::AssetForWorld(button, other, look.idlePrefix, world);
    const int32_t down = world == 1 ? look.worldOneDown : screens::AssetForWorld(button, other, look.downPrefix, world);
    game::Set(button, gv::mIdleSprite, idle);
    game::Set(button, gv::mDownSprite, down);
    game::Set(button, bv::sprite_index, idle);
}

// The boss markers change phase every 0.02 s of real time (at most once a
// step), so they flicker on while the game is paused.
void DrawBossMarkers(CInstance* self, CInstance* other)
{
    // Leftover time is kept: elapsed 0.025 toggles once and keeps 0.005. However large elapsed
    // grows, one step toggles at most once.
    double elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt2).Real();
    if (game::Greater(elapsed, kFlickerSeconds)) {
        elapsed -= kFlickerSeconds;
        game::Set(self, gv::mBossFlickerVisibility, !game::Get(self, gv::mBossFlickerVisibility).Bool());
    }
    game::Set(self, gv::mElapsed, elapsed);
    // The timer has already advanced, so hidden phases still count toward the next toggle.
    if (!game::Get(self, gv::mBossFlickerVisibility).Bool())
        return;
    const double x = game::Get(self, bv::x).Real(), y = game::Get(self, bv::y).Real();
    // Two markers, 60 right and 20 left of x at the button's y, frame 0, alpha 0.75.
    for (const double markerX : {x + 60, x - 20})
        game::Call(bi::draw_sprite_ext, self, other, {spr::spr_350, 0, markerX, y, 1, 1, 0, kWhite, kMarkerAlpha});
}

}  // namespace

namespace screens {

void ShowPlainLook(CInstance* button, CInstance* other, int world) { Show(button, other, world, kPlain); }

void ShowTickedLook(CInstance* button, CInstance* other, int world) { Show(button, other, world, kTicked); }

int RoomOfLevel(int level)
{
    // Level 0 goes to the tutorial, 14 to the wrapping tutorial, anything else, e.g. 5, to the
    // game room.
    if (level == 0)
        return rm::tutorial;
    return level == kWrappingTutorialLevel ? rm::wrappingtutorial : rm::game;
}

}  // namespace screens

void kwl_Object_o_LevelButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The parent's create runs first, so these defaults replace any values it set for the same
    // variables.
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mIdleSprite, spr::spr_317);
    game::Set(self, gv::mDownSprite, spr::spr_329);
    game::Set(self, gv::mAudioType, snd::snd_31);
    game::Set(self, gv::mLevelIndex, 0);
    game::Set(self, gv::mTriggerOnRelease, true);
    game::Set(self, gv::mHasBoss, false);
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, gv::mBossFlickerVisibility, true);
    game::Set(self, gv::mToDrawSeparator, false);
}

// Only the options panel stops the buttons; a menu of the container family
// does not.
void kwl_Object_o_LevelButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Returning before event_inherited skips the parent's step too, so the button takes no input
    // while the panel is open.
    if (game::Call(bi::instance_exists, self, other, {obj::o_OptionPanel}).Bool())
        return;
    game::Call(bi::event_inherited, self, other);
    // mIsTriggered is read only after the parent's step has run this step.
    if (!game::Get(self, gv::mIsTriggered).Bool())
        return;
    // The transition's id is kept so its target room can be set below.
    const int32_t transition = game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_TransitionOut}).Int();
    const game::Value level = game::Get(self, gv::mLevelIndex);
    game::SetOf(obj::o_GlobalVars, gv::selectedLevelIndex, level);
    game::SetOf(obj::o_SaveData, gv::lastPlayedLevel, level);
    game::SetOf(transition, gv::mTargetRoom, screens::RoomOfLevel(level.Int()));
    game::CallScript(scr::stop_music_immediate, self, other);
}

void kwl_Object_o_LevelButton_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double x = game::Get(self, bv::x).Real(), y = game::Get(self, bv::y).Real();
    // The separator is drawn before the button so the button lies over it.
    if (game::Get(self, gv::mToDrawSeparator).Bool())
        game::Call(bi::draw_sprite, self, other, {spr::spr_351, 0, x + 20, y - 15});
    // A disabled button shows the lock sprite in place of its own sprite.
    if (game::Get(self, gv::mDisabled).Bool())
        game::Call(bi::draw_sprite, self, other, {spr::spr_347, 0, x, y});
    else
        game::Call(bi::draw_self, self, other);
    if (game::Get(self, gv::mHasBoss).Bool())
        DrawBossMarkers(self, other);
}

void kwl_Object_o_LevelButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
