/*
 * A base object and three children make up the ending's closing lines. The base Create leaves the
 * line empty and alpha at zero. Each child's Create runs the inherited Create first, then fetches
 * its text and plays the chime at its own pitch. The base Step is a three-state machine that
 * raises alpha by dt, counts mElapsed, then lowers alpha and destroys the instance. The base Draw
 * takes its layout from LayoutFor with the current locale.
 */
#include "game/screens/EndingText.h"

#include <string_view>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/Text.h"

GAME_BUILTIN(draw_set_alpha)
GAME_BUILTIN(draw_set_colour)
GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(draw_text_ext_transformed)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr int kFadingIn = 0;
constexpr int kHolding = 1;
constexpr int kFadingOut = 2;
constexpr double kHoldSeconds = 6;
constexpr int kCentre = 1;
constexpr int kChime = 27;
constexpr int kChimePriority = 50;
constexpr double kWhite = 16777215;

double Var(CInstance* self, const CodeVariableRef& variable) { return game::Get(self, variable).Real(); }

// event_inherited must come first because the parent's Create sets mLine to an empty string;
// running it after the lookup would wipe the text just set.
void StartLine(CInstance* self, CInstance* other, const char* key, double pitch)
{
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mLine, game::Run(kwl_Script_get_text, self, other, {key}));
    game::CallScript(scr::play_audio, self, other, {kChime, kChimePriority, false, pitch});
}

}  // namespace

// Locale codes are compared exactly, and any code not listed gets the last layout, at scale 1 with
// a 1-pixel lift. Width is given before scaling, so ru's 180 / 0.6 = 300 at scale 0.6 wraps at 180
// drawn pixels, as en's 360 at 0.5 does and as the fallback does.
ending_text::Layout ending_text::LayoutFor(const char* locale)
{
    const std::string_view code = locale;
    if (code == "en")
        return {24, 360, 0.5, 2};
    if (code == "ru")
        return {16, 180 / 0.6, 0.6, 1};
    if (code == "cn" || code == "tw" || code == "jp" || code == "kr")
        return {24, 360, 0.7, 1};
    return {10, 180, 1, 1};
}

void kwl_Object_o_EndingText_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mLine, "");
    game::Set(self, bv::image_alpha, 0);
    game::Set(self, gv::mState, kFadingIn);
    game::Set(self, gv::mElapsed, 0);
}

void kwl_Object_o_EndingText_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double dt = game::Global(gv::dt).Real();
    // Each state moves on only once its threshold is crossed. At 1 alpha per second of game time
    // the fade-in takes about one second (60 steps of dt 1/60), and the hold counts mElapsed from
    // 0 to 6. mElapsed grows only in kHolding.
    switch (game::Get(self, gv::mState).Int()) {
    case kFadingIn:
        game::Set(self, bv::image_alpha, Var(self, bv::image_alpha) + dt);
        if (Var(self, bv::image_alpha) >= 1)
            game::Set(self, gv::mState, kHolding);
        break;
    case kHolding:
        game::Set(self, gv::mElapsed, Var(self, gv::mElapsed) + dt);
        if (Var(self, gv::mElapsed) >= kHoldSeconds)
            game::Set(self, gv::mState, kFadingOut);
        break;
    case kFadingOut:
        game::Set(self, bv::image_alpha, Var(self, bv::image_alpha) - dt);
        if (Var(self, bv::image_alpha) <= 0)
            game::Call(bi::instance_destroy, self, other);
        break;
    default:
        break;
    }
}

void kwl_Object_o_EndingText_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The shadow is drawn first at y and the coloured text after it, raised by layout.lift, so the
    // text sits on top. In en, for example, the shadow shows 2 pixels below it.
    const game::Value shadow = game::Call(bi::make_colour_rgb, self, other, {187, 63, 8});
    const game::Value colour = game::Call(bi::make_colour_rgb, self, other, {255, 236, 117});
    const game::Value locale = game::Run(kwl_Script_get_locale, self, other);
    game::Run(kwl_Script_set_font, self, other, {locale, fnt::fnt_small});
    game::Call(bi::draw_set_halign, self, other, {kCentre});
    game::Call(bi::draw_set_alpha, self, other, {game::Get(self, bv::image_alpha)});

    const ending_text::Layout layout = ending_text::LayoutFor(locale.Text());
    const game::Value cx = game::CallScript(scr::get_screencenter_x, self, other);
    const game::Value line = game::Get(self, gv::mLine);
    const double y = Var(self, bv::y);
    game::Call(bi::draw_set_colour, self, other, {shadow});
    game::Call(bi::draw_text_ext_transformed, self, other,
               {cx, y, line, layout.separation, layout.width, layout.scale, layout.scale, 0});
    game::Call(bi::draw_set_colour, self, other, {colour});
    game::Call(bi::draw_text_ext_transformed, self, other,
               {cx, y - layout.lift, line, layout.separation, layout.width, layout.scale, layout.scale, 0});
    // Alpha and colour are set back to 1 and white because this draw state carries over to
    // whatever is drawn after this instance.
    game::Call(bi::draw_set_alpha, self, other, {1});
    game::Call(bi::draw_set_colour, self, other, {kWhite});
}

void kwl_Object_o_EndingText_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_EndingText1_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    StartLine(self, other, "ending_line01", 1);
}

void kwl_Object_o_EndingText1_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

// The pitches rise from line to line: 1, 1.15 and 1.3.
void kwl_Object_o_EndingText2_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    StartLine(self, other, "ending_line02", 1.15);
}

void kwl_Object_o_EndingText2_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_EndingText3_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    StartLine(self, other, "ending_line03", 1.3);
}

void kwl_Object_o_EndingText3_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
