/*
 * o_UnlockButton runs the base button's step only while it is active, the options panel is closed,
 * and Offered finds an affordable locked character at the carousel's centre. The draw event checks
 * the same conditions except the panel, so the button is not drawn while nothing can be bought.
 * The step advances mElapsed to pulse mShineAlpha, and the draw adds that shine as a second
 * additive pass before the localised caption. A trigger clears mActive, so one press creates one
 * o_UnlockAnimation.
 */
#include "game/player/UnlockButton.h"

#include <cmath>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/Text.h"

GAME_BUILTIN(draw_self)
GAME_BUILTIN(draw_set_colour)
GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(draw_text_transformed)
GAME_BUILTIN(ds_map_find_value)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(gpu_set_blendmode)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(sprite_width)
GAME_BUILTIN_VARIABLE(image_blend)

namespace {

// kShineTop is half of full brightness (127.5). A press flashes the camera at 0.75 for 0.5, and
// the caption drops 9 pixels, or 18 while pressed.
constexpr double kWhite = 0xFFFFFF;
constexpr double kShineRate = 10;
constexpr double kShineTop = 255 * 0.5;
constexpr double kFlashAlpha = 0.75;
constexpr double kFlashSeconds = 0.5;
constexpr double kCaptionDrop = 9;
constexpr double kPressedCaptionDrop = 18;


// A flag the base button's events keep; unset until its create event has
// given it a value.
bool Flag(CInstance* self, const CodeVariableRef& variable)
{
    const game::Value value = game::Get(self, variable);
    return !value.IsUndefined() && value.Bool();
}

// Whether the carousel shows a character still locked that the coins held
// pay for: the only one the button may start an unlock for.
bool Offered(CInstance* self, CInstance* other)
{
    // No carousel, an unlocked sprite, or a name missing from the price map each give false.
    if (!game::Exists(self, other, obj::o_CharacterDisplay))
        return false;
    const int32_t index = game::GetOf(obj::o_CharacterDisplay, gv::mCharIndex).Int();
    const int32_t sprite = game::GetOf(obj::o_CharacterDisplay, gv::mSprites, index).Int();
    if (!game::GetOf(sprite, gv::mLocked).Bool())
        return false;
    const game::Value name = game::GetOf(obj::o_CharacterData, gv::characters, index);
    const game::Value price =
        game::Call(bi::ds_map_find_value, self, other, {game::GetOf(obj::o_CharacterData, gv::prices), name});
    // Coins equal to the price are enough: with 500 coins a price of 500 is offered, and with 300
    // coins it is not.
    return !price.IsUndefined() && !game::Less(game::GetOf(obj::o_SaveData, gv::coins), price);
}

// The text scale, and the vertical offsets from the caption's top for its shadow pass and its face
// pass.
struct CaptionLayout {
    double scale;
    double shadowDrop;
    double faceDrop;
};

CaptionLayout Layout(const std::string& locale)
{
    if (locale == "en")
        return {0.7, 2, 0};
    if (locale == "ru")
        return {1.0, 3, 2};
    // These four locales get a larger scale and negative drops that raise both passes; any other
    // locale unlisted falls back to scale 1.2 with small drops.
    if (locale == "cn" || locale == "tw" || locale == "jp" || locale == "kr")
        return {1.2, -4, -5};
    return {1.2, 1, 0};
}

void DrawCaption(CInstance* self, CInstance* other)
{
    // Horizontal alignment 1 centres the text on middle, which is x + sprite_width / 2: at x 100
    // with width 80, that is 140.
    game::Call(bi::draw_set_halign, self, other, {1});
    const std::string locale = game::Run(kwl_Script_get_locale, self, other).Text();
    game::Run(kwl_Script_set_font, self, other, {locale.c_str(), 0});
    const game::Value text = game::Run(kwl_Script_get_text, self, other, {"unlock"});
    const bool pressed = Flag(self, gv::mIsPressed);
    const double top = game::Get(self, bv::y).Real() + (pressed ? kPressedCaptionDrop : kCaptionDrop);
    const double middle = game::Get(self, bv::x).Real() + game::Get(self, bv::sprite_width).Real() / 2;
    const CaptionLayout layout = Layout(locale);
    // Each pass sets its colour and draws the same text at the same scale, moved down by its drop.
    const auto pass = [&](double r, double g, double b, double drop) {
        game::Call(bi::draw_set_colour, self, other, {game::Call(bi::make_colour_rgb, self, other, {r, g, b})});
        game::Call(bi::draw_text_transformed, self, other,
                   {middle, top + drop, text, layout.scale, layout.scale, 0});
    };
    // The dark shadow is drawn first so the face covers it; a pressed button gets a lighter face.
    pass(20, 20, 70, layout.shadowDrop);
    if (pressed)
        pass(100, 100, 155, layout.faceDrop);
    else
        pass(40, 40, 90, layout.faceDrop);
    // The colour is set back to white so that later drawing is not tinted.
    game::Call(bi::draw_set_colour, self, other, {kWhite});
}

}  // namespace

void kwl_Object_o_UnlockButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mIdleSprite, spr::spr_078);
    game::Set(self, gv::mDownSprite, spr::spr_079);
    game::Set(self, gv::mAudioType, snd::snd_32);
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, gv::mShineAlpha, 0);
    game::Set(self, gv::mActive, true);
}

void kwl_Object_o_UnlockButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Skipping the inherited step when nothing is offered keeps presses from registering on a
    // button that is not drawn.
    if (!game::Get(self, gv::mActive).Bool() || game::Exists(self, other, obj::o_OptionPanel) || !Offered(self, other))
        return;
    game::Call(bi::event_inherited, self, other);
    const double elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt).Real() * kShineRate;
    game::Set(self, gv::mElapsed, elapsed);
    // The shine runs between 0 and 127.5 and peaks when elapsed is π/2. At kShineRate 10, a full
    // pulse takes about 0.63 of accumulated dt.
    game::Set(self, gv::mShineAlpha, (std::sin(elapsed) * 0.5 + 0.5) * kShineTop);
    if (!Flag(self, gv::mIsTriggered))
        return;
    // Clearing the trigger and mActive together stops both the step and the draw; nothing here
    // sets mActive back after create.
    game::Set(self, gv::mIsTriggered, false);
    game::Set(self, gv::mActive, false);
    game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_UnlockAnimation});
    game::CallScript(scr::camera_flash, self, other, {kFlashAlpha, kFlashSeconds});
}

void kwl_Object_o_UnlockButton_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!game::Get(self, gv::mActive).Bool() || !Offered(self, other))
        return;
    game::Call(bi::draw_self, self, other);
    // Mode 1 is additive, so the second draw brightens the first by the shine grey.
    game::Call(bi::gpu_set_blendmode, self, other, {1});
    // Truncating gives a whole grey level: a shine of 127.5 draws as (127, 127, 127) added over
    // the normal draw.
    const double shine = std::trunc(game::Get(self, gv::mShineAlpha).Real());
    game::Set(self, bv::image_blend, game::Call(bi::make_colour_rgb, self, other, {shine, shine, shine}));
    game::Call(bi::draw_self, self, other);
    // The blend and the blend mode are restored before the caption is drawn.
    game::Set(self, bv::image_blend, kWhite);
    game::Call(bi::gpu_set_blendmode, self, other, {0});
    DrawCaption(self, other);
}

void kwl_Object_o_UnlockButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
