#include "game/screens/TransitionIn.h"

#include <cmath>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/tween/TweenScripts.h"

GAME_BUILTIN(display_get_gui_height)
GAME_BUILTIN(display_get_gui_width)
GAME_BUILTIN(draw_rectangle)
GAME_BUILTIN(draw_set_colour)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(id)

namespace {

constexpr double kBandCount = 20;
constexpr double kHoldSeconds = 0.25;
constexpr double kOpenSeconds = 0.35;
constexpr double kInDepth = -10;
constexpr int kOnce = 0;
constexpr int kInSeconds = 1;
constexpr int kFinished = 1;

double GuiHeightOf(CInstance* self, CInstance* other)
{
    return game::Call(bi::display_get_gui_height, self, other).Real();
}

}  // namespace

void kwl_Object_o_TransitionIn_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mVertSections, kBandCount);
    const double height = GuiHeightOf(self, other);
    // Not rounded: the bands cover the screen until the delayed tween
    // starts them from the rounded band height.
    game::Set(self, gv::h, height / kBandCount);
    const game::Value me = game::Get(self, bv::id);
    const game::Value tween =
        game::Run(kwl_Script_TweenFire, self, other,
                  {me, scr::h__, scr::EaseOutQuad, kOnce, kInSeconds, kHoldSeconds, kOpenSeconds,
                   std::ceil(height / kBandCount), 0});
    game::Set(self, gv::mTween, tween);
    game::Run(kwl_Script_TweenAddCallback, self, other, {tween, kFinished, me, scr::destroy_self, me});
    game::SetGlobal(gv::pause, 1);
    game::Set(self, bv::depth, kInDepth);
}

void kwl_Object_o_TransitionIn_Destroy_0(CInstance*, CInstance*)
{
    GAME_ROUTINE();
    game::SetGlobal(gv::pause, 0);
}

void kwl_Object_o_TransitionIn_CleanUp_0(CInstance*, CInstance*)
{
    GAME_ROUTINE();
    // A room change before the bands are gone removes the instance without
    // its Destroy event, and its tween, whose target is gone, calls nothing.
    game::SetGlobal(gv::pause, 0);
}

void kwl_Object_o_TransitionIn_Draw_0(CInstance*, CInstance*) { GAME_ROUTINE(); }

void kwl_Object_o_TransitionIn_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double bands = game::Get(self, gv::mVertSections).Real();
    const double band = std::ceil(GuiHeightOf(self, other) / bands);
    const double width = game::Call(bi::display_get_gui_width, self, other).Real();
    const double h = game::Get(self, gv::h).Real();
    game::Call(bi::draw_set_colour, self, other, {0});
    // Band i hangs from the bottom of its slot and shrinks up towards it.
    for (double i = 1; i <= bands; ++i)
        game::Call(bi::draw_rectangle, self, other, {-2, i * band - h - 1, width + 2, i * band, false});
    game::Call(bi::draw_set_colour, self, other, {16777215});
}

void kwl_Object_o_TransitionIn_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
