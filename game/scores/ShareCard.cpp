/*
 * The card object's events, plus a check the panel uses. Create turns the surface that o_GameLogic
 * keeps in mScreenShotSurface into a centred sprite, puts the card below the screen bottom and
 * tweens it up to ystart. Step advances mElapsed by the global dt2 to sway the offsets and angle.
 * When a pointer holds the primary button on the card, Step creates o_ShareManager. Draw_64 draws
 * the picture over a shader-drawn border, and Destroy deletes the sprite and resets mSprite to
 * kNoone. LivePicture lets the panel confirm that a card still holds the sprite before drawing it.
 */
#include "game/scores/ShareCard.h"

#include <cmath>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/scores/ScoresSupport.h"
#include "runner/core/Console.h"

GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(device_mouse_check_button)
GAME_BUILTIN(device_mouse_x)
GAME_BUILTIN(device_mouse_y)
GAME_BUILTIN(draw_self)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(point_in_rectangle)
GAME_BUILTIN(shader_reset)
GAME_BUILTIN(shader_set)
GAME_BUILTIN(sprite_create_from_surface)
GAME_BUILTIN(sprite_delete)
GAME_BUILTIN(sprite_exists)
GAME_BUILTIN(sprite_get_height)
GAME_BUILTIN(sprite_get_width)
GAME_BUILTIN(surface_exists)
GAME_BUILTIN(surface_get_height)
GAME_BUILTIN(surface_get_width)
GAME_BUILTIN_VARIABLE(sprite_height)
GAME_BUILTIN_VARIABLE(sprite_width)
GAME_BUILTIN_VARIABLE(view_camera)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(ystart)

namespace {

constexpr double kBelowScreen = 100;
constexpr double kRiseDelay = 0.25;
constexpr double kRiseSeconds = 0.5;
constexpr double kCardScale = 0.2;
constexpr double kCardBorder = 0.01;
constexpr int kPointers = 5;
constexpr double kPrimaryButton = 1;
constexpr double kWhite = 16777215;

// The kNoone test comes first, so -4 is never handed to sprite_exists as a sprite index.
bool HasPicture(CInstance* self, CInstance* other, const game::Value& sprite)
{
    return !game::Equal(sprite, scores::kNoone) &&
           game::Call(bi::sprite_exists, self, other, {sprite}).Bool();
}

// A sprite of the stored share picture, origin at its centre; -4 when no
// picture is stored.
game::Value PictureSprite(CInstance* self, CInstance* other)
{
    // The surface is read only while an o_GameLogic exists; otherwise it is kNoone, which takes
    // the early return below.
    const game::Value surface = game::Exists(self, other, obj::o_GameLogic)
                                    ? game::GetOf(obj::o_GameLogic, gv::mScreenShotSurface)
                                    : game::Value(scores::kNoone);
    // The surface is undefined when no capture ever stored one, and a surface that has been freed
    // fails surface_exists; either case gives a card without a picture.
    if (surface.IsUndefined() || game::Equal(surface, scores::kNoone) ||
        !game::Call(bi::surface_exists, self, other, {surface}).Bool()) {
        MainConsole->Output("The share card has no picture to show\n");
        return scores::kNoone;
    }
    const double w = game::Call(bi::surface_get_width, self, other, {surface}).Real();
    const double h = game::Call(bi::surface_get_height, self, other, {surface}).Real();
    // The origin is at w/2, h/2 so that x, y mark the picture's middle and the angle turns it
    // about its centre; a 1280×720 surface gets origin 640, 360.
    return game::Call(bi::sprite_create_from_surface, self, other, {surface, 0, 0, w, h, false, false, w / 2, h / 2});
}

// This tests that the button is held, not just pressed this step. The rectangle uses the
// instance's own sprite_width and sprite_height centred on x, y, not the picture's size: x 100
// with sprite_width 40 spans 80 to 120.
bool PointerOnCard(CInstance* self, CInstance* other, int device)
{
    if (!game::Call(bi::device_mouse_check_button, self, other, {device, kPrimaryButton}).Bool())
        return false;
    const double x = game::Get(self, bv::x).Real();
    const double y = game::Get(self, bv::y).Real();
    const double halfW = game::Get(self, bv::sprite_width).Real() / 2;
    const double halfH = game::Get(self, bv::sprite_height).Real() / 2;
    return game::Call(bi::point_in_rectangle, self, other,
                      {game::Call(bi::device_mouse_x, self, other, {device}),
                       game::Call(bi::device_mouse_y, self, other, {device}), x - halfW, y - halfH, x + halfW, y + halfH})
        .Bool();
}

}  // namespace

namespace share_card {

// Every o_ShareImage is visited, and held turns true if any card's mSprite equals sprite. The
// sprite is returned only if it is also still a live sprite. For example, a panel holding sprite
// 12 after its card's Destroy has deleted 12 and cleared mSprite gets -4.
double LivePicture(CInstance* self, CInstance* other, double sprite)
{
    bool held = false;
    CInstance* caller = self;
    CInstance* callerOther = other;
    game::With(obj::o_ShareImage, caller, callerOther, [&](CInstance* card, CInstance*) {
        held = held || game::Equal(game::Get(card, gv::mSprite), sprite);
    });
    return held && HasPicture(self, other, sprite) ? sprite : scores::kNoone;
}

}  // namespace share_card

