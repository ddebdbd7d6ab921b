// Script built-ins over the matrix builders. Stored matrices are reached
// through the device's hooks; error reports follow the engine's two kinds
// (fatal and non-fatal), and no built-in changes a stored matrix or the
// stack when it reports an error.

#include "runner/graphics/MatrixBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/graphics/Frustum.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/MatrixStack.h"
#include "runner/graphics/ScriptMatrix.h"
#include "runner/graphics/Transform.h"

// The one stack every stack built-in acts on; it is cleared only when the stack built-ins are
// registered.
MatrixStack Graphics_MatrixStack;

namespace {

// The indices passed to the device hooks; ReadMatrixType accepts only these three.
enum : int32_t { kMatrixView = 0, kMatrixProjection = 1, kMatrixWorld = 2 };

// Most built-ins call this first, so a built-in that stops on an error returns the number 0.
void SetReal(RValue& result, double x)
{
    Value_Release(&result);
    result.val = x;
    result.kind = VALUE_NUMBER;
}

// The script result is a 16-element array in storage order.
void SetMatrixResult(RValue& result, const Matrix4x4& m) { Value_SetFloatArray(&result, m.m, 16); }

// Error_Show with the flag set is the fatal of the two kinds; the stack built-ins pass false for
// their non-fatal reports.
void Fatal(const char* message) { Error_Show(message, true); }

bool ReadMatrixType(const RValue* args, int32_t* type)
{
    *type = VXGI32(args, 0);
    // The unsigned cast turns a negative type into a huge value, e.g. -1 becomes 4294967295, so
    // one comparison rejects both ends; `*type` is written even when rejected.
    if (static_cast<uint32_t>(*type) > kMatrixWorld) {
        Fatal("Illegal matrix type");
        return false;
    }
    return true;
}

// Returns a copy taken through the device hook at the time of the call.
Matrix4x4 StoredMatrix(int32_t type)
{
    Matrix4x4 m;
    Graphics_GetMatrix(type, m.m);
    return m;
}

void Vec3At(const RValue* args, int first, float out[3])
{
    // Reads args[first], args[first + 1] and args[first + 2] as floats.
    for (int i = 0; i < 3; ++i)
        out[i] = VXGF(args, first + i);
}

void F_MatrixGet(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    int32_t type = 0;
    SetReal(result, 0);
    if (ReadMatrixType(args, &type))
        SetMatrixResult(result, StoredMatrix(type));
}

void F_MatrixSet(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    int32_t type = 0;
    SetReal(result, 0);
    if (!ReadMatrixType(args, &type))
        return;
    Matrix4x4 m;
    // The type is checked first, so a bad type reports that error even when the matrix is bad too.
    if (argc != 2 || !Value_ReadMatrix(&args[1], m)) {
        Fatal("Illegal matrix");
        return;
    }
    Graphics_SetMatrix(type, m.m);
}

void F_MatrixBuildIdentity(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Matrix4x4 m;
    Matrix_SetIdentity(m);
    SetMatrixResult(result, m);
}

void F_MatrixBuild(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    SetReal(result, 0);
    if (argc != 9) {
        Fatal("Illegal argument count or type");
        return;
    }
    float a[9];
    // Arguments in order: x, y, z, the three angles in degrees, then the three scales.
    for (int i = 0; i < 9; ++i)
        a[i] = VXGF(args, i);
    Matrix4x4 m;
    Matrix_BuildTransform(m, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    SetMatrixResult(result, m);
}

void F_MatrixBuildLookAt(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    float from[3], to[3], up[3];
    // Arguments 0-2 are the eye, 3-5 the target and 6-8 the up vector.
    Vec3At(args, 0, from);
    Vec3At(args, 3, to);
    Vec3At(args, 6, up);
    Matrix4x4 m;
    Matrix_BuildLookAt(m, from, to, up);
    SetMatrixResult(result, m);
}

void F_MatrixBuildOrtho(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Matrix4x4 m;
    // No zero check here: a degenerate size silently yields the builder's identity, unlike the two
    // perspective built-ins, which report it.
    Matrix_BuildOrtho(m, VXGF(args, 0), VXGF(args, 1), VXGF(args, 2), VXGF(args, 3));
    SetMatrixResult(result, m);
}

void F_MatrixBuildPerspective(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    float width = VXGF(args, 0), height = VXGF(args, 1), znear = VXGF(args, 2), zfar = VXGF(args, 3);
    SetReal(result, 0);
    // znear == zfar is not checked here and gives the builder's identity.
    if (width == 0.0f || height == 0.0f) {
        Fatal("matrix_build_projection_perspective() - can't have width or height of zero");
        return;
    }
    Matrix4x4 m;
    Matrix_BuildPerspective(m, width, height, znear, zfar);
    SetMatrixResult(result, m);
}

void F_MatrixBuildPerspectiveFov(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    float fov = VXGF(args, 0), aspect = VXGF(args, 1), znear = VXGF(args, 2), zfar = VXGF(args, 3);
    SetReal(result, 0);
    if (fov == 0.0f || aspect == 0.0f) {
        Fatal("matrix_build_projection_perspective_fov() - can't have fov or aspect of zero");
        return;
    }
    Matrix4x4 m;
    // The script passes degrees, e.g. 60 becomes about 1.047 radians.
    Matrix_BuildPerspectiveFov(m, fov * Matrix_DegToRad, aspect, znear, zfar);
    SetMatrixResult(result, m);
}

void F_MatrixMultiply(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    // These checks use Error_Raise instead of Error_Show, in the order count, array type, then
    // 16-element read.
    SetReal(result, 0);
    if (argc != 2) {
        Error_Raise("Illegal argument count expected 2 got %d", argc);
        return;
    }
    if (!Value_IsArrayValue(&args[0]) || !Value_IsArrayValue(&args[1])) {
        Error_Raise("Illegal argument type expected array");
        return;
    }
    Matrix4x4 a, b;
    if (!Value_ReadMatrix(&args[0], a) || !Value_ReadMatrix(&args[1], b)) {
        Error_Raise("Illegal matrix expected array with 16 elements");
        return;
    }
    Matrix4x4 product;
    Matrix_Multiply(product, a, b);
    SetMatrixResult(result, product);
}

// An array with fewer (or more) than 16 elements in its first row is
// refused like any other non-matrix instead of being read past its end.
void F_MatrixTransformVertex(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    // On success the result becomes a 3-element array of the transformed x, y and z, read from
    // arguments 1 to 3.
    SetReal(result, 0);
    Matrix4x4 m;
    if (!Value_ReadMatrix(&args[0], m)) {
        Fatal("Illegal argument type");
        return;
    }
    float in[3], out[3];
    Vec3At(args, 1, in);
    Matrix_TransformPoint(m, in, out);
    Value_SetFloatArray(&result, out, 3);
}

void F_FrustumBuild(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Matrix4x4 viewProjection;
    // View times projection, so the view acts first; the planes come from the matrices stored now
    // and must be rebuilt after either changes.
    Matrix_Multiply(viewProjection, StoredMatrix(kMatrixView), StoredMatrix(kMatrixProjection));
    Frustum_Build(Graphics_FrustumPlanes, viewProjection);
    SetReal(result, 0);
}

void F_FrustumTestSphere(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    // Tests against the planes left by the last frustum_build; the four arguments are passed on in
    // order and the result is 1 or 0.
    bool inside = Frustum_TestSphere(Graphics_FrustumPlanes, VXGF(args, 0), VXGF(args, 1), VXGF(args, 2),
                                     VXGF(args, 3));
    SetReal(result, inside ? 1 : 0);
}

void F_MatrixStackClear(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Graphics_MatrixStack.Clear();
    SetReal(result, 0);
}

void F_MatrixStackIsEmpty(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    SetReal(result, Graphics_MatrixStack.IsEmpty() ? 1 : 0);
}

void F_MatrixStackPush(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    SetReal(result, 0);
    // The full check comes first, so even a push without an argument is refused on a full stack.
    if (Graphics_MatrixStack.IsFull()) {
        Fatal("matrix_stack_push() - stack is full");
        return;
    }
    if (argc < 1) {
        Graphics_MatrixStack.Push();
        return;
    }
    // A non-array is the non-fatal kind, while an array that does not read as a matrix is fatal.
    if (!Value_IsArrayValue(&args[0])) {
        Error_Show("matrix_stack_push() - argument must be matrix", false);
        return;
    }
    Matrix4x4 m;
    if (!Value_ReadMatrix(&args[0], m)) {
        Fatal("matrix_stack_multiply() - matrix not valid");
        return;
    }
    Graphics_MatrixStack.PushMultiply(m);
}

void F_MatrixStackPop(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Graphics_MatrixStack.Pop();
    SetReal(result, 0);
}

void F_MatrixStackSet(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    SetReal(result, 0);
    // A missing or non-array argument is non-fatal; an array that does not read as a matrix is
    // fatal, and the top is left unchanged either way.
    if (argc != 1 || !Value_IsArrayValue(&args[0])) {
        Error_Show("matrix_stack_set() - expects matrix", false);
        return;
    }
    Matrix4x4 m;
    if (!Value_ReadMatrix(&args[0], m)) {
        Fatal("matrix_stack_set() - Illegal matrix");
        return;
    }
    Graphics_MatrixStack.SetTop(m);
}

void F_MatrixStackTop(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // No error path: the top is always returned as a 16-element array.
    SetMatrixResult(result, Graphics_MatrixStack.Top());
}

// The argument count is passed on to Function_Register with the name and function.
struct BuiltinRecord {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// These are registered whatever the object model.
constexpr BuiltinRecord kMatrixBuiltins[] = {
    {"matrix_get", F_MatrixGet, 1},
    {"matrix_set", F_MatrixSet, 2},
    {"matrix_build_identity", F_MatrixBuildIdentity, 0},
    {"matrix_build", F_MatrixBuild, 9},
    {"matrix_build_lookat", F_MatrixBuildLookAt, 9},
    {"matrix_build_projection_ortho", F_MatrixBuildOrtho, 4},
    {"matrix_build_projection_perspective", F_MatrixBuildPerspective, 4},
    {"matrix_build_projection_perspective_fov", F_MatrixBuildPerspectiveFov, 4},
    {"matrix_multiply", F_MatrixMultiply, 2},
    {"matrix_transform_vertex", F_MatrixTransformVertex, 4},
    {"frustum_build", F_FrustumBuild, 0},
    {"frustum_test_sphere", F_FrustumTestSphere, 4},
};

// `matrix_stack_push` takes an optional matrix although it is registered
// with no arguments.
constexpr BuiltinRecord kMatrixStackBuiltins[] = {
    {"matrix_stack_clear", F_MatrixStackClear, 0},
    {"matrix_stack_is_empty", F_MatrixStackIsEmpty, 0},
    {"matrix_stack_push", F_MatrixStackPush, 0},
    {"matrix_stack_pop", F_MatrixStackPop, 0},
    {"matrix_stack_set", F_MatrixStackSet, 1},
    {"matrix_stack_top", F_MatrixStackTop, 0},
};

}  // namespace

void Matrix_RegisterBuiltins(bool newObjectModel)
{
    for (const BuiltinRecord& b : kMatrixBuiltins)
        Function_Register(b.name, b.function, b.argc);
    // The stack built-ins are registered only for the new object model, and only on that path is
    // the stack cleared, after their registration.
    if (!newObjectModel)
        return;
    for (const BuiltinRecord& b : kMatrixStackBuiltins)
        Function_Register(b.name, b.function, b.argc);
    Graphics_MatrixStack.Clear();
}
