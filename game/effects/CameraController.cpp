/*
 * Implements the view-0 camera controller and the scripts that steer it. The scripts only write
 * fields of each o_CameraMan: shake intensity and duration, flash alpha, fade speed and colour,
 * and zoom. The end step reads those fields. It resizes view 0's camera from the default view size
 * and the zoom, ticks the shake, writes the view position through __view_set, and then fades the
 * flash that Draw_64 paints over the GUI. Shake and flash use the global dt2. A shake counts as
 * running while either offset is non-zero.
 */
#include "game/effects/CameraController.h"

#include <cstdio>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/ViewCompat.h"
#include "runner/core/Error.h"

GAME_BUILTIN(camera_set_view_size)
GAME_BUILTIN(display_get_gui_height)
GAME_BUILTIN(display_get_gui_width)
GAME_BUILTIN(draw_rectangle)
GAME_BUILTIN(draw_set_alpha)
GAME_BUILTIN(draw_set_colour)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(random)
GAME_BUILTIN(view_get_camera)

namespace {

// Answer of camera_shake when a controller turned the shake down.
constexpr double kRefused = -4;
// Default flash colour until a flash passes one.
constexpr double kWhite = 16777215;

// Old-style view properties of view 0.
enum ViewProperty { kViewX = 0, kViewY = 1, kViewWidth = 2, kViewHeight = 3 };

double Real(CInstance* instance, const CodeVariableRef& variable) { return game::Get(instance, variable).Real(); }

// Goes through the __view_get script with 0 as the view index.
double ViewGet(CInstance* self, CInstance* other, ViewProperty property)
{
    return game::Run(kwl_Script___view_get, self, other, {property, 0}).Real();
}

// Writes one coordinate of view 0, keeping the other.
void ViewSet(CInstance* self, CInstance* other, ViewProperty property, double value)
{
    game::Run(kwl_Script___view_set, self, other, {property, 0, value});
}

// A uniform offset in [-intensity x size, +intensity x size).
double ShakeOffset(CInstance* self, CInstance* other, double intensity, double size)
{
    // random(1) lies in [0, 1). With intensity 0.02 and width 320 the span is 6.4 px, so the
    // offset falls in [-6.4, 6.4).
    return game::Call(bi::random, self, other, {1}).Real() * intensity * size * 2 - intensity * size;
}

// Nothing happens once the duration is spent. While it lasts, each end step draws a fresh offset,
// so the view jitters rather than drifts, and the offsets scale with the zoomed view size.
void StepShake(CInstance* self, CInstance* other, double dt2, double width, double height)
{
    if (!game::Greater(game::Get(self, gv::mShakeDuration), 0))
        return;
    // The duration counts down by dt2 each end step: 0.3 s lasts 18 end steps when dt2 is 1/60.
    const double left = Real(self, gv::mShakeDuration) - dt2;
    game::Set(self, gv::mShakeDuration, left);
    if (!game::Greater(left, 0)) {
        // Exactly still, so that the next shake is accepted.
        game::Set(self, gv::mShakeOffsetX, 0);
        game::Set(self, gv::mShakeOffsetY, 0);
        return;
    }
    const double intensity = Real(self, gv::mShakeIntensity);
    game::Set(self, gv::mShakeOffsetX, ShakeOffset(self, other, intensity, width));
    game::Set(self, gv::mShakeOffsetY, ShakeOffset(self, other, intensity, height));
}

void StepFlash(CInstance* self, double dt2)
{
    if (!game::Greater(game::Get(self, gv::mAlpha), 0))
        return;
    // The fade speed is alpha per second: a flash of 0.8 over 0.4 s loses 2 per second. The result
    // is clamped at 0, so Draw_64's greater-than-0 test stops the drawing.
    const double alpha = Real(self, gv::mAlpha) - Real(self, gv::mFadeSpeed) * dt2;
    game::Set(self, gv::mAlpha, alpha < 0 ? 0 : alpha);
}

// The runtime's report for a script that reads an argument it was not given.
void MissingArgument(int index)
{
    char text[64];
    std::snprintf(text, sizeof text, "referencing argument index out of range %d", index);
    Error_Show(text, true);
}

}  // namespace

RValue& kwl_Script_camera_shake(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value intensity = game::Arg(argc, args, 0);
    const game::Value duration = game::Arg(argc, args, 1);
    const bool override = game::Arg(argc, args, 2).Bool();
    // The flag is shared across the With loop. Once one controller refuses, the later ones are
    // skipped, but the ones before it keep the new shake.
    bool refused = false;
    game::With(obj::o_CameraMan, self, other, [&](CInstance* camera, CInstance*) {
        if (refused)
            return;
        // Running is judged by the offsets, not the duration, which is why StepShake zeroes both
        // offsets when a shake ends.
        const bool running = !game::Equal(game::Get(camera, gv::mShakeOffsetX), 0) ||
                             !game::Equal(game::Get(camera, gv::mShakeOffsetY), 0);
        if (!override && running) {
            refused = true;
            return;
        }
        game::Set(camera, gv::mShakeIntensity, intensity);
        game::Set(camera, gv::mShakeDuration, duration);
        // Zeroed offsets; the next end step draws a fresh offset if the duration is above 0.
        game::Set(camera, gv::mShakeOffsetX, 0);
        game::Set(camera, gv::mShakeOffsetY, 0);
    });
    return game::Return(result, refused ? kRefused : 0);
}

