/*
 * Behaviours of the intro scene's pieces, all moved by the global game time dt. The background is
 * drawn through a shader fed its frame's UV rectangle and its own elapsed time. Debris flies out
 * with a random speed, spin-free frame and flip, then falls under gravity. A rumble sound is
 * restarted every 0.2 s, and a gradient flickers between two alphas. The tile, grass, sign and
 * side-gradient objects only run their parent's pre-create event.
 */
#include "game/screens/IntroScene.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/SoundEffects.h"
#include "game/foundation/ScriptArrays.h"

GAME_BUILTIN(audio_stop_sound)
GAME_BUILTIN(choose)
GAME_BUILTIN(draw_self)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(irandom_range)
GAME_BUILTIN(random_range)
GAME_BUILTIN(shader_get_uniform)
GAME_BUILTIN(shader_reset)
GAME_BUILTIN(shader_set)
GAME_BUILTIN(shader_set_uniform_f)
GAME_BUILTIN(sprite_get_uvs)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(image_angle)
GAME_BUILTIN_VARIABLE(image_index)
GAME_BUILTIN_VARIABLE(image_speed)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

// Downward acceleration in pixels per second squared, added to the debris' vertical speed.
constexpr double kGravity = 500;
constexpr double kRumbleEvery = 0.2;
constexpr double kRumblePriority = 100;
constexpr double kRumblePitch = 0.85;
constexpr double kFlickerEvery = 0.02;
constexpr double kGradientAlpha = 0.5;
constexpr double kGradientDim = 0.4;
// Marker that mRumbleSnd holds no playing sound; it is only compared, never played.
constexpr double kNoSound = -4;

double Dt() { return game::Global(gv::dt).Real(); }

void Inherited(CInstance* self, CInstance* other) { game::Call(bi::event_inherited, self, other); }

}  // namespace

void kwl_Object_o_IntroBG_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mElapsed, 0);
}

void kwl_Object_o_IntroBG_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mElapsed, game::Get(self, gv::mElapsed).Real() + Dt());
}

void kwl_Object_o_IntroBG_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::shader_set, self, other, {shd::sh_intro_bg});
    // The shader keeps its pattern inside this frame's part of the page.
    game::Value uvs = game::Call(bi::sprite_get_uvs, self, other,
                                 {game::Get(self, bv::sprite_index), game::Get(self, bv::image_index)});
    // The uniform handles are looked up by name on every draw.
    const game::Value rect = game::Call(bi::shader_get_uniform, self, other, {shd::sh_intro_bg, "u_vUVs"});
    const game::Value elapsed = game::Call(bi::shader_get_uniform, self, other, {shd::sh_intro_bg, "u_fElapsed"});
    // The first four values from sprite_get_uvs form the frame's rectangle on its texture page.
    game::Call(bi::shader_set_uniform_f, self, other,
               {rect, foundation::Element(uvs, 0), foundation::Element(uvs, 1), foundation::Element(uvs, 2),
                foundation::Element(uvs, 3)});
    game::Call(bi::shader_set_uniform_f, self, other, {elapsed, game::Get(self, gv::mElapsed)});
    game::Call(bi::draw_self, self, other);
    // The shader is reset so later draws in the frame do not use it.
    game::Call(bi::shader_reset, self, other);
}

void kwl_Object_o_IntroBG_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
}

void kwl_Object_o_IntroDebris_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, bv::image_speed, 0);
    // A random frame from 0 to 3, kept fixed by the zero image speed.
    game::Set(self, bv::image_index, game::Call(bi::irandom_range, self, other, {0, 3}));
    game::Set(self, gv::mVelX, game::Call(bi::random_range, self, other, {-100, 100}));
    // Negative y speed moves the debris up at first, between 50 and 200 px/s.
    game::Set(self, gv::mVelY, game::Call(bi::random_range, self, other, {-200, -50}));
    game::Set(self, bv::image_xscale, game::Call(bi::choose, self, other, {-1, 1}));
    game::Set(self, bv::image_angle, game::Call(bi::choose, self, other, {0, 90, 180, 270}));
    game::CallScript(scr::spawn_smoke, self, other, {game::Get(self, bv::x), game::Get(self, bv::y)});
}

