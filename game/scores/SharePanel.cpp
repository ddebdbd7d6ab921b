/*
 * The panel object's events. Create copies the card's mSprite, takes the card's pose, and moves to
 * just above the screen centre, upright, at 0.8 of the view width. It also creates the share and
 * back buttons one depth in front and keeps their ids. Step fades mAlpha in the direction of
 * mAlphaDir. User event 0 reverses the backdrop fade and moves the panel back onto the card's
 * current pose. When that move ends, the panel destroys itself, and each button drops away and
 * destroys itself. Draw_64 draws the dark backdrop and then the picture, but only while
 * LivePicture confirms that a card still holds it.
 */
#include "game/scores/SharePanel.h"

#include <algorithm>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/scores/ScoresSupport.h"
#include "game/scores/ShareCard.h"

GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(draw_rectangle_color)
GAME_BUILTIN(draw_set_alpha)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(shader_reset)
GAME_BUILTIN(shader_set)
GAME_BUILTIN(sprite_get_height)
GAME_BUILTIN(sprite_get_width)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_angle)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(view_camera)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kPanelDepth = -2000;
constexpr double kOpenSeconds = 0.75;
constexpr double kCloseSeconds = 0.5;
constexpr double kButtonDropSeconds = 0.25;
constexpr double kAboveCentre = 8;
constexpr double kOpenScale = 0.8;
constexpr double kFadeRate = 4;
constexpr double kMaxBackdrop = 0.925;
constexpr double kPanelBorder = 0.015;
constexpr double kButtonsAboveBottom = 50;
constexpr double kButtonShift = 16;
constexpr double kButtonBelowScreen = 10;
constexpr double kCardScale = 0.2;
constexpr double kWhite = 16777215;
constexpr double kBlack = 0;

double Script(CInstance* self, CInstance* other, int32_t script) { return scores::Number(self, other, script); }

// Where and how the card stands, which the panel opens from and closes
// onto; the view's middle, upright, when no card is left.
struct CardPose {
    double y, angle, scale;
};

// When several cards exist, GetOf decides which one is read. The fallback scale equals the card's
// own kCardScale, so closing without a card still ends at card size.
CardPose Card(CInstance* self, CInstance* other)
{
    if (!game::Exists(self, other, obj::o_ShareImage))
        return {Script(self, other, scr::get_screencenter_y), 0, kCardScale};
    return {game::GetOf(obj::o_ShareImage, bv::y).Real(), game::GetOf(obj::o_ShareImage, gv::mAngle).Real(),
            game::GetOf(obj::o_ShareImage, gv::mScale).Real()};
}

// The three moves of the enlarged card, all alike: answers the move of y.
game::Value Move(CInstance* self, CInstance* other, int32_t ease, double seconds, const CardPose& to)
{
    const game::Value id = scores::IdOf(self);
    const game::Value moveY = scores::Tween(self, other, id, scr::y__, ease, 0, seconds, game::Get(self, bv::y), to.y);
    scores::Tween(self, other, id, scr::image_xscale__, ease, 0, seconds, game::Get(self, bv::image_xscale), to.scale);
    scores::Tween(self, other, id, scr::image_angle__, ease, 0, seconds, game::Get(self, bv::image_angle), to.angle);
    return moveY;
}

game::Value MakeButton(CInstance* self, CInstance* other, double x, double y, int32_t object)
{
    const game::Value button = game::Run(kwl_Script_instance_create, self, other, {x, y, object});
    // Depth is the panel's minus one (−2001 against −2000), which puts each button in front of the
    // panel.
    game::SetOf(button.Int(), bv::depth, game::Get(self, bv::depth).Real() - 1);
    return button;
}

// The button drops below the screen and goes.
void DropButton(CInstance* self, CInstance* other, const game::Value& button)
{
    const double below = Script(self, other, scr::get_screen_bottom) + kButtonBelowScreen;
    CInstance* panel = self;
    CInstance* panelOther = other;
    // The lambda runs as the button, with the panel as other. The tween and its finished callback
    // are registered on the button's own id, so destroy_self removes the button, not the panel.
    game::With(button.Int(), panel, panelOther, [&](CInstance* b, CInstance* by) {
        const game::Value id = scores::IdOf(b);
        const game::Value drop = scores::Tween(b, by, id, scr::y__, scr::EaseOutCubic, 0, kButtonDropSeconds,
                                               game::Get(b, bv::y), below);
        scores::WhenFinished(b, by, drop, id, scr::destroy_self, id);
    });
}

}  // namespace

