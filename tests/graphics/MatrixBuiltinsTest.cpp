// The matrix and matrix-stack built-ins as scripts call them.
#include "graphics/DeviceTestSupport.h"
#include "graphics/ScriptCall.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/MatrixBuiltins.h"
#include "runner/graphics/MatrixStack.h"
#include "runner/graphics/ScriptMatrix.h"

#include <array>
#include <cstring>

namespace {

using Floats = std::vector<float>;

// Wraps floats in a script array value through Value_SetFloatArray.
RValue ArrayOf(const Floats& values)
{
    RValue v;
    Value_SetFloatArray(&v, values.data(), static_cast<int32_t>(values.size()));
    return v;
}

// A matrix as the 16-element array that scripts pass around, in the order of m.m.
RValue MatrixValue(const Matrix4x4& m) { return ArrayOf(Floats(m.m, m.m + 16)); }

// The elements of an array result, which is released.
Floats Elements(RValue value)
{
    Floats out;
    // Only the first row is read; a non-array or row-less value gives an empty vector, which
    // ExpectNear then rejects by size.
    if (Value_IsArrayValue(&value) && value.pArray->rowCount > 0) {
        const RefArrayRow& row = value.pArray->rows[0];
        for (int32_t i = 0; i < row.length; ++i)
            out.push_back(static_cast<float>(row.items[i].val));
    }
    Value_Release(&value);
    return out;
}

double Number(RValue value)
{
    // -12345 marks a non-number result, so it can't be mistaken for the 0 that failing built-ins
    // return.
    double x = Value_Kind(&value) == VALUE_NUMBER ? value.val : -12345;
    Value_Release(&value);
    return x;
}

void ExpectNear(const Floats& actual, const Floats& expected)
{
    // ASSERT here ends only this helper, so a size mismatch skips the element loop while the test
    // goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "element " << i;
}

Floats Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// The renderer's stored matrices, all identity, behind a device that
// counts how often they are stored.
struct StoredMatrices {
    // scope is built before this body runs, so the recording device exists when identity is
    // stored. Forget then makes Sets start from 0 and leaves these setup stores uncounted.
    StoredMatrices()
    {
        Matrix4x4 identity;
        Matrix_SetIdentity(identity);
        Graphics_SetMatrices(&identity, &identity, &identity);
        scope.device.Forget();
    }
    int Sets() const { return scope.device.matrixChanges; }
    RecordingDeviceScope scope;
};

class MatrixBuiltinsTest : public ::testing::Test {
protected:
    // true registers the stack built-ins too.
    void SetUp() override { Matrix_RegisterBuiltins(true); }
    ScriptCalls calls;
    StoredMatrices stored;
};

TEST_F(MatrixBuiltinsTest, BuildAndTransformAVertex)
{
    // Only the sixth of the nine arguments is non-trivial (90), and (1, 0, 0) must come out as (0,
    // -1, 0).
    RValue m = calls.Call("matrix_build", {Real(0), Real(0), Real(0), Real(0), Real(0), Real(90), Real(1), Real(1), Real(1)});
    ExpectNear(Elements(calls.Call("matrix_transform_vertex", {m, Real(1), Real(0), Real(0)})), {0, -1, 0});
    Value_Release(&m);
    EXPECT_TRUE(calls.reports.empty());

    // A wrong argument count returns 0 and reports an error instead of building.
    EXPECT_EQ(Number(calls.Call("matrix_build", {Real(1), Real(2)})), 0);
    EXPECT_TRUE(calls.OnlyReport("Illegal argument count or type", true));
    // A short array is refused rather than read past its end.
    EXPECT_EQ(Number(calls.Call("matrix_transform_vertex", {ArrayOf({1, 2, 3}), Real(1), Real(0), Real(0)})), 0);
    EXPECT_TRUE(calls.OnlyReport("Illegal argument type", true));
}

TEST_F(MatrixBuiltinsTest, MultiplyAndItsRaisedErrors)
{
    Matrix4x4 move;
    Matrix_BuildTranslation(move, 1, 2, 3);
    // Multiplying by identity must give the translation back unchanged.
    ExpectNear(Elements(calls.Call("matrix_multiply", {MatrixValue(move), ArrayOf(Identity())})),
               Floats(move.m, move.m + 16));
    EXPECT_TRUE(calls.reports.empty());

    struct Case {
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {{ArrayOf(Identity())}, "Illegal argument count expected 2 got 1"},
        {{ArrayOf(Identity()), Real(3)}, "Illegal argument type expected array"},
        {{ArrayOf(Identity()), ArrayOf(Floats(15, 1.0f))}, "Illegal matrix expected array with 16 elements"},
    };
    // Each bad call returns 0 and reports its own message.
    for (Case& c : cases) {
        EXPECT_EQ(Number(calls.Call("matrix_multiply", c.args)), 0);
        EXPECT_TRUE(calls.OnlyReport(c.message, true)) << c.message;
    }
}

TEST_F(MatrixBuiltinsTest, ProjectionsAndTheirZeroSizeChecks)
{
    // Given a zero first argument, the orthographic build yields identity with no report; the
    // perspective build below refuses the same arguments.
    ExpectNear(Elements(calls.Call("matrix_build_projection_ortho", {Real(0), Real(100), Real(1), Real(10)})),
               Identity());
    // fov 90, aspect 2, near 1, far 11: the y scale is 1/tan(45) = 1, the x scale is 1 / 2 = 0.5,
    // the z scale is 11 / 10 = 1.1 and the z offset is -(1 * 11) / 10 = -1.1.
    ExpectNear(Elements(calls.Call("matrix_build_projection_perspective_fov", {Real(90), Real(2), Real(1), Real(11)})),
               {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0});
    EXPECT_TRUE(calls.reports.empty());
    EXPECT_EQ(Number(calls.Call("matrix_build_projection_perspective", {Real(0), Real(100), Real(1), Real(10)})), 0);
    EXPECT_TRUE(calls.OnlyReport("matrix_build_projection_perspective() - can't have width or height of zero", true));
    EXPECT_EQ(Number(calls.Call("matrix_build_projection_perspective_fov", {Real(60), Real(0), Real(1), Real(10)})), 0);
    EXPECT_TRUE(calls.OnlyReport("can't have fov or aspect of zero", true));
    ExpectNear(Elements(calls.Call("matrix_build_identity")), Identity());
}

TEST_F(MatrixBuiltinsTest, GetAndSetStoredMatricesWithChecks)
{
    Matrix4x4 world;
    Matrix_BuildScale(world, 2, 3, 4);
    // Type 2 is a valid matrix slot, and the device must see exactly one store.
    EXPECT_EQ(Number(calls.Call("matrix_set", {Real(2), MatrixValue(world)})), 0);
    EXPECT_EQ(stored.Sets(), 1);
    ExpectNear(Elements(calls.Call("matrix_get", {Real(2)})), Floats(world.m, world.m + 16));

    // 3 and -1 both fall outside the valid types and are refused by get and set alike.
    for (double type : {3.0, -1.0}) {
        EXPECT_EQ(Number(calls.Call("matrix_get", {Real(type)})), 0);
        EXPECT_TRUE(calls.OnlyReport("Illegal matrix type", true));
        calls.Call("matrix_set", {Real(type), MatrixValue(world)});
        EXPECT_TRUE(calls.OnlyReport("Illegal matrix type", true));
    }
    // A number and a 17-element array are both refused as matrices.
    calls.Call("matrix_set", {Real(1), Real(5)});
    EXPECT_TRUE(calls.OnlyReport("Illegal matrix", true));
    calls.Call("matrix_set", {Real(1), ArrayOf(Floats(17, 0.0f))});
    EXPECT_TRUE(calls.OnlyReport("Illegal matrix", true));
    EXPECT_EQ(stored.Sets(), 1);  // nothing stored by a refused call
}

TEST_F(MatrixBuiltinsTest, FrustumFromTheStoredViewAndProjection)
{
    float eye[3] = {0, 0, -10}, target[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    Matrix4x4 view, projection;
    Matrix_BuildLookAt(view, eye, target, up);
    Matrix_BuildPerspectiveFov(projection, 90 * Matrix_DegToRad, 1, 1, 100);
    Graphics_SetMatrices(nullptr, &view, &projection);
    calls.Call("frustum_build");
    // The eye is 10 units from the origin inside a 90 degree frustum spanning 1 to 100, so a unit
    // sphere there is in view; one at z = -20 lies behind the eye.
    EXPECT_EQ(Number(calls.Call("frustum_test_sphere", {Real(0), Real(0), Real(0), Real(1)})), 1);
    EXPECT_EQ(Number(calls.Call("frustum_test_sphere", {Real(0), Real(0), Real(-20), Real(1)})), 0);
}

TEST_F(MatrixBuiltinsTest, StackPushComposesAndErrorsLeaveItUnchanged)
{
    // Graphics_MatrixStack is global, so each stack test clears it first.
    calls.Call("matrix_stack_clear");
    EXPECT_EQ(Number(calls.Call("matrix_stack_is_empty")), 1);
    Matrix4x4 m, n, expected;
    Matrix_BuildTranslation(m, 5, 0, 0);
    Matrix_BuildRotationZ(n, 90);
    calls.Call("matrix_stack_push", {MatrixValue(m)});
    calls.Call("matrix_stack_push", {MatrixValue(n)});
    Matrix_Multiply(expected, n, m);  // n x m x identity base
    ExpectNear(Elements(calls.Call("matrix_stack_top")), Floats(expected.m, expected.m + 16));
    EXPECT_EQ(Number(calls.Call("matrix_stack_is_empty")), 0);

    // None of these four bad calls may change the stack: two entries remain and the top is still n
    // x m.
    calls.Call("matrix_stack_push", {Real(1)});
    EXPECT_TRUE(calls.OnlyReport("matrix_stack_push() - argument must be matrix", false));
    calls.Call("matrix_stack_push", {ArrayOf({1, 2})});
    EXPECT_TRUE(calls.OnlyReport("matrix_stack_multiply() - matrix not valid", true));
    calls.Call("matrix_stack_set", {Real(1)});
    EXPECT_TRUE(calls.OnlyReport("matrix_stack_set() - expects matrix", false));
    calls.Call("matrix_stack_set", {ArrayOf({1, 2})});
    EXPECT_TRUE(calls.OnlyReport("matrix_stack_set() - Illegal matrix", true));
    EXPECT_EQ(Graphics_MatrixStack.TopIndex(), 2);
    ExpectNear(Elements(calls.Call("matrix_stack_top")), Floats(expected.m, expected.m + 16));

    // matrix_stack_set replaces only the top entry.
    calls.Call("matrix_stack_set", {ArrayOf(Identity())});
    ExpectNear(Elements(calls.Call("matrix_stack_top")), Identity());
    calls.Call("matrix_stack_pop");
    calls.Call("matrix_stack_pop");
    calls.Call("matrix_stack_pop");  // at the base: the base becomes the identity
    EXPECT_EQ(Number(calls.Call("matrix_stack_is_empty")), 1);
    ExpectNear(Elements(calls.Call("matrix_stack_top")), Identity());
    EXPECT_TRUE(calls.reports.empty());
}

TEST_F(MatrixBuiltinsTest, StackHoldsFiftyPushes)
{
    calls.Call("matrix_stack_clear");
    // Pushes with no argument: fifty fit, and the fifty-first reports a full stack and leaves the
    // top index at 50.
    for (int i = 0; i < 50; ++i)
        calls.Call("matrix_stack_push");
    EXPECT_TRUE(calls.reports.empty());
    calls.Call("matrix_stack_push");
    EXPECT_TRUE(calls.OnlyReport("matrix_stack_push() - stack is full", true));
    EXPECT_EQ(Graphics_MatrixStack.TopIndex(), 50);
    // Cleared again so the global stack does not carry fifty entries into other tests.
    calls.Call("matrix_stack_clear");
}

TEST(MatrixBuiltinsRegistration, StackBuiltinsOnlyWithTheNewerObjectModel)
{
    ScriptCalls calls;
    // Without the flag, the matrix and frustum built-ins are registered but the stack ones are
    // not.
    Matrix_RegisterBuiltins(false);
    EXPECT_TRUE(calls.Registered("matrix_build"));
    EXPECT_TRUE(calls.Registered("frustum_test_sphere"));
    EXPECT_FALSE(calls.Registered("matrix_stack_push"));
    // The table is emptied so the second registration is checked on its own.
    Function_ClearTable();
    Matrix_RegisterBuiltins(true);
    EXPECT_TRUE(calls.Registered("matrix_stack_push"));
    EXPECT_TRUE(calls.Registered("matrix_stack_top"));
}

}  // namespace
