/*
 * Draws captioned buttons: the sprite first, then the caption centred over it in the current
 * locale's font. The base button and the privacy and terms buttons differ only in the CaptionStyle
 * they pass to DrawCaption. Create on the base gives it idle and pressed sprites and a placeholder
 * caption.
 */
#include "game/ui/TextButton.h"

#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/Text.h"

GAME_BUILTIN(draw_self)
GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(draw_text_color)
GAME_BUILTIN(draw_text_transformed_color)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(sprite_width)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr int kCentre = 1;
constexpr int kEnglishFont = 1;
constexpr double kPressedLift = 4;

// How one kind of captioned button places its caption.
struct CaptionStyle {
    bool latinOffset;     // 5 instead of 3 for the Latin-based locales
    int liftUnless;       // the sprite that does not add the 4 pixels
    double russianScale;
    bool otherScaled;     // other locales drawn at 0.7 rather than full size
};

// The base style puts the caption 5 px down in Latin locales, adds no extra 4 px on its pressed
// sprite, draws Russian at 0.7 and other locales at full size. The agreement style always starts
// at 3 px, adds no extra 4 px on spr_096, draws Russian at 0.55 and other locales at 0.7.
constexpr CaptionStyle kBaseStyle{true, spr::spr_085, 0.7, false};
constexpr CaptionStyle kAgreementStyle{false, spr::spr_096, 0.55, true};
constexpr double kSmallScale = 0.7;

bool IsEastAsian(const std::string& locale)
{
    return locale == "cn" || locale == "tw" || locale == "jp" || locale == "kr";
}

void DrawCaption(CInstance* self, CInstance* other, const CaptionStyle& style)
{
    // A disabled button draws its sprite at half alpha, but the caption below always draws at
    // alpha 1.
    game::Set(self, bv::image_alpha, game::Get(self, gv::mDisabled).Bool() ? 0.5 : 1);
    game::Call(bi::draw_self, self, other);
    game::Call(bi::draw_set_halign, self, other, {kCentre});
    const game::Value localeValue = game::Run(kwl_Script_get_locale, self, other);
    game::Run(kwl_Script_set_font, self, other, {localeValue, kEnglishFont});
    double offset = 3;
    if (style.latinOffset && game::Run(kwl_Script_is_latin_based, self, other).Bool())
        offset = 5;
    // Traced for the base button in a Latin locale: idle spr_084 gives 5 + 4 = 9 px and pressed
    // spr_085 gives 5 px, so the caption sits 4 px higher while pressed.
    if (!game::Equal(game::Get(self, bv::sprite_index), style.liftUnless))
        offset += kPressedLift;

    const game::Value colour = game::Call(bi::make_colour_rgb, self, other, {187, 63, 8});
    // The middle of the sprite's width, which pairs with the centre alignment set above; x 100 and
    // width 200 put it at 200.
    const double textX = game::Get(self, bv::x).Real() + game::Get(self, bv::sprite_width).Real() / 2;
    const double top = game::Get(self, bv::y).Real() + offset;
    const game::Value text = game::Get(self, gv::mText);
    const std::string locale = localeValue.Text();
    auto scaled = [&](double textY, double scale) {
        game::Call(bi::draw_text_transformed_color, self, other,
                   {textX, textY, text, scale, scale, 0, colour, colour, colour, colour, 1});
    };
    // Russian drops 2 px and uses the style's own scale, and the East Asian locales rise 2 px at
    // 0.7. Other locales follow the style's choice between 0.7 and plain unscaled text.
    if (locale == "ru")
        scaled(top + 2, style.russianScale);
    else if (IsEastAsian(locale))
        scaled(top - 2, kSmallScale);
    else if (style.otherScaled)
        scaled(top, kSmallScale);
    else
        game::Call(bi::draw_text_color, self, other, {textX, top, text, colour, colour, colour, colour, 1});
}

}  // namespace

void kwl_Object_o_BaseTextButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mIdleSprite, spr::spr_084);
    game::Set(self, gv::mDownSprite, spr::spr_085);
    // Placeholder caption until whoever creates the button sets mText.
    game::Set(self, gv::mText, "DEFAULT");
}

void kwl_Object_o_BaseTextButton_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    DrawCaption(self, other, kBaseStyle);
}

void kwl_Object_o_BaseTextButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_PrivacyButton_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    DrawCaption(self, other, kAgreementStyle);
}

void kwl_Object_o_TermsButton_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    DrawCaption(self, other, kAgreementStyle);
}
