/*
 * Manages `o_GfxPreprocessing`'s two surfaces, with ids kept in `mSurface` and `mSurface2` and -4
 * meaning none. Draw Begin creates any missing surface at view 0's size, binds view 0 to
 * `mSurface` and clears `mSurface2` to transparent. Room start rebinds a surviving `mSurface`.
 * Destroy, game end and room end all call `Release`, which frees both surfaces and unbinds the
 * view only when it still points at `mSurface`.
 */
#include "game/effects/GameSurface.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/ViewCompat.h"

GAME_BUILTIN(draw_clear)
GAME_BUILTIN(draw_clear_alpha)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(surface_create)
GAME_BUILTIN(surface_exists)
GAME_BUILTIN(surface_free)
GAME_BUILTIN(surface_reset_target)
GAME_BUILTIN(surface_set_target)
GAME_BUILTIN_VARIABLE(depth)

namespace {

// -4 is the marker for "no surface held". `Free` writes it back, and `Release` tests for it before
// comparing ids.
constexpr double kNone = -4;
constexpr double kNoSurface = -1;  // a view drawn through its port
constexpr double kBlack = 0;
// Old-style view properties: the view's width and height, its surface.
constexpr double kViewWidth = 2;
constexpr double kViewHeight = 3;
constexpr double kViewSurface = 16;

bool SurfaceExists(CInstance* self, CInstance* other, const game::Value& surface)
{
    return game::Call(bi::surface_exists, self, other, {surface}).Bool();
}


// This writes view 0's surface property. Passing -1 returns the view to drawing through its port.
void BindView(CInstance* self, CInstance* other, const game::Value& surface)
{
    game::Run(kwl_Script___view_set, self, other, {kViewSurface, 0, surface});
}

// A new surface the size of view 0, cleared to opaque black.
game::Value NewSurface(CInstance* self, CInstance* other)
{
    const game::Value width = game::Run(kwl_Script___view_get, self, other, {kViewWidth, 0});
    const game::Value height = game::Run(kwl_Script___view_get, self, other, {kViewHeight, 0});
    const game::Value surface = game::Call(bi::surface_create, self, other, {width, height});
    game::Call(bi::surface_set_target, self, other, {surface});
    game::Call(bi::draw_clear, self, other, {kBlack});
    return surface;
}

// The variable is set to -4 even when the surface was already lost, so a stale id is never tested
// or freed again.
void Free(CInstance* self, CInstance* other, const CodeVariableRef& variable)
{
    const game::Value surface = game::Get(self, variable);
    if (SurfaceExists(self, other, surface))
        game::Call(bi::surface_free, self, other, {surface});
    game::Set(self, variable, kNone);
}

// Both surfaces freed and view 0 drawing through its port again, if it
// was drawing into the game surface (found or lost).
void Release(CInstance* self, CInstance* other)
{
    const game::Value surface = game::Get(self, gv::mSurface);
    // This must be read before the `Free` calls, because `Free` overwrites `mSurface` with -4 and
    // the comparison would then fail.
    const bool bound = !game::Equal(surface, kNone) &&
                       game::Equal(game::Run(kwl_Script___view_get, self, other, {kViewSurface, 0}), surface);
    Free(self, other, gv::mSurface);
    Free(self, other, gv::mSurface2);
    if (bound)
        BindView(self, other, kNoSurface);
}

}  // namespace

void kwl_Object_o_GfxPreprocessing_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mSurface, kNone);
    game::Set(self, gv::mSurface2, kNone);
}

void kwl_Object_o_GfxPreprocessing_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Release(self, other);
}

void kwl_Object_o_GfxPreprocessing_Other_3(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Release(self, other);
}

// A surface lost across the room change is not rebuilt here. The next Draw Begin makes it, and the
// view is bound from the frame after that.
void kwl_Object_o_GfxPreprocessing_Other_4(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value surface = game::Get(self, gv::mSurface);
    if (SurfaceExists(self, other, surface))
        BindView(self, other, surface);
}

void kwl_Object_o_GfxPreprocessing_Other_5(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Release(self, other);
}

void kwl_Object_o_GfxPreprocessing_Draw_72(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value surface = game::Get(self, gv::mSurface);
    if (SurfaceExists(self, other, surface)) {
        // Takes effect from the next frame: this one is being drawn already.
        BindView(self, other, surface);
        // The coin label's GUI drawing comes right after the colour pass.
        if (game::Exists(self, other, obj::o_CoinLabel) && game::Exists(self, other, obj::o_GfxPostprocessing))
            game::SetOf(obj::o_CoinLabel, bv::depth, game::GetOf(obj::o_GfxPostprocessing, bv::depth).Real() - 1);
    } else {
        game::Set(self, gv::mSurface, NewSurface(self, other));
        // This reset undoes the target that `NewSurface` left, before the overlay code below sets
        // its own target.
        game::Call(bi::surface_reset_target, self, other);
    }
    const game::Value overlay = game::Get(self, gv::mSurface2);
    if (SurfaceExists(self, other, overlay)) {
        game::Call(bi::surface_set_target, self, other, {overlay});
        // Alpha 0 empties the overlay each frame, so last frame's drawing does not build up.
        game::Call(bi::draw_clear_alpha, self, other, {kBlack, 0});
    } else {
        game::Set(self, gv::mSurface2, NewSurface(self, other));
    }
    // This single reset covers both overlay branches, since each leaves the overlay as the target.
    game::Call(bi::surface_reset_target, self, other);
}

void kwl_Object_o_GfxPreprocessing_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
