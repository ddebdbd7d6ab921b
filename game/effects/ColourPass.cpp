/*
 * Runs the grey-out of the game surface. o_GfxPostprocessing looks up three uniforms of
 * sh_colour_adjust at Create. In the GUI draw it stretches the holder's mSurface through that
 * shader with the current saturation and value amounts, then draws mSurface2 on top without the
 * shader. The fading objects only change those two amounts on every o_GfxPostprocessing.
 * Desaturation lowers them to floors of -1 and -0.25. Resaturation first destroys any
 * desaturation, raises the amounts to 0, and then destroys the pass, every o_GfxPreprocessing and
 * itself. The hue offset is sent as 0 on every draw.
 */
#include "game/effects/ColourPass.h"

#include <algorithm>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(display_get_gui_height)
GAME_BUILTIN(display_get_gui_width)
GAME_BUILTIN(draw_surface_stretched)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(shader_get_uniform)
GAME_BUILTIN(shader_reset)
GAME_BUILTIN(shader_set)
GAME_BUILTIN(shader_set_uniform_f)
GAME_BUILTIN(surface_exists)
GAME_BUILTIN_VARIABLE(id)

namespace {

// Floors of the desaturation for the saturation and value amounts.
constexpr double kLeastSaturation = -1;
constexpr double kLeastValue = -0.25;

double Real(CInstance* instance, const CodeVariableRef& variable) { return game::Get(instance, variable).Real(); }

// The surface of the first game surface holder; -4 without one.
game::Value HeldSurface(CInstance* self, CInstance* other, const CodeVariableRef& surface)
{
    if (!game::Call(bi::instance_exists, self, other, {obj::o_GfxPreprocessing}).Bool())
        return -4;
    return game::GetOf(obj::o_GfxPreprocessing, surface);
}

// The surface stretched over the whole GUI layer, if it exists.
bool DrawOverGui(CInstance* self, CInstance* other, const game::Value& surface)
{
    if (!game::Call(bi::surface_exists, self, other, {surface}).Bool())
        return false;
    game::Call(bi::draw_surface_stretched, self, other,
               {surface, 0, 0, game::Call(bi::display_get_gui_width, self, other),
                game::Call(bi::display_get_gui_height, self, other)});
    return true;
}

void PreCreate(CInstance* self, CInstance* other) { game::Call(bi::event_inherited, self, other); }

}  // namespace

void kwl_Object_o_GfxPostprocessing_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The uniform handles are looked up once and kept in fields; their values are sent on every
    // draw.
    const auto uniform = [&](const char* name) {
        return game::Call(bi::shader_get_uniform, self, other, {shd::sh_colour_adjust, name});
    };
    game::Set(self, gv::mHueOffset, uniform("u_HueOffset"));
    game::Set(self, gv::mSaturationOffset, uniform("u_SaturationOffset"));
    game::Set(self, gv::mValueOffset, uniform("u_ValueOffset"));
    // Both amounts start at 0, so the picture shows unchanged until a fade moves them.
    game::Set(self, gv::mSaturationOffsetAmt, 0);
    game::Set(self, gv::mValueOffsetAmt, 0);
}

void kwl_Object_o_GfxPostprocessing_Draw_0(CInstance*, CInstance*) { GAME_ROUTINE(); }

void kwl_Object_o_GfxPostprocessing_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value picture = HeldSurface(self, other, gv::mSurface);
    // The shader is set only around the game surface and reset before the overlay, so mSurface2
    // keeps its full colour.
    if (game::Call(bi::surface_exists, self, other, {picture}).Bool()) {
        game::Call(bi::shader_set, self, other, {shd::sh_colour_adjust});
        // The hue handle always receives 0.
        game::Call(bi::shader_set_uniform_f, self, other, {game::Get(self, gv::mHueOffset), 0});
        game::Call(bi::shader_set_uniform_f, self, other,
                   {game::Get(self, gv::mSaturationOffset), game::Get(self, gv::mSaturationOffsetAmt)});
        game::Call(bi::shader_set_uniform_f, self, other,
                   {game::Get(self, gv::mValueOffset), game::Get(self, gv::mValueOffsetAmt)});
        DrawOverGui(self, other, picture);
        game::Call(bi::shader_reset, self, other);
    }
    // The overlay is drawn even when the game surface is missing.
    DrawOverGui(self, other, HeldSurface(self, other, gv::mSurface2));
}

void kwl_Object_o_GfxPostprocessing_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    PreCreate(self, other);
}

void kwl_Object_o_DoDesaturation_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mElapsed, 0);
}

void kwl_Object_o_DoDesaturation_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Game-time dt: starting from 0, the value reaches -0.25 after 0.25 s of game time and the
    // saturation reaches -1 after 1 s.
    const double dt = game::Global(gv::dt).Real();
    // This applies to every o_GfxPostprocessing in the room.
    game::With(obj::o_GfxPostprocessing, self, other, [dt](CInstance* pass, CInstance*) {
        game::Set(pass, gv::mSaturationOffsetAmt, std::max(kLeastSaturation, Real(pass, gv::mSaturationOffsetAmt) - dt));
        game::Set(pass, gv::mValueOffsetAmt, std::max(kLeastValue, Real(pass, gv::mValueOffsetAmt) - dt));
    });
}

void kwl_Object_o_DoDesaturation_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    PreCreate(self, other);
}

void kwl_Object_o_DoResaturation_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mElapsed, 0);
    // Every desaturation is destroyed first, so the two objects do not push the amounts in
    // opposite directions.
    game::With(obj::o_DoDesaturation, self, other,
               [](CInstance* fade, CInstance*) { game::Call(bi::instance_destroy, fade, fade); });
}

void kwl_Object_o_DoResaturation_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double dt2 = game::Global(gv::dt2).Real();
    game::With(obj::o_GfxPostprocessing, self, other, [dt2](CInstance* pass, CInstance* fade) {
        // min keeps both amounts at or below 0. Starting from -1 and -0.25 on real time, the value
        // is back at 0 after 0.25 s and the saturation after 1 s.
        const double saturation = std::min(0.0, Real(pass, gv::mSaturationOffsetAmt) + dt2);
        game::Set(pass, gv::mSaturationOffsetAmt, saturation);
        game::Set(pass, gv::mValueOffsetAmt, std::min(0.0, Real(pass, gv::mValueOffsetAmt) + dt2));
        // The value is back before the saturation: both rise alike and
        // only the value was held at -0.25.
        if (game::Less(saturation, 0))
            return;
        // Inside the With, pass is the postprocessing instance and fade is this resaturation
        // object. The pass is destroyed first, then each holder, then the resaturation object
        // through its own id.
        game::Call(bi::instance_destroy, pass, fade);
        game::With(obj::o_GfxPreprocessing, pass, fade,
                   [](CInstance* holder, CInstance*) { game::Call(bi::instance_destroy, holder, holder); });
        game::Call(bi::instance_destroy, fade, pass, {game::Get(fade, bv::id)});
    });
}

void kwl_Object_o_DoResaturation_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    PreCreate(self, other);
}
