/*
 * Two prompt objects share the blink, the colours and the layered text drawing here.
 * o_FlashingInstruction draws only its caption, and o_FlashingButtonInstruction adds the confirm
 * control: a key name before the caption on keyboard, or a sprite glyph beside it on a gamepad.
 * Both blink in Step by toggling `visible` every `mInterval` of the global `dt2`, and Draw returns
 * early while hidden, so the flashing is simply `visible` switching on and off. Sizes come from
 * `TextFor` on each draw, so a change of language shows at once. Each Draw restores the draw
 * colour and sets the vertical alignment back to top; the button prompt also sets the horizontal
 * alignment back to left.
 */
#include "game/ui/FlashingInstruction.h"

#include <cmath>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Viewport.h"
#include "game/foundation/ScreenShape.h"
#include "game/foundation/Text.h"

GAME_BUILTIN(draw_set_colour)
GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(draw_set_valign)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(draw_text_ext_transformed_color)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN(sprite_get_width)
GAME_BUILTIN(sprite_get_xoffset)
GAME_BUILTIN(string_width)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kBlinkSeconds = 0.5;
constexpr double kHeldWhileMovedBy = 3;
constexpr double kHandheldScale = 1.25;
constexpr double kGlyphGap = 4;
constexpr double kPromptWhite = 16777215;
constexpr int kLeft = 0, kCentre = 1, kRight = 2;
constexpr int kTop = 0, kMiddle = 1;
constexpr double kKeyboard = 0;

// How the present language's text is sized and spaced.
struct LocaleText {
    double captionScale;  // the caption-only prompt
    double buttonScale;   // the button prompt, times its own scale
    double gamepadDrop;   // extra lowering of the button prompt's caption beside a glyph
    // Line spacing handed to `draw_text_ext_transformed_color` as its `sep`, used when a caption
    // wraps.
    double separation;
};

LocaleText TextFor(CInstance* self, CInstance* other)
{
    const std::string locale = game::Run(kwl_Script_get_locale, self, other).Text();
    // The Latin check comes first, so any Latin-based locale gets these values whatever its code;
    // the rest are chosen by code, and an unlisted one draws at scale 1.
    if (game::Run(kwl_Script_is_latin_based, self, other).Bool())
        return {0.8, 1.25, 3, 16};
    if (locale == "ru")
        return {0.7, 0.7, 0, 16};
    if (locale == "cn" || locale == "tw" || locale == "jp" || locale == "kr")
        return {0.7, 0.7, 0, 20};
    return {1, 1, 0, 16};
}

void SetCommonFields(CInstance* self, CInstance* other)
{
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, gv::mInterval, kBlinkSeconds);
    // Light face and dark shadow colours, read again on every draw by `DrawLayers`.
    game::Set(self, gv::mLightColor, game::Call(bi::make_colour_rgb, self, other, {255, 236, 117}));
    game::Set(self, gv::mDarkColor, game::Call(bi::make_colour_rgb, self, other, {187, 63, 8}));
    game::Set(self, gv::mCaption, "DEFAULT");
}

// The remainder carries over, so the blink keeps its beat.
void Blink(CInstance* self)
{
    const double elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt2).Real();
    game::Set(self, gv::mElapsed, elapsed);
    const game::Value interval = game::Get(self, gv::mInterval);
    if (game::Less(elapsed, interval))
        return;
    // E.g. with an interval of 0.5, an elapsed 0.52 toggles `visible` and leaves 0.02.
    game::Set(self, gv::mElapsed, elapsed - interval.Real());
    game::Set(self, bv::visible, !game::Get(self, bv::visible).Bool());
}

double ScreenWidth(CInstance* self, CInstance* other)
{
    return game::Run(kwl_Script_get_screen_right, self, other).Real() -
           game::Run(kwl_Script_get_screen_left, self, other).Real();
}