void kwl_Object_o_IntroDebris_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    const double dt = Dt();
    // Speed is updated before position, so the move already uses the new speed: with dt 0.1, -200
    // becomes -150 and y changes by -15.
    const double velY = game::Get(self, gv::mVelY).Real() + dt * kGravity;
    game::Set(self, gv::mVelY, velY);
    game::Set(self, bv::y, game::Get(self, bv::y).Real() + dt * velY);
    game::Set(self, bv::x, game::Get(self, bv::x).Real() + dt * game::Get(self, gv::mVelX).Real());
}

void kwl_Object_o_IntroDebris_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
}

void kwl_Object_o_IntroRumble_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mRumbleSnd, kNoSound);
    game::Set(self, gv::mElapsed, 0);
}

void kwl_Object_o_IntroRumble_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // mElapsed counts down here; it starts at 0, so the first step already plays a rumble.
    const double left = game::Get(self, gv::mElapsed).Real() - Dt();
    game::Set(self, gv::mElapsed, left);
    if (!(left < 0))
        return;
    // The interval is added to the overshoot rather than reset, so -0.03 becomes 0.17 and the
    // timing does not drift.
    game::Set(self, gv::mElapsed, left + kRumbleEvery);
    const game::Value playing = game::Get(self, gv::mRumbleSnd);
    // The previous rumble is stopped before the next one starts, so at most one of these plays at
    // a time.
    if (!game::Equal(playing, kNoSound))
        game::Call(bi::audio_stop_sound, self, other, {playing});
    game::Set(self, gv::mRumbleSnd,
              game::Run(kwl_Script_play_audio, self, other, {snd::snd_19, kRumblePriority, 0, kRumblePitch}));
}

void kwl_Object_o_IntroRumble_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
}

void kwl_Object_o_IntroTunnelGradient_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, bv::image_alpha, kGradientAlpha);
}

void kwl_Object_o_IntroTunnelGradient_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    const double elapsed = game::Get(self, gv::mElapsed).Real() + Dt();
    game::Set(self, gv::mElapsed, elapsed);
    // The comparison is strict; subtracting the interval keeps the remainder, as in the rumble.
    if (!(elapsed > kFlickerEvery))
        return;
    game::Set(self, gv::mElapsed, elapsed - kFlickerEvery);
    // The alpha toggles: exactly 0.5 goes to 0.4, and any other value goes back to 0.5.
    const bool full = game::Equal(game::Get(self, bv::image_alpha), kGradientAlpha);
    game::Set(self, bv::image_alpha, full ? kGradientDim : kGradientAlpha);
}

void kwl_Object_o_IntroTunnelGradient_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
}

// Expands to a pre-create event that only runs the parent's pre-create, for each static layout
// object below.
#define INTRO_LAYOUT_PIECE(object)                                         \
    void kwl_Object_##object##_PreCreate_0(CInstance* self, CInstance* other) \
    {                                                                      \
        GAME_ROUTINE();                                                    \
        Inherited(self, other);                                            \
    }

INTRO_LAYOUT_PIECE(o_IntroTile)
INTRO_LAYOUT_PIECE(o_IntroTileLeft)
INTRO_LAYOUT_PIECE(o_IntroTileRight)
INTRO_LAYOUT_PIECE(o_IntroTileTop)
INTRO_LAYOUT_PIECE(o_IntroTileTopLeft)
INTRO_LAYOUT_PIECE(o_IntroTileTopRight)
INTRO_LAYOUT_PIECE(o_IntroTileGreen)
INTRO_LAYOUT_PIECE(o_IntroTileGreenTop)
INTRO_LAYOUT_PIECE(o_IntroGrass00)
INTRO_LAYOUT_PIECE(o_IntroGrass01)
INTRO_LAYOUT_PIECE(o_IntroSign)
INTRO_LAYOUT_PIECE(o_IntroSideGradient)

#undef INTRO_LAYOUT_PIECE
