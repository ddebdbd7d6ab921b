// The text built-ins as the graphics group registers them: argument
// order and defaults of every draw form (each must draw exactly what the
// text drawing call with those arguments draws), the text of non-string
// values, the measures and the text state rows.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/CallBuiltin.h"
#include "runner/core/BuiltinTable.h"
#include "runner/data/GameHeader.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/DrawState.h"
#include "runner/data/Text.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/TextureTable.h"
#include "runner/startup/Startup.h"

namespace text_builtins_test {
namespace {

// Flushing first leaves the staging area holding only what draw() adds. A primitive of -1 is taken
// as an empty batch. The closing flush keeps these vertices out of the next Batch.
std::vector<TexturedVertex> Batch(const std::function<void()>& draw)
{
    VertexBatchFlush();
    draw();
    const auto* v = reinterpret_cast<const TexturedVertex*>(g_VertexBatch.staging);
    std::vector<TexturedVertex> out(v, v + (g_VertexBatch.primitive == -1 ? 0 : g_VertexBatch.count));
    VertexBatchFlush();
    return out;
}

// Compares raw bytes, so every vertex field must match exactly, with no tolerance for
// floating-point differences.
bool Same(const std::vector<TexturedVertex>& a, const std::vector<TexturedVertex>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TexturedVertex)) == 0;
}

class TextBuiltinsTest : public ::testing::Test {
protected:
    // The game-header flag is set before registering. Only the group labelled "Graphic.." is
    // registered, and the text state is reset so that a font or alignment from an earlier test
    // does not carry over.
    void SetUp() override
    {
        GameHeader.newObjectModel = true;
        Function_ClearTable();
        for (int32_t i = 0; i < Startup_BuiltinGroupCount(); ++i)
            if (std::strcmp(Startup_BuiltinGroup(i).label, "Graphic..") == 0)
                Startup_BuiltinGroup(i).registrar();
        Text_ResetState();
    }
    void TearDown() override
    {
        Text_Free();
        Texture_FreeAll();
        Function_ClearTable();
    }
};

TEST_F(TextBuiltinsTest, TheGraphicsGroupRegistersEveryRowWithItsArgumentCount)
{
    const struct {
        const char* name;
        int32_t argc;
    } rows[] = {
        {"draw_set_font", 1}, {"draw_get_font", 0}, {"draw_set_halign", 1}, {"draw_get_halign", 0},
        {"draw_set_valign", 1}, {"draw_get_valign", 0}, {"draw_text", 3}, {"draw_text_ext", 5},
        {"draw_text_colour", 8}, {"draw_text_color", 8}, {"draw_text_ext_colour", 10},
        {"draw_text_ext_color", 10}, {"draw_text_transformed", 6}, {"draw_text_ext_transformed", 8},
        {"draw_text_transformed_colour", 11}, {"draw_text_transformed_color", 11},
        {"draw_text_ext_transformed_colour", 13}, {"draw_text_ext_transformed_color", 13},
        {"string_width", 1}, {"string_width_ext", 3}, {"string_height", 1}, {"string_height_ext", 3},
    };
    for (const auto& row : rows) {
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(row.name, &index)) << row.name;
        EXPECT_EQ(Function_Table[index].argc, row.argc) << row.name;
    }
}

TEST_F(TextBuiltinsTest, EachDrawFormPassesItsArgumentsInOrderWithTheShortFormsDefaults)
{
    // A non-default horizontal alignment is set first, so both draw paths run under the same state
    // that is not the default.
    Text_SetHAlign(1);
    const auto n = NumberArg;
    const struct {
        const char* name;
        std::function<std::vector<RValue>()> args;
        // The short forms must draw exactly as Text_Draw does with -1 for both separation and
        // width.
        std::function<void()> expected;
    } rows[] = {
        {"draw_text", [&] { return std::vector<RValue>{n(10), n(20), TextArg("ab\nc")}; },
         [] { Text_Draw(10, 20, "ab\nc", -1, -1); }},
        {"draw_text_ext", [&] { return std::vector<RValue>{n(10), n(20), TextArg("ab cd"), n(30), n(25)}; },
         [] { Text_Draw(10, 20, "ab cd", 30, 25); }},
        {"draw_text_colour",
         [&] { return std::vector<RValue>{n(1), n(2), TextArg("ab"), n(0xFF), n(0xFF00), n(0xFF0000), n(0x80), n(0.5)}; },
         [] { Text_DrawColour(1, 2, "ab", -1, -1, 0xFF, 0xFF00, 0xFF0000, 0x80, 0.5f); }},
        {"draw_text_ext_color",
         [&] {
             return std::vector<RValue>{n(1), n(2), TextArg("ab cd"), n(9), n(25), n(0xFF), n(0xFF00), n(0xFF0000),
                                        n(0x80), n(0.5)};
         },
         [] { Text_DrawColour(1, 2, "ab cd", 9, 25, 0xFF, 0xFF00, 0xFF0000, 0x80, 0.5f); }},
        {"draw_text_transformed",
         [&] { return std::vector<RValue>{n(5), n(6), TextArg("ab\nc"), n(2), n(3), n(30)}; },
         [] { Text_DrawTransformed(5, 6, "ab\nc", -1, -1, 2, 3, 30); }},
        {"draw_text_ext_transformed",
         [&] { return std::vector<RValue>{n(5), n(6), TextArg("ab cd"), n(7), n(25), n(2), n(3), n(30)}; },
         [] { Text_DrawTransformed(5, 6, "ab cd", 7, 25, 2, 3, 30); }},
        {"draw_text_transformed_color",
         [&] {
             return std::vector<RValue>{n(5), n(6), TextArg("ab"), n(2), n(3), n(30), n(1), n(2), n(3), n(4), n(0.25)};
         },
         [] { Text_DrawTransformedColour(5, 6, "ab", -1, -1, 2, 3, 30, 1, 2, 3, 4, 0.25f); }},
        {"draw_text_ext_transformed_colour",
         [&] {
             return std::vector<RValue>{n(5),  n(6), TextArg("ab cd"), n(7), n(25), n(2), n(3),
                                        n(30), n(1), n(2),             n(3), n(4),  n(0.25)};
         },
         [] { Text_DrawTransformedColour(5, 6, "ab cd", 7, 25, 2, 3, 30, 1, 2, 3, 4, 0.25f); }},
    };
    // The expected vertices are drawn first, then the built-in's; each Batch flushes on its own.
    // ASSERT_FALSE keeps two empty batches from passing as equal.
    for (const auto& row : rows) {
        const std::vector<TexturedVertex> expected = Batch(row.expected);
        ASSERT_FALSE(expected.empty()) << row.name;
        const std::vector<TexturedVertex> drawn = Batch([&] {
            RValue result = CallBuiltin(row.name, row.args());
            Value_Release(&result);
        });
        EXPECT_TRUE(Same(drawn, expected)) << row.name << ": " << drawn.size() << " vertices against "
                                           << expected.size();
    }
}