// Shadow two and one `step` lower, then the face, all at `left`.
void DrawLayers(CInstance* self, CInstance* other, const game::Value& text, double left, double top, double step,
                double separation, double width, double scale)
{
    const game::Value dark = game::Get(self, gv::mDarkColor);
    const game::Value light = game::Get(self, gv::mLightColor);
    const double xscale = game::Get(self, bv::image_xscale).Real() * scale;
    const double yscale = game::Get(self, bv::image_yscale).Real() * scale;
    const game::Value alpha = game::Get(self, bv::image_alpha);
    const struct {
        double drop;
        const game::Value& colour;
    } layers[] = {{2 * step, dark}, {step, dark}, {0, light}};
    // Drawn in array order, so the light face at drop 0 lands over both shadows; e.g. a step of
    // 1.25 puts the shadows 2.5 and 1.25 px lower.
    for (const auto& layer : layers)
        game::Call(bi::draw_text_ext_transformed_color, self, other,
                   {left, top + layer.drop, text, separation, width, xscale, yscale, 0, layer.colour, layer.colour,
                    layer.colour, layer.colour, alpha});
}

bool GamepadMode(CInstance* self, CInstance* other)
{
    if (!game::Call(bi::instance_exists, self, other, {obj::o_InputSystem}).Bool())
        return false;
    // Any `mType` other than 0 counts as a gamepad; with no input system the keyboard form is
    // drawn.
    return !game::Equal(game::GetOf(obj::o_InputSystem, gv::mType), kKeyboard);
}

void DrawBesideGlyph(CInstance* self, CInstance* other, const LocaleText& text, double scale, double t, double width)
{
    game::Call(bi::draw_set_valign, self, other, {kMiddle});
    game::Call(bi::draw_set_halign, self, other, {kLeft});
    const game::Value glyph = game::Get(self, gv::mButtonSprite);
    // Only the part of the sprite to the right of its origin counts, multiplied by the button
    // scale rather than by `t`.
    const double glyphWidth = (game::Call(bi::sprite_get_width, self, other, {glyph}).Real() -
                               game::Call(bi::sprite_get_xoffset, self, other, {glyph}).Real()) *
                              scale;
    const game::Value caption = game::Get(self, gv::mCaption);
    const double captionWidth = game::Call(bi::string_width, self, other, {caption}).Real() * t;
    const std::string alignment = game::Get(self, gv::mAlignment).Text();
    double d = 0;
    // The offset places the caption's left edge: e.g. a glyph 16 wide with origin 8 at scale 1
    // gives glyphWidth 8, and a centred 40 px caption gives d = 8 - 20 = -12. An unknown alignment
    // leaves d at 0, so the caption starts at x.
    if (alignment == "center")
        d = glyphWidth - captionWidth / 2;
    else if (alignment == "left")
        d = 2 * glyphWidth;
    else if (alignment == "right")
        d = -captionWidth;
    const double left = game::Get(self, bv::x).Real() + d;
    const double top = game::Get(self, bv::y).Real() + game::Get(self, gv::mMovementOffsetY).Real();
    // The caption is lowered by `gamepadDrop` times `t`; e.g. 3 * 1.25 = 3.75 px for Latin text at
    // scale 1.
    DrawLayers(self, other, caption, left, top + text.gamepadDrop * t, t, text.separation, width / t, t);
    game::Call(bi::draw_sprite_ext, self, other,
               {glyph, 0, left - (glyphWidth + kGlyphGap * scale), top, scale, scale, 0, kPromptWhite,
                game::Get(self, bv::image_alpha)});
}

void DrawAfterKey(CInstance* self, CInstance* other, const LocaleText& text, double t, double width)
{
    game::Call(bi::draw_set_valign, self, other, {kMiddle});
    const std::string alignment = game::Get(self, gv::mAlignment).Text();
    // An alignment other than these three leaves the horizontal alignment as the previous draw set
    // it.
    if (alignment == "center")
        game::Call(bi::draw_set_halign, self, other, {kCentre});
    else if (alignment == "left")
        game::Call(bi::draw_set_halign, self, other, {kLeft});
    else if (alignment == "right")
        game::Call(bi::draw_set_halign, self, other, {kRight});
    // The key name and the caption form one string, so they wrap and align as one line.
    const std::string line =
        std::string(game::Get(self, gv::mKeyName).Text()) + " " + game::Get(self, gv::mCaption).Text();
    const double top = game::Get(self, bv::y).Real() + game::Get(self, gv::mMovementOffsetY).Real();
    DrawLayers(self, other, line.c_str(), game::Get(self, bv::x).Real(), top, t, text.separation, width / t, t);
}

}  // namespace

