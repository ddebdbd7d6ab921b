// A program's uniform shadow, sampler units and vertex-input check, on
// reflections made by hand (what GL would report for the declarations in
// the comments).
#include "runner/graphics/ShaderProgram.h"

#include "runner/graphics/VertexFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace shader_program_test {
namespace {

// Builds one reflected uniform; offset and size are left unset here and Floats reads them only
// after ShaderProgram_Layout has run on the whole list.
ShaderUniform Uniform(const char* name, ShaderUniformKind kind, int32_t columns, int32_t rows, int32_t elements,
                      bool isArray)
{
    ShaderUniform u;
    u.name = name;
    u.kind = kind;
    u.columns = columns;
    u.rows = rows;
    u.elements = elements;
    u.isArray = isArray;
    return u;
}

// uniform vec2 u_Offsets[4]; uniform vec4 u_Tint; uniform mat4 u_Model;
// uniform float _u_Scale;
ShaderProgram MakeProgram(int32_t type = 2)
{
    // The type defaults to 2; the transpose test builds one program with 1 and one with 2 to
    // compare how a matrix is stored.
    ShaderProgram p;
    p.type = type;
    p.uniforms = {Uniform("u_Offsets", UniformKind_Float, 2, 1, 4, true),
                  Uniform("u_Tint", UniformKind_Float, 4, 1, 1, false),
                  Uniform("u_Model", UniformKind_Matrix, 4, 4, 1, false),
                  Uniform("_u_Scale", UniformKind_Float, 1, 1, 1, false)};
    // Layout must run after all four uniforms are in place, since Floats reads the offset and size
    // it assigns.
    ShaderProgram_Layout(p);
    return p;
}

// Copies u.size bytes out of the shadow from u.offset, read as floats: u_Offsets (vec2 of 4) gives
// 8 floats and u_Model gives 16.
std::vector<float> Floats(const ShaderProgram& p, int32_t uniform)
{
    const ShaderUniform& u = p.uniforms[size_t(uniform)];
    std::vector<float> out(u.size / 4);
    std::memcpy(out.data(), p.shadow.data() + u.offset, u.size);
    return out;
}

TEST(ShaderProgram, ArraysArePackedAndCountedInWholeElements)
{
    ShaderProgram p = MakeProgram();
    const float eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(ShaderProgram_SetUniform(p, 0, eight, sizeof eight));
    EXPECT_EQ(Floats(p, 0), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Both the uniform's flag and the program's flag are expected, so a later upload can tell that
    // something changed and which uniform it was.
    EXPECT_TRUE(p.uniforms[0].dirty && p.dirty);

    // Ten floats are five elements of four: nothing changes.
    const float ten[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    // The refusal is printed to stdout, so the output is captured and searched for the message
    // rather than compared whole.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ShaderProgram_SetUniform(p, 0, ten, sizeof ten));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Trying to set too much data for shader uniform u_Offsets"),
              std::string::npos);
    // One float is no whole element.
    testing::internal::CaptureStdout();
    // Four bytes are less than one 8-byte vec2 element, so the call is refused.
    EXPECT_FALSE(ShaderProgram_SetUniform(p, 0, ten, 4));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("too little data for shader uniform u_Offsets"),
              std::string::npos);
    // After both refusals the shadow still holds the first write, so a refused set writes nothing
    // at all.
    EXPECT_EQ(Floats(p, 0), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));

    // Three floats: one whole element and a remainder, which stays inside.
    const float three[3] = {10, 11, 12};
    // Twelve bytes are one 8-byte element plus 4 left over; the expected values show the leftover
    // float is written too, because it still lies inside the array.
    EXPECT_TRUE(ShaderProgram_SetUniform(p, 0, three, sizeof three));
    EXPECT_EQ(Floats(p, 0), (std::vector<float>{10, 11, 12, 4, 5, 6, 7, 8}));
}

