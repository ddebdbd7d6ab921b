/*
 * Backs the built-ins that set and read draw and render state, registered by
 * DrawState_RegisterBuiltins. Handlers read their arguments straight from `args` at fixed indexes
 * matching their registered counts, with no padding step. Setters forward to the Draw_ and
 * RenderState_ functions or write shared switches (Run_DrawEnabled, Draw_Swf...,
 * Draw_SkeletonBlendModes, Draw_CornerIds); the getters read the same state back. The colour and
 * color spellings register the same handler.
 */
#include "runner/functions/DrawBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/RenderState.h"
#include "runner/core/MainState.h"

#include <algorithm>

namespace draw_builtins {
namespace {

using Args = RValue*;

void F_SetColour(RValue&, CInstance*, CInstance*, int, Args args) { Draw_SetColour(VXGU32(args, 0)); }

void F_GetColour(RValue& result, CInstance*, CInstance*, int, Args)
{
    // Masks to the low 24 bits, so whatever the top byte holds never reaches the script.
    Builtin_SetNumber(result, double(Draw_GetColour() & 0xFFFFFFu));
}

void F_SetAlpha(RValue&, CInstance*, CInstance*, int, Args args) { Draw_SetAlpha(VXGF(args, 0)); }

void F_GetAlpha(RValue& result, CInstance*, CInstance*, int, Args) { Builtin_SetNumber(result, Draw_GetAlpha()); }

void F_SetAlphaTest(RValue&, CInstance*, CInstance*, int, Args args) { RenderState_SetAlphaTest(VXGB(args, 0)); }

void F_GetAlphaTest(RValue& result, CInstance*, CInstance*, int, Args)
{
    // A bool becomes 1 or 0 for the script.
    Builtin_SetNumber(result, RenderState_GetAlphaTest() ? 1.0 : 0.0);
}

void F_SetAlphaRef(RValue&, CInstance*, CInstance*, int, Args args) { RenderState_SetAlphaRef(VXGU32(args, 0)); }

void F_GetAlphaRef(RValue& result, CInstance*, CInstance*, int, Args)
{
    Builtin_SetNumber(result, double(RenderState_GetAlphaRef()));
}

void F_SetBlendMode(RValue&, CInstance*, CInstance*, int, Args args) { RenderState_SetBlendMode(VXGI32(args, 0)); }

void F_SetBlendModeExt(RValue&, CInstance*, CInstance*, int, Args args)
{
    RenderState_SetBlendModeExt(VXGU32(args, 0), VXGU32(args, 1));
}

void F_SetColourWrite(RValue&, CInstance*, CInstance*, int, Args args)
{
    RenderState_SetColourWrite(VXGB(args, 0), VXGB(args, 1), VXGB(args, 2), VXGB(args, 3));
}

void F_SetCirclePrecision(RValue&, CInstance*, CInstance*, int, Args args)
{
    Draw_SetCirclePrecision(VXGI32(args, 0));
}

void F_GetCirclePrecision(RValue& result, CInstance*, CInstance*, int, Args)
{
    Builtin_SetNumber(result, Draw_GetCirclePrecision());
}

void F_EnableDrawEvent(RValue&, CInstance*, CInstance*, int, Args args) { Run_DrawEnabled = VXGB(args, 0); }

void F_EnableSwfAntialias(RValue&, CInstance*, CInstance*, int, Args args) { Draw_SwfAntialias = VXGB(args, 0); }

void F_SetSwfAntialiasLevel(RValue&, CInstance*, CInstance*, int, Args args)
{
    const float level = VXGF(args, 0);
    // Clamps to 0..1: 1.5 gives 1, and -0.2 gives 0. A NaN also gives 0, since the comparison with
    // 0 is false.
    Draw_SwfAntialiasLevel = level > 0.0f ? std::min(level, 1.0f) : 0.0f;
}

void F_GetSwfAntialiasLevel(RValue& result, CInstance*, CInstance*, int, Args)
{
    Builtin_SetNumber(result, Draw_SwfAntialiasLevel);
}

void F_EnableSkeletonBlendModes(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Draw_SkeletonBlendModes = VXGB(args, 0);
    // Always answers -1, whatever the switch was set to.
    Builtin_SetNumber(result, -1.0);
}

void F_GetSkeletonBlendModes(RValue& result, CInstance*, CInstance*, int, Args)
{
    // Reports the switch as 1 or 0.
    Builtin_SetNumber(result, Draw_SkeletonBlendModes ? 1.0 : 0.0);
}

void F_EnableCornerId(RValue&, CInstance*, CInstance*, int, Args args) { Draw_CornerIds = VXGB(args, 0); }

}  // namespace
}  // namespace draw_builtins

void DrawState_RegisterBuiltins()
{
    using namespace draw_builtins;
    // Both spellings map to one handler, so they share the same state.
    Function_Register("draw_set_colour", F_SetColour, 1);
    Function_Register("draw_set_color", F_SetColour, 1);
    Function_Register("draw_get_colour", F_GetColour, 0);
    Function_Register("draw_get_color", F_GetColour, 0);
    Function_Register("draw_set_alpha", F_SetAlpha, 1);
    Function_Register("draw_get_alpha", F_GetAlpha, 0);
    Function_Register("draw_set_alpha_test", F_SetAlphaTest, 1);
    Function_Register("draw_get_alpha_test", F_GetAlphaTest, 0);
    Function_Register("draw_set_alpha_test_ref_value", F_SetAlphaRef, 1);
    Function_Register("draw_get_alpha_test_ref_value", F_GetAlphaRef, 0);
    Function_Register("draw_set_blend_mode", F_SetBlendMode, 1);
    Function_Register("draw_set_blend_mode_ext", F_SetBlendModeExt, 2);
    Function_Register("draw_set_colour_write_enable", F_SetColourWrite, 4);
    Function_Register("draw_set_color_write_enable", F_SetColourWrite, 4);
    Function_Register("draw_set_circle_precision", F_SetCirclePrecision, 1);
    Function_Register("draw_get_circle_precision", F_GetCirclePrecision, 0);
    Function_Register("draw_enable_drawevent", F_EnableDrawEvent, 1);
    Function_Register("draw_enable_swf_aa", F_EnableSwfAntialias, 1);
    Function_Register("draw_set_swf_aa_level", F_SetSwfAntialiasLevel, 1);
    Function_Register("draw_get_swf_aa_level", F_GetSwfAntialiasLevel, 0);
    Function_Register("draw_enable_skeleton_blendmodes", F_EnableSkeletonBlendModes, 1);
    Function_Register("draw_get_enable_skeleton_blendmodes", F_GetSkeletonBlendModes, 0);
    // Registered here despite its shader_ prefix, because it only sets the Draw_CornerIds switch.
    Function_Register("shader_enable_corner_id", F_EnableCornerId, 1);
}
