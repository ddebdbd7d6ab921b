/*
 * Level-start wipe built on `o_TransitionOut`. Create keeps the inherited setup and adds nine
 * layers 0.15 s apart, `mT` at 1 and the silhouette sprite named after the saved character. Begin
 * Step waits for a target room, then tweens `mT` downwards with a room change at the end. Draw GUI
 * derives each layer's size from `mT` and composes every layer through the one surface, which
 * CleanUp frees. Begin Step and Draw GUI here do not call `event_inherited`, so the parent's band
 * tween is not started.
 */
#include "game/screens/SilhouetteWipe.h"

#include <cmath>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Viewport.h"
#include "game/tween/TweenScripts.h"

GAME_BUILTIN(asset_get_index)
GAME_BUILTIN(display_get_gui_height)
GAME_BUILTIN(display_get_gui_width)
GAME_BUILTIN(draw_clear)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(draw_surface_stretched)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(gpu_set_blendmode)
GAME_BUILTIN(gpu_set_blendmode_ext)
GAME_BUILTIN(sprite_get_width)
GAME_BUILTIN(surface_create)
GAME_BUILTIN(surface_exists)
GAME_BUILTIN(surface_free)
GAME_BUILTIN(surface_reset_target)
GAME_BUILTIN(surface_set_target)
GAME_BUILTIN_VARIABLE(id)

namespace {

constexpr int kNoSurface = -4;
constexpr double kLayers = 9;
constexpr double kLayerInterval = 0.15;
constexpr double kLeadSeconds = 0.2;
constexpr double kSilhouetteScale = 0.35;
constexpr double kBlack = 0;
constexpr double kDarkBlue = 8917791;  // red 31, green 19, blue 136
constexpr double kWhite = 16777215;
constexpr int kBmNormal = 0;
constexpr int kBmAdd = 1;
constexpr int kBmZero = 1;
constexpr int kBmDestColour = 9;

double Num(CInstance* self, const CodeVariableRef& variable) { return game::Get(self, variable).Real(); }

// One layer: the surface cleared to the layer's colour with the silhouette
// cut in, laid over the screen (even layers multiply: black outside, the
// room unchanged inside; odd ones add dark blue outside).
void DrawLayer(CInstance* self, CInstance* other, int layer, double phase, double w, double h, double k)
{
    // Parity decides both the clear colour and the blend: even layers are black with a white
    // silhouette, odd ones dark blue with a black silhouette.
    const bool even = layer % 2 == 0;
    const game::Value surface = game::Get(self, gv::mSurface);
    game::Call(bi::surface_set_target, self, other, {surface});
    game::Call(bi::draw_clear, self, other, {even ? kBlack : kDarkBlue});
    // At phase 0 or below, the layer is only its clear colour over the whole screen: black when
    // multiplied, dark blue when added.
    if (phase > 0) {
        // The drawn width is phase × w / 0.35 whatever the sprite's own width is; with w 320 and
        // phase 0.5 it comes to about 457 px, wider than the screen.
        const double scale = phase * w / k;
        game::Call(bi::draw_sprite_ext, self, other,
                   {game::Get(self, gv::mSprite), 0, w / 2, h / 2, scale, scale, 0, even ? kWhite : kBlack, 1});
    }
    game::Call(bi::surface_reset_target, self, other);
    if (even)
        game::Call(bi::gpu_set_blendmode_ext, self, other, {kBmDestColour, kBmZero});
    else
        game::Call(bi::gpu_set_blendmode, self, other, {kBmAdd});
    game::Call(bi::draw_surface_stretched, self, other,
               {surface, 0, 0, game::Call(bi::display_get_gui_width, self, other),
                game::Call(bi::display_get_gui_height, self, other)});
    // The blend is set back to normal so that later GUI draws are neither multiplied nor added.
    game::Call(bi::gpu_set_blendmode, self, other, {kBmNormal});
}

}  // namespace

void kwl_Object_o_TransitionOut2_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mLayerCount, kLayers);
    game::Set(self, gv::mLayerTimeInterval, kLayerInterval);
    // With `mT` at 1, only layer 0, at phase 1, is drawn before the tween starts.
    game::Set(self, gv::mT, 1);
    game::Set(self, gv::mSurface, kNoSurface);
    // The sprite is looked up by name: "s_Shape" followed by the saved `charName`.
    const std::string name = std::string("s_Shape") + game::GetOf(obj::o_SaveData, gv::charName).Text();
    game::Set(self, gv::mSprite, game::Call(bi::asset_get_index, self, other, {name.c_str()}));
}

void kwl_Object_o_TransitionOut2_Step_1(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // This runs only while no tween exists and once a target room is set; the inherited Create
    // starts both fields at -4.
    if (!game::Equal(game::Get(self, gv::mTween), -4) || game::Equal(game::Get(self, gv::mTargetRoom), -4))
        return;
    // With 9 layers 0.15 s apart the span is 1.35, so `mT` eases from 1 to -1.35 over 0.2 + 1.35 =
    // 1.55 s. Layer 8, whose phase is `mT` + 1.2, therefore ends at -0.15, and every layer ends as
    // plain colour.
    const double span = Num(self, gv::mLayerCount) * Num(self, gv::mLayerTimeInterval);
    const game::Value me = game::Get(self, bv::id);
    const game::Value tween = game::Run(kwl_Script_TweenFire, self, other,
                                        {me, scr::mT__, scr::EaseOutQuad, 0, 1, 0, kLeadSeconds + span, 1, -span});
    game::Set(self, gv::mTween, tween);
    // The finish event calls `to_room` with the target as read at this moment; a later change to
    // `mTargetRoom` is not seen.
    game::Run(kwl_Script_TweenAddCallback, self, other,
              {tween, 1, me, scr::to_room, game::Get(self, gv::mTargetRoom)});
}

void kwl_Object_o_TransitionOut2_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double w = game::Run(kwl_Script_get_screen_right, self, other).Real();
    const double h = game::Run(kwl_Script_get_screen_bottom, self, other).Real();
    // Made once; made again only if the display lost it.
    const game::Value surface = game::Get(self, gv::mSurface);
    if (game::Equal(surface, kNoSurface) || !game::Call(bi::surface_exists, self, other, {surface}).Bool())
        game::Set(self, gv::mSurface, game::Call(bi::surface_create, self, other, {w, h}));
    const double k = game::Call(bi::sprite_get_width, self, other, {game::Get(self, gv::mSprite)}).Real() *
                     kSilhouetteScale;
    const double t = Num(self, gv::mT);
    const double interval = Num(self, gv::mLayerTimeInterval);
    const int layers = int(Num(self, gv::mLayerCount));
    for (int i = 0; i < layers; ++i) {
        const double phase = t + interval * i;
        // Later layers are larger: once one lies beyond the screen, so do the rest.
        if (phase > 1)
            break;
        DrawLayer(self, other, i, phase, w, h, k);
    }
}

void kwl_Object_o_TransitionOut2_CleanUp_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value surface = game::Get(self, gv::mSurface);
    // -4 means no surface was made, for example when the instance ended before its first Draw GUI.
    if (game::Equal(surface, kNoSurface))
        return;
    if (game::Call(bi::surface_exists, self, other, {surface}).Bool())
        game::Call(bi::surface_free, self, other, {surface});
    // Resetting the marker makes a second CleanUp do nothing.
    game::Set(self, gv::mSurface, kNoSurface);
}

void kwl_Object_o_TransitionOut2_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