TEST(ShaderProgram, WritesStopAtTheUniformsDeclaredSize)
{
    ShaderProgram p = MakeProgram();
    const float many[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    // A plain vec4 given 24 floats still succeeds but keeps only 4, unlike the array above, where
    // too much data is refused.
    EXPECT_TRUE(ShaderProgram_SetUniform(p, 1, many, sizeof many));
    EXPECT_EQ(Floats(p, 1), (std::vector<float>{1, 2, 3, 4}));
    // Zeros here also show that the shadow starts zeroed.
    EXPECT_EQ(Floats(p, 2), std::vector<float>(16, 0.0f));  // the neighbour is untouched
    // Index 4 equals the number of uniforms, so it is out of range, just as -1 is.
    EXPECT_FALSE(ShaderProgram_SetUniform(p, 4, many, 4));
    EXPECT_FALSE(ShaderProgram_SetUniform(p, -1, many, 4));
}

TEST(ShaderProgram, TypeOneTransposesWholeMatrices)
{
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);
    for (int32_t type : {1, 2}) {
        ShaderProgram p = MakeProgram(type);
        ASSERT_TRUE(ShaderProgram_SetUniform(p, 2, m, sizeof m));
        const std::vector<float> stored = Floats(p, 2);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(stored[size_t(r * 4 + c)], type == 1 ? m[c * 4 + r] : m[r * 4 + c]) << type;
    }
}

TEST(ShaderProgram, NamesMatchWithTheirPrefixesAndSamplersTakeUnits)
{
    ShaderProgram p = MakeProgram();
    // The third field is the unit; it starts at -1 and is assigned by Layout.
    for (int i = 0; i < 9; ++i)
        p.samplers.push_back({"s" + std::to_string(i), i, -1});
    // After this insert the order is kw_BaseTexture_not, s1, s2, the base texture, then s3 to s8.
    p.samplers.insert(p.samplers.begin() + 3, {"sampler__kw_BaseTexture", 20, -1});
    // Renaming s0 checks that a name which only begins with kw_BaseTexture is not taken as the
    // base texture.
    p.samplers.front().name = "kw_BaseTexture_not";
    // Layout runs again because the samplers were added after MakeProgram had laid out the
    // program.
    ShaderProgram_Layout(p);
    // Index 3 is declared as "_u_Scale", so a lookup also tries the name with a leading
    // underscore.
    EXPECT_EQ(ShaderProgram_FindUniform(p, "u_Scale"), 3);  // "_" + name
    EXPECT_EQ(ShaderProgram_FindUniform(p, "u_Tint"), 1);
    // "Tint" is only the end of "u_Tint", and that does not match.
    EXPECT_EQ(ShaderProgram_FindUniform(p, "Tint"), -1);
    // The base texture, also under its "sampler__" name, is unit 0; the
    // others take 1..7 in order, then none.
    EXPECT_EQ(ShaderProgram_FindSampler(p, "kw_BaseTexture"), 0);
    EXPECT_EQ(p.samplers[3].unit, 0);
    EXPECT_EQ(ShaderProgram_FindSampler(p, "kw_BaseTexture_not"), 1);
    EXPECT_EQ(ShaderProgram_FindSampler(p, "s1"), 2);
    EXPECT_EQ(ShaderProgram_FindSampler(p, "s6"), 7);
    EXPECT_EQ(ShaderProgram_FindSampler(p, "s7"), -1);
    EXPECT_EQ(ShaderProgram_FindSampler(p, "nothing"), -1);
}

TEST(ShaderProgram, VertexInputsMustAllBeSupplied)
{
    // Reads in_Position, in_Colour and in_TexCoord (locations 0, 1, 2).
    ShaderProgram p = MakeProgram();
    p.attributes = {0, 1, 2};
    testing::internal::CaptureStdout();
    // 16 is refused and 24 and 36 are accepted; the only check of the log is the whole-string
    // compare below.
    EXPECT_FALSE(ShaderProgram_AcceptsFormat(p, 16));
    EXPECT_TRUE(ShaderProgram_AcceptsFormat(p, 24));
    EXPECT_TRUE(ShaderProgram_AcceptsFormat(p, 36));
    EXPECT_FALSE(ShaderProgram_AcceptsFormat(p, 16));  // remembered, not logged again
    const std::string log = testing::internal::GetCapturedStdout();
    const std::string message = "Could not generate input layout (is there a mismatch between your shader and vertex format?)\n";
    // Exactly one message, although 16 was refused twice, shows that the answer for a format is
    // kept and not logged again.
    EXPECT_EQ(log, message);
}

}  // namespace
}  // namespace shader_program_test
