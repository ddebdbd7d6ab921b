/*
 * Draws the consent screen's words: a heading, the agreement body, and the "i_agree" label with
 * its band. Each draw first fetches the locale and sets the font and horizontal alignment. It then
 * asks get_text for a key and draws the result on the view's centre x; the label is the exception,
 * left-aligned 16 to the left of centre. Per-locale scale, position, wrap width and line spacing
 * come from the two layout functions, which take the locale code and its is_latin_based answer.
 * The label's Step keeps its alpha in mAlpha, and its GUI-layer draw reads that value.
 */
#include "game/screens/ConsentTexts.h"

#include <cmath>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Viewport.h"
#include "game/foundation/Text.h"

GAME_BUILTIN(draw_rectangle_color)
GAME_BUILTIN(draw_set_alpha)
GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(draw_text_ext_transformed_color)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN(string_replace_all)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kFront = -3;
constexpr double kTextGrey = 200;
constexpr double kHeadingWidth = 135;
// The font's own line height: a heading that wraps keeps its lines apart.
constexpr double kFontSpacing = -1;
constexpr double kBandHeight = 40;
constexpr double kBandAlpha = 0.5;
constexpr double kLabelLeft = 16;
constexpr double kPulseSpeed = 4;

std::string Locale(CInstance* self, CInstance* other)
{
    return game::Run(kwl_Script_get_locale, self, other).Text();
}

bool Latin(CInstance* self, CInstance* other) { return game::Run(kwl_Script_is_latin_based, self, other).Bool(); }

void UseFont(CInstance* self, CInstance* other, const std::string& locale, int align)
{
    game::Call(bi::draw_set_halign, self, other, {align});
    game::Run(kwl_Script_set_font, self, other, {locale.c_str(), fnt::fnt_menu});
}

// Turns each literal backslash-n pair in the text into a real line break, so a text can carry its
// own breaks.
game::Value Lines(CInstance* self, CInstance* other, const game::Value& text)
{
    return game::Call(bi::string_replace_all, self, other, {text, "\\n", "\n"});
}

double Rgb(CInstance* self, CInstance* other, double r, double g, double b)
{
    return game::Call(bi::make_colour_rgb, self, other, {r, g, b}).Real();
}

// Uses one colour on all four corners, no rotation and the same scale on both axes; the wrap width
// and line separation come from the layout.
void DrawText(CInstance* self, CInstance* other, double x, double y, const game::Value& text,
              const screens::TextLayout& at, double colour, const game::Value& alpha)
{
    game::Call(bi::draw_text_ext_transformed_color, self, other,
               {x, y, text, at.separation, at.width, at.scale, at.scale, 0, colour, colour, colour, colour, alpha});
}

}  // namespace

namespace screens {

// Ru and jp shrink to 0.4 and kr to 0.45; latin locales sit at y 40, kr and jp at 47, and all
// others at 50. The wrap width is 153 divided by the scale, so kr passes 153 / 0.45 = 340 with
// separation 18. Cn, tw and jp get a width of 9000 and break only where the text has its own line
// breaks.
TextLayout AgreementTextLayout(const std::string& locale, bool latin)
{
    double scale = 0.5;
    if (locale == "ru" || locale == "jp")
        scale = 0.4;
    else if (locale == "kr")
        scale = 0.45;
    double y = 50;
    if (latin)
        y = 40;
    else if (locale == "kr" || locale == "jp")
        y = 47;
    const bool unwrapped = locale == "cn" || locale == "tw" || locale == "jp";
    return {scale, y, unwrapped ? 9000 : 153 / scale, locale == "kr" ? 18.0 : 14.0};
}

// Latin locales draw at 0.6, jp at 0.4 and all others at 0.5. The lift is 12, or 8 for de, tr, ru,
// kr and it, or 4 for jp. With latin true, de gets scale 0.6, width 90 / 0.6 = 150, lift 8 and
// separation 14.
TextLayout AgreeLabelLayout(const std::string& locale, bool latin)
{
    double scale = 0.5;
    if (latin)
        scale = 0.6;
    else if (locale == "jp")
        scale = 0.4;
    double lift = 12;
    if (locale == "de" || locale == "tr" || locale == "ru" || locale == "kr" || locale == "it")
        lift = 8;
    else if (locale == "jp")
        lift = 4;
    return {scale, lift, 90 / scale, locale == "kr" ? 20.0 : 14.0};
}

}  // namespace screens