void kwl_Object_o_ShareManager_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, bv::depth, kPanelDepth);
    // Alpha 0 with direction 1 makes the backdrop fade in from nothing.
    game::Set(self, gv::mAlpha, 0);
    game::Set(self, gv::mAlphaDir, 1);
    // The panel only borrows this sprite id; the card remains its owner, and Draw_64 checks that
    // ownership each frame.
    game::Set(self, gv::mSprite, game::Exists(self, other, obj::o_ShareImage)
                                     ? game::GetOf(obj::o_ShareImage, gv::mSprite)
                                     : game::Value(scores::kNoone));
    // The panel starts exactly where the card stands, so the card seems to lift off and grow.
    const CardPose card = Card(self, other);
    const double centreX = Script(self, other, scr::get_screencenter_x);
    game::Set(self, bv::x, centreX);
    game::Set(self, bv::y, card.y);
    game::Set(self, bv::image_angle, card.angle);
    game::Set(self, bv::image_xscale, card.scale);
    Move(self, other, scr::EaseOutBack, kOpenSeconds,
         {Script(self, other, scr::get_screencenter_y) - kAboveCentre, 0, kOpenScale});
    // g is the game-space width. The buttons sit at the quarter points, both moved 16 to the left:
    // centreX 640 with g 1280 puts share at 944 and back at 304, each 50 above the game-space
    // bottom.
    const double g = Script(self, other, scr::get_gamespace_right) - Script(self, other, scr::get_gamespace_left);
    const double buttonsY = Script(self, other, scr::get_gamespace_bottom) - kButtonsAboveBottom;
    game::Set(self, gv::mShareButton, MakeButton(self, other, centreX + g / 4 - kButtonShift, buttonsY, obj::o_ShareButton));
    game::Set(self, gv::mShareBackButton,
              MakeButton(self, other, centreX - g / 4 - kButtonShift, buttonsY, obj::o_ShareBackButton));
}

void kwl_Object_o_ShareManager_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // Alpha moves 4 per second of dt2 and is clamped to 0..0.925. That takes about 0.23 s either
    // way, so the backdrop clears well before the 0.5 s close finishes.
    const double alpha = game::Get(self, gv::mAlpha).Real() +
                         game::Global(gv::dt2).Real() * kFadeRate * game::Get(self, gv::mAlphaDir).Real();
    game::Set(self, gv::mAlpha, std::max(0.0, std::min(kMaxBackdrop, alpha)));
}

void kwl_Object_o_ShareManager_Other_10(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mAlphaDir, -1);
    // The card's pose is read now, so the panel closes onto the card's current y and sway angle.
    // If the card is gone, it closes onto the centre.
    const game::Value moveY = Move(self, other, scr::EaseInBack, kCloseSeconds, Card(self, other));
    const game::Value id = scores::IdOf(self);
    scores::WhenFinished(self, other, moveY, id, scr::destroy_self, id);
    // Both button ids come from Create; each button drops and destroys itself on its own tween,
    // independently of the panel.
    DropButton(self, other, game::Get(self, gv::mShareButton));
    DropButton(self, other, game::Get(self, gv::mShareBackButton));
}

void kwl_Object_o_ShareManager_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The full-screen black rectangle uses mAlpha, and alpha returns to 1 so the picture below is
    // drawn opaque.
    game::Call(bi::draw_set_alpha, self, other, {game::Get(self, gv::mAlpha)});
    game::Call(bi::draw_rectangle_color, self, other,
               {Script(self, other, scr::get_screen_left), Script(self, other, scr::get_screen_top),
                Script(self, other, scr::get_screen_right), Script(self, other, scr::get_screen_bottom), kBlack, kBlack,
                kBlack, kBlack, false});
    game::Call(bi::draw_set_alpha, self, other, {1});
    const double sprite = share_card::LivePicture(self, other, game::Get(self, gv::mSprite).Real());
    if (sprite == scores::kNoone)
        return;  // the card and its sprite are gone
    const double sw = game::Call(bi::sprite_get_width, self, other, {sprite}).Real();
    const double sh = game::Call(bi::sprite_get_height, self, other, {sprite}).Real();
    const double view = game::Call(bi::camera_get_view_width, self, other, {game::Get(self, bv::view_camera, 0)}).Real();
    // The scale is the image_xscale that Move tweens, read as a fraction of the view width. At 0.8
    // with a 1280 view, the picture is 1024 px wide and the border 0.015 wider (19.2 px), with the
    // height worked out as on the card.
    const double scale = game::Get(self, bv::image_xscale).Real();
    const double a = scale * view / sw;
    const double b = (scale + kPanelBorder) * view / sw;
    const double c = (b * sw - a * sw + a * sh) / sh;
    const double x = game::Get(self, bv::x).Real();
    const double y = game::Get(self, bv::y).Real();
    const game::Value angle = game::Get(self, bv::image_angle);
    game::Call(bi::shader_set, self, other, {shd::sh_trail});
    game::Call(bi::draw_sprite_ext, self, other, {sprite, 0, x, y, b, c, angle, kWhite, 1});
    game::Call(bi::shader_reset, self, other);
    game::Call(bi::draw_sprite_ext, self, other, {sprite, 0, x, y, a, a, angle, kWhite, 1});
}

void kwl_Object_o_ShareManager_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
