/*
 * Builds and runs the options sheet. The create event sizes it to the view, puts it far in front
 * at depth -20000, starts a 0.35 s ease-out tween of y from minus its height to its placed y, and
 * creates five buttons whose ids and layout fractions it stores on the panel. Each step sets the
 * buttons' y from the panel's current y and those fractions, so they ride the slide, while their x
 * stays where they were created. The destroy event removes the buttons through the stored ids.
 */
#include "game/screens/OptionPanel.h"

#include <string_view>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/Text.h"
#include "game/tween/TweenScripts.h"

GAME_BUILTIN(draw_rectangle_color)
GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(draw_text_ext_color)
GAME_BUILTIN(draw_text_ext_transformed_color)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(sprite_get_width)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kDepth = -20000;
constexpr double kSlideSeconds = 0.35;
constexpr int kPlayOnce = 0;
constexpr int kSeconds = 1;
constexpr double kSwitchesAt = 0.3;
constexpr double kColumnAt = 0.5;
constexpr double kButtonDist = 38;
constexpr double kSwitchApart = 30;
constexpr double kSwitchHalf = 16;
constexpr double kCreditAt = 0.12;
constexpr int kCreditSeparation = 24;
constexpr double kSmallScale = 0.7;
constexpr double kBlack = 0;
constexpr double kWhite = 16777215;
constexpr int kCentre = 1;

double Var(CInstance* self, const CodeVariableRef& variable) { return game::Get(self, variable).Real(); }

double Script(int32_t script, CInstance* self, CInstance* other) { return game::CallScript(script, self, other).Real(); }

void MakeButton(CInstance* self, CInstance* other, const CodeVariableRef& slot, int32_t object, double bx, double by)
{
    const int32_t button = game::Run(kwl_Script_instance_create, self, other, {bx, by, object}).Int();
    game::SetOf(button, bv::depth, Var(self, bv::depth) - 1);
    game::Set(self, slot, button);
}

void MoveButton(CInstance* self, const CodeVariableRef& slot, double by)
{
    game::SetOf(game::Get(self, slot).Int(), bv::y, by);
}

// Locales whose credit text Draw scales to 0.7.
bool SmallScript(std::string_view locale)
{
    return locale == "ru" || locale == "cn" || locale == "tw" || locale == "jp" || locale == "kr";
}

}  // namespace

void kwl_Object_o_OptionPanel_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mWidth, Script(scr::get_screen_right, self, other) - Script(scr::get_screen_left, self, other));
    game::Set(self, gv::mHeight, Script(scr::get_screen_bottom, self, other) - Script(scr::get_screen_top, self, other));
    game::Set(self, bv::depth, kDepth);
    const double height = Var(self, gv::mHeight);
    // The tween's end value is read before the next line moves the panel to -height, so the panel
    // slides from above the view down to where it was created.
    game::Run(kwl_Script_TweenFire, self, other,
              {game::Get(self, bv::id), scr::y__, scr::EaseOutCubic, kPlayOnce, kSeconds, 0, kSlideSeconds, -height,
               game::Get(self, bv::y)});
    game::Set(self, bv::y, -height);

    const double middle = Var(self, bv::x) + Var(self, gv::mWidth) / 2;
    const double top = Var(self, bv::y);
    game::Set(self, gv::mMusicButtonPercentageY, kSwitchesAt);
    // The switches sit at 30% of the height from the top, 30 to either side of the middle, each
    // shifted 16 to the left: music on the right, volume on the left.
    const double switches = top + kSwitchesAt * height;
    MakeButton(self, other, gv::mMusicButton, obj::o_MusicButton, middle + kSwitchApart - kSwitchHalf, switches);
    MakeButton(self, other, gv::mVolumeButton, obj::o_VolumeButton, middle - kSwitchApart - kSwitchHalf, switches);

    game::Set(self, gv::mButtonDist, kButtonDist);
    game::Set(self, gv::mFeedbackButtonPercentageY, kColumnAt);
    // Column rows start at 50% and then sit 2 and 3 button distances below, 38 apart, leaving row
    // one empty; the column's x centres spr_084 on the middle.
    const double row0 = top + kColumnAt * height;
    const double column = middle - game::Call(bi::sprite_get_width, self, other, {spr::spr_084}).Real() / 2;
    MakeButton(self, other, gv::mFeedbackButton, obj::o_FeedbackButton, column, row0);
    MakeButton(self, other, gv::mTwitterButton, obj::o_TwitterButton, column, row0 + 2 * kButtonDist);
    MakeButton(self, other, gv::mLanguageButton, obj::o_LanguageButton, column, row0 + 3 * kButtonDist);
}