void kwl_Object_o_FlashingInstruction_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    SetCommonFields(self, other);
    game::Set(self, gv::mOffsetX, 0);
    game::Set(self, gv::mOffsetY, 0);
}

void kwl_Object_o_FlashingInstruction_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    Blink(self);
}

void kwl_Object_o_FlashingInstruction_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!game::Get(self, bv::visible).Bool())
        return;
    game::Call(bi::draw_set_valign, self, other, {kMiddle});
    game::Call(bi::draw_set_halign, self, other, {kCentre});
    game::Run(kwl_Script_set_font, self, other, {game::Run(kwl_Script_get_locale, self, other), fnt::fnt_menu});
    const LocaleText text = TextFor(self, other);
    // The caption-only prompt ignores `buttonScale` and `gamepadDrop` and steps its shadow by a
    // fixed 1 px.
    const double s = text.captionScale;
    DrawLayers(self, other, game::Get(self, gv::mCaption),
               game::Get(self, bv::x).Real() + game::Get(self, gv::mOffsetX).Real(),
               game::Get(self, bv::y).Real() + game::Get(self, gv::mOffsetY).Real(), 1, text.separation,
               ScreenWidth(self, other) / s, s);
    game::Call(bi::draw_set_colour, self, other, {kPromptWhite});
    game::Call(bi::draw_set_valign, self, other, {kTop});
}

void kwl_Object_o_FlashingInstruction_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

// Without an input system the prompt names the confirm key and glyph the
// input system would give it.
void kwl_Object_o_FlashingButtonInstruction_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    SetCommonFields(self, other);
    game::Set(self, gv::mScale, 1);
    game::Set(self, gv::mMovementOffsetY, 0);
    game::Set(self, gv::mAlignment, "center");
    if (game::Call(bi::instance_exists, self, other, {obj::o_InputSystem}).Bool()) {
        // The sprite and key name are copied once at creation, so a later change in the input
        // system's confirm control does not reach an existing prompt.
        game::Set(self, gv::mButtonSprite, game::GetOf(obj::o_InputSystem, gv::mConfirmationBtnSprite));
        game::Set(self, gv::mKeyName, game::GetOf(obj::o_InputSystem, gv::mConfirmationKey));
    } else {
        game::Set(self, gv::mButtonSprite, spr::spr_358);
        game::Set(self, gv::mKeyName, "[ENTER]");
    }
}

void kwl_Object_o_FlashingButtonInstruction_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    Blink(self);
    // While the prompt is moved 3 px or more either way, it is held lit and its blink restarts
    // from zero, overriding the toggle `Blink` just made.
    if (!game::Less(std::fabs(game::Get(self, gv::mMovementOffsetY).Real()), kHeldWhileMovedBy)) {
        game::Set(self, gv::mElapsed, 0);
        game::Set(self, bv::visible, true);
    }
}

void kwl_Object_o_FlashingButtonInstruction_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!game::Get(self, bv::visible).Bool())
        return;
    game::Run(kwl_Script_set_font, self, other, {game::Run(kwl_Script_get_locale, self, other), fnt::fnt_menu});
    double scale = game::Get(self, gv::mScale).Real();
    if (game::Run(kwl_Script_is_handheld_mode, self, other).Bool())
        scale *= kHandheldScale;
    const LocaleText text = TextFor(self, other);
    const double t = text.buttonScale * scale;
    const double width = ScreenWidth(self, other);
    if (GamepadMode(self, other))
        DrawBesideGlyph(self, other, text, scale, t, width);
    else
        DrawAfterKey(self, other, text, t, width);
    game::Call(bi::draw_set_colour, self, other, {kPromptWhite});
    game::Call(bi::draw_set_valign, self, other, {kTop});
    game::Call(bi::draw_set_halign, self, other, {kLeft});
}

void kwl_Object_o_FlashingButtonInstruction_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