void kwl_Object_o_ShareImage_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mSprite, PictureSprite(self, other));
    // The card starts 100 below the screen bottom (bottom 720 gives 820). Setting y before the
    // tween means the card sits there during the 0.25 s delay, then rises over 0.5 s to ystart.
    const double from = scores::Number(self, other, scr::get_screen_bottom) + kBelowScreen;
    game::Set(self, bv::y, from);
    scores::Tween(self, other, scores::IdOf(self), scr::y__, scr::EaseOutBack, kRiseDelay, kRiseSeconds, from,
                  game::Get(self, bv::ystart));
    // Sway state starts at rest. mScale 0.2 is the picture's width as a fraction of the view
    // width, which Draw_64 here and the panel's Card read.
    game::Set(self, gv::mOffsetX, 0);
    game::Set(self, gv::mOffsetY, 0);
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, gv::mAngle, 0);
    game::Set(self, gv::mScale, kCardScale);
}

void kwl_Object_o_ShareImage_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value sprite = game::Get(self, gv::mSprite);
    if (HasPicture(self, other, sprite))
        game::Call(bi::sprite_delete, self, other, {sprite});
    // The sentinel is stored even when there was nothing to delete, so LivePicture never matches a
    // card that is gone or dying.
    game::Set(self, gv::mSprite, scores::kNoone);
}

void kwl_Object_o_ShareImage_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The return comes before mElapsed advances, so the sway freezes at its current pose and
    // resumes from it.
    if (game::Exists(self, other, obj::o_ShareManager) || game::Exists(self, other, obj::o_TransitionOut))
        return;
    const double elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt2).Real();
    game::Set(self, gv::mElapsed, elapsed);
    // The offsets stay within ±2 pixels and the angle within ±10 degrees. At elapsed 0.2: offsetX
    // sin(1)·2 ≈ 1.68, offsetY cos(1.4)·2 ≈ 0.34, angle sin(0.5)·10 ≈ 4.79.
    game::Set(self, gv::mOffsetX, std::sin(elapsed * 5) * 2);
    game::Set(self, gv::mOffsetY, std::cos(elapsed * 7) * 2);
    game::Set(self, gv::mAngle, std::sin(elapsed * 2.5) * 10);
    if (!HasPicture(self, other, game::Get(self, gv::mSprite)))
        return;  // nothing to share
    // The existence check is repeated inside the loop, so a second pointer on the card in the same
    // step cannot open a second panel.
    for (int device = 0; device < kPointers; ++device) {
        if (PointerOnCard(self, other, device) && !game::Exists(self, other, obj::o_ShareManager))
            game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_ShareManager});
    }
}

void kwl_Object_o_ShareImage_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value sprite = game::Get(self, gv::mSprite);
    if (HasPicture(self, other, sprite)) {
        const double sw = game::Call(bi::sprite_get_width, self, other, {sprite}).Real();
        const double sh = game::Call(bi::sprite_get_height, self, other, {sprite}).Real();
        const double view = game::Call(bi::camera_get_view_width, self, other, {game::Get(self, bv::view_camera, 0)}).Real();
        const double scale = game::Get(self, gv::mScale).Real();
        // a makes the picture mScale of the view wide, and b is a wider border. With scale 0.2,
        // view 1280 and sw 1280: a = 0.2 gives 256 px, and b = 0.21 gives 268.8 px. c makes the
        // border taller by the same 12.8 px: with sh 720, c = (268.8 − 256 + 144)/720 ≈ 0.2178, or
        // 156.8 px against 144.
        const double a = scale * view / sw;
        const double b = (scale + kCardBorder) * view / sw;
        const double c = (b * sw - a * sw + a * sh) / sh;
        const double x = game::Get(self, bv::x).Real() + game::Get(self, gv::mOffsetX).Real();
        const double y = game::Get(self, bv::y).Real() + game::Get(self, gv::mOffsetY).Real();
        const game::Value angle = game::Get(self, gv::mAngle);
        // The border is drawn through sh_trail first, then the shader is reset so the picture is
        // drawn plainly on top at scale a.
        game::Call(bi::shader_set, self, other, {shd::sh_trail});
        game::Call(bi::draw_sprite_ext, self, other, {sprite, 0, x, y, b, c, angle, kWhite, 1});
        game::Call(bi::shader_reset, self, other);
        game::Call(bi::draw_sprite_ext, self, other, {sprite, 0, x, y, a, a, angle, kWhite, 1});
    }
    // draw_self runs whether or not there is a picture, so the card's own sprite is drawn last,
    // over the picture.
    game::Call(bi::draw_self, self, other);
}

void kwl_Object_o_ShareImage_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