void kwl_Object_o_OptionPanel_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    for (const CodeVariableRef* slot :
         {&gv::mMusicButton, &gv::mVolumeButton, &gv::mFeedbackButton, &gv::mTwitterButton, &gv::mLanguageButton})
        game::With(game::Get(self, *slot).Int(), self, other,
                   [](CInstance* button, CInstance* panel) { game::Call(bi::instance_destroy, button, panel); });
}

void kwl_Object_o_OptionPanel_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // The fractions and spacing are read back every step, so changing mMusicButtonPercentageY,
    // mFeedbackButtonPercentageY or mButtonDist moves the buttons.
    const double top = Var(self, bv::y), height = Var(self, gv::mHeight);
    const double switches = top + Var(self, gv::mMusicButtonPercentageY) * height;
    MoveButton(self, gv::mMusicButton, switches);
    MoveButton(self, gv::mVolumeButton, switches);
    const double row0 = top + Var(self, gv::mFeedbackButtonPercentageY) * height;
    const double step = Var(self, gv::mButtonDist);
    MoveButton(self, gv::mFeedbackButton, row0);
    MoveButton(self, gv::mTwitterButton, row0 + 2 * step);
    MoveButton(self, gv::mLanguageButton, row0 + 3 * step);
}

void kwl_Object_o_OptionPanel_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double left = Var(self, bv::x), top = Var(self, bv::y);
    game::Call(bi::draw_rectangle_color, self, other,
               {left, top, left + Var(self, gv::mWidth), top + Var(self, gv::mHeight), kBlack, kBlack, kBlack, kBlack,
                false});
    // Text width and height come from the view again, not from mWidth and mHeight. The credit sits
    // 12% of the view height below the panel's top and is centred on the view's centre x, so it
    // slides with the sheet.
    const double h = Script(scr::get_screen_bottom, self, other) - Script(scr::get_screen_top, self, other);
    const game::Value locale = game::Run(kwl_Script_get_locale, self, other);
    game::Run(kwl_Script_set_font, self, other, {locale, fnt::fnt_menu});
    game::Call(bi::draw_set_halign, self, other, {kCentre});
    const double w = Script(scr::get_screen_right, self, other) - Script(scr::get_screen_left, self, other);
    const double cx = Script(scr::get_screencenter_x, self, other), ty = top + kCreditAt * h;
    // Small scripts are drawn at 0.7 scale with a wrap width of w / 0.7, so wrapped lines still
    // span w on screen: a 320-wide view wraps at about 457 before scaling.
    if (SmallScript(locale.Text()))
        game::Call(bi::draw_text_ext_transformed_color, self, other,
                   {cx, ty, option_panel::kCreditLine, kCreditSeparation, w / kSmallScale, kSmallScale, kSmallScale, 0,
                    kWhite, kWhite, kWhite, kWhite, 1});
    else
        game::Call(bi::draw_text_ext_color, self, other,
                   {cx, ty, option_panel::kCreditLine, kCreditSeparation, w, kWhite, kWhite, kWhite, kWhite, 1});
}

void kwl_Object_o_OptionPanel_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