RValue& kwl_Script_camera_flash(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    // With fewer than two arguments this reports the runtime's out-of-range error for the first
    // missing index and changes nothing.
    if (argc < 2) {
        MissingArgument(argc);
        return game::Return(result, 0);
    }
    const double alpha = game::Arg(argc, args, 0).Real();
    const double duration = game::Arg(argc, args, 1).Real();
    game::With(obj::o_CameraMan, self, other, [&](CInstance* camera, CInstance*) {
        game::Set(camera, gv::mAlpha, alpha);
        // With duration 0 and a positive alpha the speed is infinite, and the first end step
        // clamps alpha to 0. The colour changes only when exactly three arguments are given;
        // otherwise the previous colour stays.
        game::Set(camera, gv::mFadeSpeed, alpha / duration);
        if (argc == 3)
            game::Set(camera, gv::mColor, game::Arg(argc, args, 2));
    });
    return game::Return(result, 0);
}

RValue& kwl_Script_camera_zoom(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    // Only stored here; the next end step applies it.
    const game::Value amount = game::Arg(argc, args, 0);
    game::With(obj::o_CameraMan, self, other,
               [&](CInstance* camera, CInstance*) { game::Set(camera, gv::mZoomAmt, amount); });
    return game::Return(result, 0);
}

RValue& kwl_Script_camera_look(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    // The view size is read first so that the point lands at the centre: x 400 with a 320-wide
    // view puts the left edge at 240. While an o_CameraMan exists, its end step rewrites both
    // coordinates.
    ViewSet(self, other, kViewX, game::Arg(argc, args, 0).Real() - ViewGet(self, other, kViewWidth) / 2);
    ViewSet(self, other, kViewY, game::Arg(argc, args, 1).Real() - ViewGet(self, other, kViewHeight) / 2);
    return game::Return(result, 0);
}

RValue& kwl_Script_camera_get_look_x(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, ViewGet(self, other, kViewX) + ViewGet(self, other, kViewWidth) / 2);
}

RValue& kwl_Script_camera_get_look_y(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, ViewGet(self, other, kViewY) + ViewGet(self, other, kViewHeight) / 2);
}

void kwl_Object_o_CameraMan_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // Everything starts still: no shake, no flash, and a track position of 0.
    for (const CodeVariableRef* still : {&gv::mShakeOffsetX, &gv::mShakeOffsetY, &gv::mShakeDuration,
                                         &gv::mShakeIntensity, &gv::mAlpha, &gv::mFadeSpeed, &gv::mPosY})
        game::Set(self, *still, 0);
    game::Set(self, gv::mColor, kWhite);
    game::Set(self, gv::mZoomAmt, 1);
}

void kwl_Object_o_CameraMan_Step_0(CInstance*, CInstance*) { GAME_ROUTINE(); }

void kwl_Object_o_CameraMan_Step_2(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double dt2 = game::Global(gv::dt2).Real();
    const double frameWidth = game::Global(gv::defaultViewWidth).Real();
    const double zoom = Real(self, gv::mZoomAmt);
    // Zoom 2 on a 320 by 240 default view gives a 160 by 120 view.
    const double width = (1 / zoom) * frameWidth;
    const double height = (1 / zoom) * game::Global(gv::defaultViewHeight).Real();
    // The camera is resized before the shake step, so the new offsets scale with the new size.
    game::Call(bi::camera_set_view_size, self, other, {game::Call(bi::view_get_camera, self, other, {0}), width, height});
    StepShake(self, other, dt2, width, height);
    // The horizontal centre of the frame stays; the top edge stays at the
    // track position, so a zoom is not centred vertically.
    ViewSet(self, other, kViewX, Real(self, gv::mShakeOffsetX) + (frameWidth - width) / 2);
    ViewSet(self, other, kViewY, Real(self, gv::mShakeOffsetY) + Real(self, gv::mPosY));
    // The flash fades after the view is placed; Draw_64 paints whatever alpha remains.
    StepFlash(self, dt2);
}

void kwl_Object_o_CameraMan_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Nothing is drawn once the flash has faded to 0.
    if (!game::Greater(game::Get(self, gv::mAlpha), 0))
        return;
    game::Call(bi::draw_set_colour, self, other, {game::Get(self, gv::mColor)});
    game::Call(bi::draw_set_alpha, self, other, {game::Get(self, gv::mAlpha)});
    game::Call(bi::draw_rectangle, self, other,
               {0, 0, game::Call(bi::display_get_gui_width, self, other), game::Call(bi::display_get_gui_height, self, other),
                false});
    // Alpha goes back to 1 so later draws are opaque; the draw colour is left as set.
    game::Call(bi::draw_set_alpha, self, other, {1});
}

void kwl_Object_o_CameraMan_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
