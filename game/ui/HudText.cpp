/*
 * Small drawing helpers for the run's captions. They draw one pass of transformed, single-colour
 * text, set the font and alignment, give the half view width used to centre texts, and redirect
 * draws into the pre-processing object's second surface when it is present.
 */
#include "game/ui/HudText.h"

#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/Text.h"

GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(draw_set_font)
GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(draw_text_ext_transformed_color)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(surface_exists)
GAME_BUILTIN(surface_set_target)
GAME_BUILTIN(view_get_camera)

namespace hud {

void DrawPass(CInstance* self, CInstance* other, double x, double y, const game::Value& text, const TextPass& pass,
              double colour, double alpha)
{
    // All four corner colours are equal and the angle is 0, so each pass is a flat-coloured,
    // unrotated copy scaled by the pass.
    game::Call(bi::draw_text_ext_transformed_color, self, other,
               {x, y, text, pass.separation, pass.width, pass.xscale, pass.yscale, 0, colour, colour, colour, colour,
                alpha});
}

void SetFont(CInstance* self, CInstance* other, int font, int alignment)
{
    game::Call(bi::draw_set_font, self, other, {font});
    game::Call(bi::draw_set_halign, self, other, {alignment});
}

void SetLocaleFont(CInstance* self, CInstance* other, int englishFont, int alignment)
{
    game::Run(kwl_Script_set_font, self, other, {game::Run(kwl_Script_get_locale, self, other), englishFont});
    game::Call(bi::draw_set_halign, self, other, {alignment});
}

double HalfViewWidth(CInstance* self, CInstance* other)
{
    const game::Value camera = game::Call(bi::view_get_camera, self, other, {0});
    return game::Call(bi::camera_get_view_width, self, other, {camera}).Real() / 2;
}

bool TargetPreprocessing(CInstance* self, CInstance* other)
{
    if (!game::Exists(self, other, obj::o_GfxPreprocessing))
        return false;
    const game::Value surface = game::GetOf(obj::o_GfxPreprocessing, gv::mSurface2);
    // An undefined handle and a freed surface both return false before surface_set_target is
    // reached, so the current target stays in place.
    if (surface.IsUndefined() || !game::Call(bi::surface_exists, self, other, {surface}).Bool())
        return false;
    game::Call(bi::surface_set_target, self, other, {surface});
    return true;
}

}  // namespace hud
