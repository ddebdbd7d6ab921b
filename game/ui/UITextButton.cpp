/*
 * Sets up and draws o_UITextButton, a menu element with a caption drawn over its sprite.
 * DrawCaptionedEntry runs the parent's Draw first. It then shifts `y` down by the element's two
 * offsets, draws the caption, and shifts `y` back by the same amount, so the stored position is
 * unchanged. The caption's colour and height depend on whether the element shows its selected
 * sprite, and its size and nudge depend on the locale. Create picks the idle and selected sprites
 * that DrawCaption compares against; Step and PreCreate only run the parent's events.
 */
#include "game/ui/UITextButton.h"

#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/Text.h"

GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(draw_text_color)
GAME_BUILTIN(draw_text_transformed_color)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

// Passed to draw_set_halign, so the x given to the text calls is the caption's centre.
constexpr int kAlignCentre = 1;
constexpr double kCaptionWhite = 16777215;
// The scale on both axes for locales whose caption is drawn smaller.
constexpr double kSmallCaption = 0.7;

bool EastAsianLocale(const std::string& locale)
{
    return locale == "cn" || locale == "tw" || locale == "jp" || locale == "kr";
}

// The whole downward shift of the element, e.g. an offset of 2 and an animated offset of 1.5 move
// the caption 3.5 px.
double Lowered(CInstance* self)
{
    return game::Get(self, gv::mOffset).Real() + game::Get(self, gv::mAnimatedOffset).Real();
}

void DrawCaption(CInstance* self, CInstance* other)
{
    game::Call(bi::draw_set_halign, self, other, {kAlignCentre});
    const game::Value localeValue = game::Run(kwl_Script_get_locale, self, other);
    game::Run(kwl_Script_set_font, self, other, {localeValue, fnt::fnt_menu});
    // Latin-based fonts sit 5 px above `y` and others 7 px; a selected caption rises one more
    // pixel, so -5 becomes -6.
    double dy = game::Run(kwl_Script_is_latin_based, self, other).Bool() ? -5 : -7;
    game::Value colour = kCaptionWhite;
    // Selection is read from the sprite shown, not from a flag: the caption is highlighted exactly
    // when `sprite_index` equals `mSelectedSprite`.
    if (game::Equal(game::Get(self, bv::sprite_index), game::Get(self, gv::mSelectedSprite))) {
        colour = game::Call(bi::make_colour_rgb, self, other, {247, 226, 107});
        dy -= 1;
    }
    const double left = game::Get(self, bv::x).Real();
    const double top = game::Get(self, bv::y).Real() + dy;
    const game::Value text = game::Get(self, gv::mText);
    const std::string locale = localeValue.Text();
    auto small = [&](double textY) {
        game::Call(bi::draw_text_transformed_color, self, other,
                   {left, textY, text, kSmallCaption, kSmallCaption, 0, colour, colour, colour, colour, 1});
    };
    // Russian lowers the small caption 2 px and the East Asian locales raise it 2 px; every other
    // locale draws at full size at `top`.
    if (locale == "ru")
        small(top + 2);
    else if (EastAsianLocale(locale))
        small(top - 2);
    else
        game::Call(bi::draw_text_color, self, other, {left, top, text, colour, colour, colour, colour, 1});
}

}  // namespace

namespace menu {

void DrawCaptionedEntry(CInstance* self, CInstance* other)
{
    game::Call(bi::event_inherited, self, other);
    // The caption moves with the sprite; `y` is given back after.
    const double lowered = Lowered(self);
    // `lowered` is read once, so exactly the amount added here is taken away after drawing.
    game::Set(self, bv::y, game::Get(self, bv::y).Real() + lowered);
    DrawCaption(self, other);
    game::Set(self, bv::y, game::Get(self, bv::y).Real() - lowered);
}

}  // namespace menu

void kwl_Object_o_UITextButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mIdleSprite, spr::spr_126);
    game::Set(self, gv::mSelectedSprite, spr::spr_127);
    // Starts on the idle sprite, so the caption starts out white.
    game::Set(self, bv::sprite_index, game::Get(self, gv::mIdleSprite));
    // Shown as is unless `mText` is set after creation.
    game::Set(self, gv::mText, "DEFAULT");
}

void kwl_Object_o_UITextButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_UITextButton_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    menu::DrawCaptionedEntry(self, other);
}

void kwl_Object_o_UITextButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
