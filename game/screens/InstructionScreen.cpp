/*
 * Runs the get-ready screen between a tutorial and play. The caption starts growing after 0.5 s.
 * Step counts game time in mElapsed and goes to the game room after 4 s. Draw draws the picture,
 * then the localised get_ready caption in two greys. Caption timing, flicker and placement come
 * from the shared screens helpers also used by the hall of fame.
 */
#include "game/screens/InstructionScreen.h"

#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/Text.h"
#include "game/screens/ScreenCaptions.h"

GAME_BUILTIN(draw_self)
GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN(room_goto)
GAME_BUILTIN_VARIABLE(image_xscale)

namespace {

constexpr double kGrowDelay = 0.5;
constexpr double kShowSeconds = 4;

double Grey(CInstance* self, CInstance* other, double level)
{
    return game::Call(bi::make_colour_rgb, self, other, {level, level, level}).Real();
}

}  // namespace

void kwl_Object_o_InstructionLogic_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    screens::StartCaption(self, other, scr::EaseOutBack, kGrowDelay);
}

void kwl_Object_o_InstructionLogic_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    screens::FollowScale(self);
    const double elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt).Real();
    game::Set(self, gv::mElapsed, elapsed);
    // The comparison is strict, so the room changes on the first step past 4 s.
    if (elapsed > kShowSeconds)
        game::Call(bi::room_goto, self, other, {rm::game});
    screens::Flicker(self);
}

void kwl_Object_o_InstructionLogic_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The picture is drawn before the caption so the text lies on top.
    game::Call(bi::draw_self, self, other);
    const std::string locale = game::Run(kwl_Script_get_locale, self, other).Text();
    game::Run(kwl_Script_set_font, self, other, {locale.c_str(), fnt::fnt_small});
    game::Call(bi::draw_set_halign, self, other, {1});
    const bool dim = screens::Dimmed(self);
    // The text is always 50 levels lighter than its shadow: shadow 100 and text 150 when dim, 150
    // and 200 when bright.
    const double shadow = Grey(self, other, dim ? 100 : 150), text = Grey(self, other, dim ? 150 : 200);
    // The caption is looked up again on every draw, not cached in Create.
    const game::Value caption = game::Run(kwl_Script_get_text, self, other, {"get_ready"});
    screens::DrawCaption(self, other, caption.Text(),
                         screens::GetReadyPlacement(locale, game::Get(self, bv::image_xscale).Real()), shadow, text);
}

void kwl_Object_o_InstructionLogic_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
