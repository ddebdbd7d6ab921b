/*
 * Defines the reveal effect for a newly opened level, shared by six objects through one macro.
 * Create shrinks the effect to scale 0 and starts a bounce tween of image_xscale from 0 to 1,
 * delayed 0.5 s and lasting 0.25 s. It registers show_level_button to run on the finished tween,
 * passing the level count unlocked at that moment. Each step copies the x scale to the y scale and
 * sits 17 below the top of the button for o_LevelSelector.mLevelsUnlocked. It also writes that
 * level into the selector's mButtonIndex. When the callback runs, the button opens, the walker
 * falls and the effect is destroyed.
 */
#include "game/screens/LevelButtonAppear.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/screens/LevelButtonPlaces.h"
#include "game/tween/TweenScripts.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kHiddenSeconds = 0.5;
constexpr double kGrowSeconds = 0.25;
constexpr int kTweenFinished = 1;
constexpr double kInFront = -10;
constexpr double kBelowButtonTop = 17;

// Read fresh on each call, straight from the selector, and used as a level index.
game::Value LevelsUnlocked() { return game::GetOf(obj::o_LevelSelector, gv::mLevelsUnlocked); }

void AppearCreate(CInstance* self, CInstance* other)
{
    game::Set(self, bv::image_xscale, 0);
    game::Set(self, bv::image_yscale, 0);
    const game::Value me = game::Get(self, bv::id);
    // kHiddenSeconds is the tween's delay, so the effect stays at scale 0 for that time before it
    // grows.
    const game::Value tween = game::Run(kwl_Script_TweenFire, self, other,
                                        {me, scr::image_xscale__, scr::EaseOutBounce, 0, 1, kHiddenSeconds,
                                         kGrowSeconds, 0, 1});
    // The level that was newest when the effect was made.
    game::Run(kwl_Script_TweenAddCallback, self, other,
              {tween, kTweenFinished, me, scr::show_level_button, LevelsUnlocked()});
    // A negative depth draws the effect in front of instances at depth 0 or more.
    game::Set(self, bv::depth, kInFront);
}

void AppearStep(CInstance* self)
{
    // Copying the x scale keeps the growth uniform with one tween.
    game::Set(self, bv::image_yscale, game::Get(self, bv::image_xscale));
    const game::Value level = LevelsUnlocked();
    // Placed anew each step so the effect follows its button while the map moves.
    game::Set(self, bv::y, game::GetOf(screens::ButtonOfLevel(level.Int()), bv::y).Real() + kBelowButtonTop);
    game::SetOf(obj::o_LevelSelector, gv::mButtonIndex, level);
}

}  // namespace

// Every object gets the same AppearCreate and AppearStep, so a change here changes every world's
// reveal.
#define LEVEL_BUTTON_APPEAR_ROUTINES(object)                                  \
    void kwl_Object_##object##_Create_0(CInstance* self, CInstance* other)    \
    {                                                                         \
        GAME_ROUTINE();                                                       \
        AppearCreate(self, other);                                            \
    }                                                                         \
    void kwl_Object_##object##_Step_0(CInstance* self, CInstance*)            \
    {                                                                         \
        GAME_ROUTINE();                                                       \
        AppearStep(self);                                                     \
    }                                                                         \
    void kwl_Object_##object##_PreCreate_0(CInstance* self, CInstance* other) \
    {                                                                         \
        GAME_ROUTINE();                                                       \
        game::Call(bi::event_inherited, self, other);                         \
    }

LEVEL_BUTTON_APPEAR_ROUTINES(o_LevelButtonAppear)
LEVEL_BUTTON_APPEAR_ROUTINES(o_LevelButtonAppear2)
LEVEL_BUTTON_APPEAR_ROUTINES(o_LevelButtonAppear3)
LEVEL_BUTTON_APPEAR_ROUTINES(o_LevelButtonAppear4)
LEVEL_BUTTON_APPEAR_ROUTINES(o_LevelButtonAppear5)
LEVEL_BUTTON_APPEAR_ROUTINES(o_LevelButtonAppear6)
