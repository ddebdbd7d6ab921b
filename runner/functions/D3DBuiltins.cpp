// The 3-D drawing state, camera, world-transform and light built-ins.
#include "runner/functions/D3DBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/graphics/D3DLights.h"
#include "runner/graphics/D3DState.h"
#include "runner/graphics/DrawDepth.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/ScriptMatrix.h"

// Named apart from the folder's other built-in files, which share unity batches.
namespace d3d_state_builtins {
namespace {

// Reads three consecutive float arguments starting at first.
void Vec3Of(const RValue* args, int first, float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = VXGF(args, first + i);
}

void F_D3DStart(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Both d3d_start and d3d_end always answer 1.
    Graphics_Set3DMode(true);
    Builtin_SetNumber(result, 1);
}

void F_D3DEnd(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Graphics_Set3DMode(false);
    Builtin_SetNumber(result, 1);
}

void F_SetHidden(RValue&, CInstance*, CInstance*, int, RValue* args) { RenderState_SetHidden(VXGB(args, 0)); }
void F_SetPerspective(RValue&, CInstance*, CInstance*, int, RValue* args) { RenderState_SetPerspective(VXGB(args, 0)); }
void F_SetDepth(RValue&, CInstance*, CInstance*, int, RValue* args) { Graphics_SetDrawDepth(VXGF(args, 0)); }
void F_SetCulling(RValue&, CInstance*, CInstance*, int, RValue* args) { RenderState_SetCulling(VXGB(args, 0)); }
void F_SetShading(RValue&, CInstance*, CInstance*, int, RValue* args) { RenderState_SetShading(VXGB(args, 0)); }
void F_SetZWrite(RValue&, CInstance*, CInstance*, int, RValue* args) { RenderState_SetZWrite(VXGB(args, 0)); }
void F_SetLighting(RValue&, CInstance*, CInstance*, int, RValue* args) { D3DLight_SetLighting(VXGB(args, 0)); }

void F_GetLighting(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Builtin_SetNumber(result, D3DLight_GetLighting() ? 1 : 0);
}

// The colour is a number truncated to its low 32 bits; start and end keep
// their low 16 bits as signed values in the fog setter.
void F_SetFog(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    // Read as a 64-bit integer so that large colour numbers keep their low bits: 4294967551
    // becomes 255.
    const uint32_t word = static_cast<uint32_t>(VXGInt64(args, 1));
    RenderState_SetFog(VXGB(args, 0), word, VXGI32(args, 2), VXGI32(args, 3));
}

void F_SetProjection(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    float from[3], to[3], up[3];
    // The camera from arguments 0-2, the target from 3-5 and the up vector from 6-8; the extended
    // form adds four more arguments, 9-12.
    Vec3Of(args, 0, from);
    Vec3Of(args, 3, to);
    Vec3Of(args, 6, up);
    Graphics_SetProjection(from, to, up);
}

void F_SetProjectionExt(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    float from[3], to[3], up[3];
    Vec3Of(args, 0, from);
    Vec3Of(args, 3, to);
    Vec3Of(args, 6, up);
    Graphics_SetProjectionExt(from, to, up, VXGF(args, 9), VXGF(args, 10), VXGF(args, 11), VXGF(args, 12));
}

void F_SetProjectionOrtho(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    Graphics_SetProjectionOrtho(VXGF(args, 0), VXGF(args, 1), VXGF(args, 2), VXGF(args, 3), VXGF(args, 4));
}

void F_SetProjectionPerspective(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    Graphics_SetProjectionPerspective(VXGF(args, 0), VXGF(args, 1), VXGF(args, 2), VXGF(args, 3), VXGF(args, 4));
}

// The transform a set or add built-in composes, from its arguments.
enum class TransformKind { Identity, Translation, Scaling, RotationX, RotationY, RotationZ, RotationAxis };

// Kind is fixed per instantiation, so each built-in takes one branch. Every enumerator writes t,
// so it is never returned unset.
template <TransformKind Kind>
Matrix4x4 BuildTransform(const RValue* args)
{
    Matrix4x4 t;
    switch (Kind) {
    case TransformKind::Identity: Matrix_SetIdentity(t); break;
    case TransformKind::Translation: Matrix_BuildTranslation(t, VXGF(args, 0), VXGF(args, 1), VXGF(args, 2)); break;
    case TransformKind::Scaling: Matrix_BuildScale(t, VXGF(args, 0), VXGF(args, 1), VXGF(args, 2)); break;
    case TransformKind::RotationX: Matrix_BuildRotationX(t, VXGF(args, 0)); break;
    case TransformKind::RotationY: Matrix_BuildRotationY(t, VXGF(args, 0)); break;
    case TransformKind::RotationZ: Matrix_BuildRotationZ(t, VXGF(args, 0)); break;
    case TransformKind::RotationAxis: {
        float axis[3];
        Vec3Of(args, 0, axis);
        // The script's angle is passed negated to the axis rotation; the axis comes from arguments
        // 0-2.
        Matrix_BuildRotationAxis(t, axis, -VXGF(args, 3));
        break;
    }
    }
    return t;
}

template <TransformKind Kind>
void F_TransformSet(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    D3D_TransformSet(BuildTransform<Kind>(args));
}

template <TransformKind Kind>
void F_TransformAdd(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    // There is no add row for Identity in the tables, though the template would allow one.
    D3D_TransformAdd(BuildTransform<Kind>(args));
}

void F_TransformVertex(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    float in[3], out[3];
    Vec3Of(args, 0, in);
    D3D_TransformVertex(in, out);
    // The answer is a three-element array of the transformed x, y and z.
    Value_SetFloatArray(&result, out, 3);
}

void F_StackClear(RValue&, CInstance*, CInstance*, int, RValue*) { D3DTransformStack_Clear(); }

// The stack calls report 1 or 0 according to the bool that each stack operation returns.
void SetActed(RValue& result, bool acted) { Builtin_SetNumber(result, acted ? 1 : 0); }
void F_StackEmpty(RValue& result, CInstance*, CInstance*, int, RValue*) { SetActed(result, D3DTransformStack_Empty()); }
void F_StackPush(RValue& result, CInstance*, CInstance*, int, RValue*) { SetActed(result, D3DTransformStack_Push()); }
void F_StackPop(RValue& result, CInstance*, CInstance*, int, RValue*) { SetActed(result, D3DTransformStack_Pop()); }
void F_StackTop(RValue& result, CInstance*, CInstance*, int, RValue*) { SetActed(result, D3DTransformStack_Top()); }
void F_StackDiscard(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    SetActed(result, D3DTransformStack_Discard());
}

// Shown by the light built-ins whose define or enable call returns false.
void LightIndexError() { Error_Show("Light index out of range - must be between 0 and 7 (inclusive)", false); }

void F_LightDefineDirection(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    if (!D3DLight_DefineDirection(VXGI32(args, 0), VXGF(args, 1), VXGF(args, 2), VXGF(args, 3), VXGU32(args, 4)))
        LightIndexError();
}

void F_LightDefinePoint(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    if (!D3DLight_DefinePoint(VXGI32(args, 0), VXGF(args, 1), VXGF(args, 2), VXGF(args, 3), VXGF(args, 4),
                              VXGU32(args, 5)))
        LightIndexError();
}

void F_LightEnable(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    if (!D3DLight_Enable(VXGI32(args, 0), VXGB(args, 1)))
        LightIndexError();
}

void F_LightDefineAmbient(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    // Read as a signed 32-bit integer and reinterpreted as unsigned, unlike the 64-bit read used
    // for the fog colour.
    D3DLight_SetAmbient(static_cast<uint32_t>(VXGI32(args, 0)));
}

void F_LightGet(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    // Registered with -1 in its table, so the argument count is checked here; a wrong count shows
    // an error and sets no result.
    if (argc != 1) {
        Error_Show("draw_light_get() - wrong number of arguments - should take light index", false);
        return;
    }
    const D3DLight* light = D3DLight_Get(VXGI32(args, 0));
    if (light == nullptr) {
        Error_Show("draw_light_get() - light index out of range", false);
        return;
    }
    // A directional light (kind 0) reports its direction, any other kind its position and range;
    // either way four floats are read.
    const float* place = light->kind == 0 ? light->direction : light->posRange;
    // Seven values: enabled, kind, the four place values, then the colour word.
    Value_SetRealArray(&result, 7, static_cast<double>(light->enabled), static_cast<double>(light->kind),
                       static_cast<double>(place[0]), static_cast<double>(place[1]), static_cast<double>(place[2]),
                       static_cast<double>(place[3]), static_cast<double>(D3DLight_ColourWord(*light)));
}

void F_LightGetAmbient(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Builtin_SetNumber(result, static_cast<double>(D3DLight_GetAmbient()));
}

struct BuiltinRow {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// The old-model table: render state, projections, transforms, the transform stack and the d3d_
// light rows.
const BuiltinRow kD3DState[] = {
    {"d3d_start", F_D3DStart, 0},
    {"d3d_end", F_D3DEnd, 0},
    {"d3d_set_hidden", F_SetHidden, 1},
    {"d3d_set_perspective", F_SetPerspective, 1},
    {"d3d_set_depth", F_SetDepth, 1},
    {"d3d_set_culling", F_SetCulling, 1},
    {"d3d_set_shading", F_SetShading, 1},
    {"d3d_set_zwriteenable", F_SetZWrite, 1},
    {"d3d_set_fog", F_SetFog, 4},
    {"d3d_set_lighting", F_SetLighting, 1},
    {"d3d_set_projection", F_SetProjection, 9},
    {"d3d_set_projection_ext", F_SetProjectionExt, 13},
    {"d3d_set_projection_ortho", F_SetProjectionOrtho, 5},
    {"d3d_set_projection_perspective", F_SetProjectionPerspective, 5},
    {"d3d_transform_set_identity", F_TransformSet<TransformKind::Identity>, 0},
    {"d3d_transform_set_translation", F_TransformSet<TransformKind::Translation>, 3},
    {"d3d_transform_set_scaling", F_TransformSet<TransformKind::Scaling>, 3},
    {"d3d_transform_set_rotation_x", F_TransformSet<TransformKind::RotationX>, 1},
    {"d3d_transform_set_rotation_y", F_TransformSet<TransformKind::RotationY>, 1},
    {"d3d_transform_set_rotation_z", F_TransformSet<TransformKind::RotationZ>, 1},
    {"d3d_transform_set_rotation_axis", F_TransformSet<TransformKind::RotationAxis>, 4},
    {"d3d_transform_add_translation", F_TransformAdd<TransformKind::Translation>, 3},
    {"d3d_transform_add_scaling", F_TransformAdd<TransformKind::Scaling>, 3},
    {"d3d_transform_add_rotation_x", F_TransformAdd<TransformKind::RotationX>, 1},
    {"d3d_transform_add_rotation_y", F_TransformAdd<TransformKind::RotationY>, 1},
    {"d3d_transform_add_rotation_z", F_TransformAdd<TransformKind::RotationZ>, 1},
    {"d3d_transform_add_rotation_axis", F_TransformAdd<TransformKind::RotationAxis>, 4},
    {"d3d_transform_vertex", F_TransformVertex, 3},
    {"d3d_transform_stack_clear", F_StackClear, 0},
    {"d3d_transform_stack_empty", F_StackEmpty, 0},
    {"d3d_transform_stack_push", F_StackPush, 0},
    {"d3d_transform_stack_pop", F_StackPop, 0},
    {"d3d_transform_stack_top", F_StackTop, 0},
    {"d3d_transform_stack_discard", F_StackDiscard, 0},
    {"d3d_light_define_direction", F_LightDefineDirection, 5},
    {"d3d_light_define_point", F_LightDefinePoint, 6},
    {"d3d_light_enable", F_LightEnable, 2},
    {"d3d_light_define_ambient", F_LightDefineAmbient, 1},
};

// The new-model table reuses the same light functions under draw_ names and adds the getters.
const BuiltinRow kDrawLights[] = {
    {"draw_set_lighting", F_SetLighting, 1},
    {"draw_get_lighting", F_GetLighting, 0},
    {"draw_light_define_direction", F_LightDefineDirection, 5},
    {"draw_light_define_point", F_LightDefinePoint, 6},
    {"draw_light_enable", F_LightEnable, 2},
    {"draw_light_define_ambient", F_LightDefineAmbient, 1},
    {"draw_light_get", F_LightGet, -1},
    {"draw_light_get_ambient", F_LightGetAmbient, 0},
};

void Register(bool newObjectModel)
{
    // The new model registers only the draw_ light rows and returns, so the d3d_ rows, shapes and
    // models are then never registered.
    if (newObjectModel) {
        for (const BuiltinRow& row : kDrawLights)
            Function_Register(row.name, row.function, row.argc);
        return;
    }
    for (const BuiltinRow& row : kD3DState)
        Function_Register(row.name, row.function, row.argc);
    D3D_RegisterShapeBuiltins();
    D3D_RegisterModelBuiltins();
}

}  // namespace
}  // namespace d3d_state_builtins

// The only entry point outside the namespace; it forwards the flag to Register.
void D3D_RegisterBuiltins(bool newObjectModel) { d3d_state_builtins::Register(newObjectModel); }
