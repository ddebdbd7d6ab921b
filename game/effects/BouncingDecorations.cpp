/*
 * Gives the two springy decorations their state and behaviour. Each Create puts the instance at
 * rest with unit rest sizes, and each step recomputes the width scale from the height scale that
 * the owner drives. The draw events paint the sprite at those two scales. The room word can add a
 * pulsing additive copy whose phase advances only while it is drawn. The GUI label paints in only
 * one of its two draw events, chosen by whether an o_GfxPreprocessing exists: into that holder's
 * mSurface2 in Draw_0, or straight to the screen in Draw_64 otherwise.
 */
#include "game/effects/BouncingDecorations.h"

#include <cmath>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(gpu_set_blendmode)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(surface_exists)
GAME_BUILTIN(surface_reset_target)
GAME_BUILTIN(surface_set_target)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(image_index)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

// How strongly the width answers the height: a height at half the rest height gives a width of (1
// + 0.5 x 0.25) = 1.125 times the rest width.
constexpr double kElasticity = 0.25;
constexpr double kShinePace = 8;  // radians per second of game time
// Peak alpha of the additive copy; the pulse runs between 0 and this.
constexpr double kShineMost = 0.25;
// 0xFFFFFF blend colour, so the sprite's own colours show unchanged.
constexpr int kWhite = 16777215;
constexpr int kBlendNormal = 0;
constexpr int kBlendAdd = 1;

// Rest sizes are 1 and both scales start at 0, so nothing shows until the owner raises h; on the
// first step w becomes (1 + 1 x 0.25) x 1 = 1.25 while h is still 0.
void Rest(CInstance* self)
{
    game::Set(self, gv::oW, 1);
    game::Set(self, gv::oH, 1);
    game::Set(self, gv::w, 0);
    game::Set(self, gv::h, 0);
    game::Set(self, gv::elasticity, kElasticity);
    game::Set(self, gv::bounceCount, 0);
}

// A rest height of 0 gives no proportion to answer: the width stays.
void AnswerHeight(CInstance* self)
{
    const double restHeight = game::Get(self, gv::oH).Real();
    if (restHeight == 0)
        return;
    // Squash widens and stretch narrows: h at 0.8 of the rest height gives w = 1.05 x the rest
    // width, and h at 1.2 gives 0.95.
    const double h = game::Get(self, gv::h).Real();
    game::Set(self, gv::w,
              (1 + (1 - h / restHeight) * game::Get(self, gv::elasticity).Real()) * game::Get(self, gv::oW).Real());
}

// An owner that has not given a sprite yet leaves nothing to draw.
bool HasSprite(CInstance* self) { return game::Get(self, bv::sprite_index).Real() >= 0; }

// Current frame at the instance position, unrotated, with w and h as the scales.
void DrawScaled(CInstance* self, CInstance* other, double alpha)
{
    game::Call(bi::draw_sprite_ext, self, other,
               {game::Get(self, bv::sprite_index), game::Get(self, bv::image_index), game::Get(self, bv::x),
                game::Get(self, bv::y), game::Get(self, gv::w), game::Get(self, gv::h), 0, kWhite, alpha});
}

// True while any o_GfxPreprocessing exists; this picks which of the GUI label's two draw events
// paints it.
bool ColourPassRuns(CInstance* self, CInstance* other)
{
    return game::Call(bi::instance_exists, self, other, {obj::o_GfxPreprocessing}).Bool();
}

void Inherited(CInstance* self, CInstance* other) { game::Call(bi::event_inherited, self, other); }

}  // namespace

void kwl_Object_o_BouncingObj_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    Rest(self);
    // Shine stays off until it is set.
    game::Set(self, gv::mShine, 0);
    game::Set(self, gv::mShiningElapsed, 0);
}

void kwl_Object_o_BouncingObj_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    AnswerHeight(self);
}

void kwl_Object_o_BouncingObj_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!HasSprite(self))
        return;
    DrawScaled(self, other, 1);
    if (!game::Get(self, gv::mShine).Bool())
        return;
    // The phase grows by dt x 8 on each drawn frame, so a full pulse takes about 0.785 s of game
    // time. The copy's alpha is (sin + 1) / 2 x 0.25, which runs from 0 to 0.25.
    const double phase = game::Get(self, gv::mShiningElapsed).Real() + game::Global(gv::dt).Real() * kShinePace;
    game::Set(self, gv::mShiningElapsed, phase);
    // An additive copy over the normal draw brightens the word; the blend mode is set back to
    // normal for the draws that follow.
    game::Call(bi::gpu_set_blendmode, self, other, {kBlendAdd});
    DrawScaled(self, other, (std::sin(phase) * 0.5 + 0.5) * kShineMost);
    game::Call(bi::gpu_set_blendmode, self, other, {kBlendNormal});
}

void kwl_Object_o_BouncingObj_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
}

void kwl_Object_o_BouncingObjGui_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    Rest(self);
}

void kwl_Object_o_BouncingObjGui_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    AnswerHeight(self);
}

// In the colour pass's full-colour surface, at the same GUI coordinates
// (the surface is stretched from the view's size to the GUI's later).
void kwl_Object_o_BouncingObjGui_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!ColourPassRuns(self, other) || !HasSprite(self))
        return;
    // mSurface2 is read from the o_GfxPreprocessing; the surface may not exist, so it is checked
    // before it becomes the target.
    const game::Value surface = game::GetOf(obj::o_GfxPreprocessing, gv::mSurface2);
    if (!game::Call(bi::surface_exists, self, other, {surface}).Bool())
        return;
    // Drawing goes into the surface and is reset straight after, so later draws reach the screen
    // again.
    game::Call(bi::surface_set_target, self, other, {surface});
    DrawScaled(self, other, game::Get(self, bv::image_alpha).Real());
    game::Call(bi::surface_reset_target, self, other);
}

void kwl_Object_o_BouncingObjGui_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // This test is the exact complement of Draw_0's test, so the label is painted once per frame
    // either way.
    if (ColourPassRuns(self, other) || !HasSprite(self))
        return;
    DrawScaled(self, other, game::Get(self, bv::image_alpha).Real());
}

void kwl_Object_o_BouncingObjGui_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
}
