/*
 * Covers the view with a black panel that grows upward from the screen bottom, then goes to the
 * title room. Create tweens image_yscale from 0 to the screen bottom's value over 0.5 s, and Draw
 * uses it as the panel's height in pixels, not as a scale. Step adds the global dt to mElapsed and
 * calls room_goto once the sum passes 1, so the room changes about half a second after the panel
 * stops growing.
 */
#include "game/screens/IntroTransition.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Viewport.h"
#include "game/tween/TweenScripts.h"

GAME_BUILTIN(draw_rectangle)
GAME_BUILTIN(draw_set_colour)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(room_goto)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(image_yscale)

namespace {

constexpr double kRiseSeconds = 0.5;
constexpr double kLeaveAfter = 1;
constexpr double kBlack = 0;
constexpr double kWhite = 16777215;

}  // namespace

void kwl_Object_o_IntroTransition_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mElapsed, 0);
    // Zero before the tween so the first Draw shows no panel.
    game::Set(self, bv::image_yscale, 0);
    game::Run(kwl_Script_TweenFire, self, other,
              {game::Get(self, bv::id), scr::image_yscale__, scr::EaseOutQuad, 0, 1, 0, kRiseSeconds, 0,
               game::Run(kwl_Script_get_screen_bottom, self, other)});
}

void kwl_Object_o_IntroTransition_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt).Real();
    game::Set(self, gv::mElapsed, elapsed);
    // The test runs every step after 1 s; room_goto is called again each step until the room
    // changes.
    if (elapsed > kLeaveAfter)
        game::Call(bi::room_goto, self, other, {rm::title});
}

void kwl_Object_o_IntroTransition_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The rectangle runs from the bottom up by image_yscale; e.g. with bottom 240 the finished
    // panel reaches 240 - 240 = 0.
    const double bottom = game::Run(kwl_Script_get_screen_bottom, self, other).Real();
    game::Call(bi::draw_set_colour, self, other, {kBlack});
    game::Call(bi::draw_rectangle, self, other,
               {game::Run(kwl_Script_get_screen_left, self, other), bottom,
                game::Run(kwl_Script_get_screen_right, self, other),
                bottom - game::Get(self, bv::image_yscale).Real(), false});
    // Puts the draw colour back to white so later drawing is not left black.
    game::Call(bi::draw_set_colour, self, other, {kWhite});
}

void kwl_Object_o_IntroTransition_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