void kwl_Object_o_AgreementTitle_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::CallScript(scr::camera_flash, self, other, {1, 0.5, 0});
}

void kwl_Object_o_AgreementTitle_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const std::string locale = Locale(self, other);
    UseFont(self, other, locale, 1);
    const game::Value text = game::Run(kwl_Script_get_text, self, other, {"agreement"});
    const double x = game::Run(kwl_Script_get_screencenter_x, self, other).Real();
    const game::Value alpha = game::Get(self, bv::image_alpha);
    const screens::TextLayout at{1, 0, kHeadingWidth, kFontSpacing};
    // The shadow colour is drawn twice, two and one pixels below, and the bright colour last at y
    // 20, so it lands on top with a two-pixel shadow beneath.
    const double shadow = Rgb(self, other, 187, 63, 8);
    DrawText(self, other, x, 22, text, at, shadow, alpha);
    DrawText(self, other, x, 21, text, at, shadow, alpha);
    DrawText(self, other, x, 20, text, at, Rgb(self, other, 255, 236, 117), alpha);
}

void kwl_Object_o_AgreementTitle_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_AgreementText_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, bv::depth, kFront);
}

// Draws nothing, so the text shows only from Draw_64 on the GUI layer.
void kwl_Object_o_AgreementText_Draw_0(CInstance*, CInstance*)
{
    GAME_ROUTINE();
}

void kwl_Object_o_AgreementText_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const std::string locale = Locale(self, other);
    UseFont(self, other, locale, 1);
    const screens::TextLayout at = screens::AgreementTextLayout(locale, Latin(self, other));
    const game::Value text = Lines(self, other, game::Run(kwl_Script_get_text, self, other, {"agreement_text"}));
    DrawText(self, other, game::Run(kwl_Script_get_screencenter_x, self, other).Real(), at.y, text, at,
             Rgb(self, other, kTextGrey, kTextGrey, kTextGrey), game::Get(self, bv::image_alpha));
}

void kwl_Object_o_AgreementText_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_CheckBoxDescription_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, bv::depth, kFront);
    game::Set(self, gv::mAlpha, 1);
    game::Set(self, gv::mElapsed, 0);
}

void kwl_Object_o_CheckBoxDescription_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // mElapsed grows by four per unit of dt. Since sine stays in -1..1, the alpha 0.5 + (sin *
    // 0.25 + 0.25) swings between 0.5 and 1, so the label never fades below half.
    const double elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt).Real() * kPulseSpeed;
    game::Set(self, gv::mElapsed, elapsed);
    game::Set(self, gv::mAlpha, 0.5 + (std::sin(elapsed) * 0.25 + 0.25));
}

void kwl_Object_o_CheckBoxDescription_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The band reaches the view's right edge wherever the view stands.
    const double top = game::Get(self, bv::y).Real();
    // The band is black at half alpha; alpha is set back to 1 afterwards, or every later draw
    // would be half-transparent too.
    game::Call(bi::draw_set_alpha, self, other, {kBandAlpha});
    game::Call(bi::draw_rectangle_color, self, other,
               {game::Run(kwl_Script_get_screen_left, self, other), top,
                game::Run(kwl_Script_get_screen_right, self, other), top + kBandHeight, 0, 0, 0, 0, false});
    game::Call(bi::draw_set_alpha, self, other, {1});
}

void kwl_Object_o_CheckBoxDescription_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const std::string locale = Locale(self, other);
    UseFont(self, other, locale, 0);
    const screens::TextLayout at = screens::AgreeLabelLayout(locale, Latin(self, other));
    game::Value text = game::Run(kwl_Script_get_text, self, other, {"i_agree"});
    // Only the jp label has its breaks turned into line breaks; other locales draw the text
    // exactly as get_text returns it.
    if (locale == "jp")
        text = Lines(self, other, text);
    // The label starts 16 left of the view's centre and sits the layout's lift below the band's
    // top.
    const double x = game::Run(kwl_Script_get_screencenter_x, self, other).Real() - kLabelLeft;
    DrawText(self, other, x, game::Get(self, bv::y).Real() + at.y, text, at,
             Rgb(self, other, kTextGrey, kTextGrey, kTextGrey), game::Get(self, gv::mAlpha));
}

void kwl_Object_o_CheckBoxDescription_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
