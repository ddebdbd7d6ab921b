// The vertex_format_* built-ins and their reports.
#include "graphics/ScriptCall.h"
#include "runner/graphics/VertexFormat.h"
#include "runner/graphics/VertexFormatBuiltins.h"

namespace {

// SetUp clears the builder and registers the built-ins before each test; End runs
// vertex_format_end and turns its returned value into the format id.
class VertexFormatBuiltinsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ending first discards any format a previous test left unfinished, so every test starts
        // with the builder idle.
        VertexFormat_End();  // nothing left under construction
        VertexFormat_RegisterBuiltins();
    }
    int32_t End()
    {
        RValue id = calls.Call("vertex_format_end");
        return static_cast<int32_t>(id.val);
    }
    ScriptCalls calls;
};

TEST_F(VertexFormatBuiltinsTest, FixedAddsBuildTheLayout)
{
    calls.Call("vertex_format_begin");
    calls.Call("vertex_format_add_position_3d");
    calls.Call("vertex_format_add_color");
    calls.Call("vertex_format_add_texcoord");
    calls.Call("vertex_format_add_normal");
    int32_t id = End();
    EXPECT_TRUE(calls.reports.empty());
    const VertexFormat* format = VertexFormat_Find(id);
    ASSERT_NE(format, nullptr);
    // Stride 36 is 12 + 4 + 8 + 12, the byte sizes of the four added elements.
    EXPECT_EQ(format->stride, 36u);
    EXPECT_EQ(format->usageMask, 0x1Eu);
    // Deleting by the same id removes the format, so Find returns null.
    calls.Call("vertex_format_delete", {Real(id)});
    EXPECT_EQ(VertexFormat_Find(id), nullptr);
}

TEST_F(VertexFormatBuiltinsTest, CustomElementsAndTheirChecks)
{
    calls.Call("vertex_format_begin");
    calls.Call("vertex_format_add_custom", {Real(VertexType_UByte4), Real(VertexUsage_BlendIndices)});
    // Type 7 is refused, and the element count checked below shows the refused call adds nothing.
    calls.Call("vertex_format_add_custom", {Real(7), Real(1)});
    EXPECT_TRUE(calls.OnlyReport("vertex_format_add_custom(): illegal types", false));
    calls.Call("vertex_format_add_custom", {Real(1), Real(15)});
    EXPECT_TRUE(calls.OnlyReport("vertex_format_add_custom(): illegal usage", false));
    const VertexFormat* format = VertexFormat_Find(End());
    ASSERT_NE(format, nullptr);
    // Only the first custom element is kept; both rejected calls leave the count at 1.
    ASSERT_EQ(format->elements.size(), 1u);
    EXPECT_EQ(format->elements[0].usage, VertexUsage_TexCoord);  // blend indices kept as texcoords
    EXPECT_EQ(format->elements[0].type, VertexType_UByte4);
}

TEST_F(VertexFormatBuiltinsTest, BuilderMisuseIsReportedAndChangesNothing)
{
    // Each case is a misuse made while no format is being built, the arguments it gets and the
    // message it must report.
    struct Case {
        const char* builtin;
        std::vector<RValue> args;
        const char* message;
    } outside[] = {
        {"vertex_format_add_position", {}, "vertex_format_add_position(): haven't started a new format."},
        {"vertex_format_add_colour", {}, "vertex_format_add_colour(): haven't started a new format."},
        {"vertex_format_add_custom", {Real(1), Real(1)}, "vertex_format_add_custom(): haven't started a new format."},
        {"vertex_format_end", {}, "vertex_format_end(): Can't end format, you haven't started one yet."},
        {"vertex_format_begin", {Real(1)}, "vertex_format_begin(): Illegal argument count"},
    };
    for (Case& c : outside) {
        calls.Call(c.builtin, c.args);
        EXPECT_TRUE(calls.OnlyReport(c.message, false)) << c.builtin;
    }
    // None of the misuses, including begin with an argument, leaves a format under construction.
    EXPECT_FALSE(VertexFormat_IsBuilding());

    calls.Call("vertex_format_begin");
    // The second begin is reported and the first build stays open, as the adds that follow still
    // succeed.
    calls.Call("vertex_format_begin");
    EXPECT_TRUE(calls.OnlyReport("Can't start a new format, still creating another one.", false));
    // 32 elements fill the builder, so the next add is reported and dropped while End still yields
    // a 32-element format.
    for (int i = 0; i < 32; ++i)
        calls.Call("vertex_format_add_position");
    calls.Call("vertex_format_add_textcoord");
    EXPECT_TRUE(calls.OnlyReport("vertex_format_add_textcoord(): Too many elements", false));
    const VertexFormat* format = VertexFormat_Find(End());
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->elements.size(), 32u);
}

}  // namespace