TEST_F(TextBuiltinsTest, NumbersDrawAsStringWritesThemAndTheExtFormWithDefaultsDrawsAsTheShortOne)
{
    // Three arguments select draw_text, and any other count selects draw_text_ext.
    const auto drawn = [](std::vector<RValue> args) {
        const char* name = args.size() == 3 ? "draw_text" : "draw_text_ext";
        return Batch([&] {
            RValue result = CallBuiltin(name, std::move(args));
            Value_Release(&result);
        });
    };
    // Numbers are drawn as string writes them: 12 as "12" and 1.5 as "1.50".
    EXPECT_TRUE(Same(drawn({NumberArg(0), NumberArg(0), NumberArg(12)}), Batch([] { Text_Draw(0, 0, "12", -1, -1); })));
    EXPECT_TRUE(
        Same(drawn({NumberArg(0), NumberArg(0), NumberArg(1.5)}), Batch([] { Text_Draw(0, 0, "1.50", -1, -1); })));
    EXPECT_TRUE(Same(drawn({NumberArg(3), NumberArg(4), TextArg("ab\ncd"), NumberArg(-1), NumberArg(-1)}),
                     drawn({NumberArg(3), NumberArg(4), TextArg("ab\ncd")})));
}

TEST_F(TextBuiltinsTest, MeasuresReadTheirTextThroughTheStringGetter)
{
    // string_width gives the widest line, so "ab\nabcd" measures as "abcd". In string_width_ext,
    // width 25 wraps "ab cd" so that "ab" is its widest line.
    EXPECT_EQ(BuiltinNumber("string_width", {TextArg("ab\nabcd")}), Text_GetWidth("abcd", -1, -1));
    EXPECT_EQ(BuiltinNumber("string_width", {NumberArg(12)}), Text_GetWidth("12", -1, -1));
    EXPECT_EQ(BuiltinNumber("string_width_ext", {TextArg("ab cd"), NumberArg(-1), NumberArg(25)}),
              Text_GetWidth("ab", -1, -1));
    EXPECT_EQ(BuiltinNumber("string_height", {TextArg("a\nb")}), Text_GetHeight("a\nb", -1, -1));
    // A line separation of 20 on two lines gives the height of one "M" line plus 20.
    EXPECT_EQ(BuiltinNumber("string_height_ext", {TextArg("a\nb"), NumberArg(20), NumberArg(-1)}),
              Text_GetHeight("M", -1, -1) + 20);
    EXPECT_EQ(BuiltinNumber("string_height", {TextArg("")}), 0);
}

TEST_F(TextBuiltinsTest, TheStateRowsSetAndReadFontAndAlignments)
{
    EXPECT_EQ(BuiltinNumber("draw_get_font", {}), -1);
    BuiltinNumber("draw_set_font", {NumberArg(3)});
    // Setting font 3 when no such font exists leaves the read-back at -1.
    EXPECT_EQ(BuiltinNumber("draw_get_font", {}), -1) << "no such font";
    BuiltinNumber("draw_set_halign", {NumberArg(2)});
    BuiltinNumber("draw_set_valign", {NumberArg(1)});
    EXPECT_EQ(BuiltinNumber("draw_get_halign", {}), 2);
    EXPECT_EQ(BuiltinNumber("draw_get_valign", {}), 1);
    // A vertical alignment of 7 is out of range and reads back as 0.
    BuiltinNumber("draw_set_valign", {NumberArg(7)});
    EXPECT_EQ(BuiltinNumber("draw_get_valign", {}), 0);
}

}  // namespace
}  // namespace text_builtins_test
