// The game's shaders on a headless GL device: compiled from GLSL, chosen
// and fed by the shader built-ins, read back pixel by pixel.
#include "DeviceColours.h"
#include "ScriptCall.h"

#include "runner/core/RefArray.h"
#include "runner/functions/ShaderBuiltins.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/Shader.h"
#include "runner/graphics/ShaderProgram.h"
#include "runner/graphics/TextureTable.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/gl/GLDevice.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace shader_gl_test {
namespace {

using Pixel = std::array<int, 4>;

// The window, the device and the framebuffer read back are all 64 by 32 pixels, and every quad
// drawn below fits inside.
constexpr int kWidth = 64;
constexpr int kHeight = 32;

// Passes the position through kw_Matrices[4] and hands the vertex colour on unchanged; the
// fragment shaders below decide what is actually written.
const char kVertex[] = R"(#version 330 core
in vec3 in_Position;
in vec4 in_Colour;
uniform mat4 kw_Matrices[5];
out vec4 v_Colour;
void main()
{
    gl_Position = kw_Matrices[4] * vec4(in_Position, 1.0);
    v_Colour = in_Colour;
}
)";

// Writes its uniforms to the colour: u_Pair[0] red and green, u_Pair[1]
// blue and alpha, unless u_Mode is 1 (u_Tint).
const char kUniformFragment[] = R"(#version 330 core
uniform vec2 u_Pair[2];
uniform vec4 u_Tint;
uniform int u_Mode;
in vec4 v_Colour;
out vec4 fragColour;
void main()
{
    fragColour = u_Mode == 1 ? u_Tint : vec4(u_Pair[0], u_Pair[1]);
}
)";

// Samples u_Other at its centre; a texture with the same colour in every texel gives that colour
// wherever it is sampled.
const char kSamplerFragment[] = R"(#version 330 core
uniform sampler2D u_Other;
out vec4 fragColour;
void main() { fragColour = texture(u_Other, vec2(0.5, 0.5)); }
)";

// Reads texture coordinates from in_TexCoord, an input that the 16-byte vertices built by Quad do
// not carry.
const char kTexCoordVertex[] = R"(#version 330 core
in vec3 in_Position;
in vec2 in_TexCoord;
uniform mat4 kw_Matrices[5];
out vec2 v_Uv;
void main() { gl_Position = kw_Matrices[4] * vec4(in_Position, 1.0); v_Uv = in_TexCoord; }
)";

// The output is white plus the coordinates, clamped on write to the byte framebuffer; only whether
// anything is drawn at all is checked.
const char kWhiteFragment[] = R"(#version 330 core
in vec2 v_Uv;
out vec4 fragColour;
void main() { fragColour = vec4(1.0, 1.0, 1.0, 1.0) + vec4(v_Uv, 0.0, 0.0); }
)";

// Builds one load entry. A null vertex or fragment text stands for a missing stage, which the
// failure cases rely on.
ShaderSource Source(const char* name, const char* vertex, const char* fragment)
{
    ShaderSource s;
    s.name = name;
    s.type = 2;
    s.vertex = vertex;
    s.fragment = fragment;
    return s;
}

// Makes a string argument for a built-in. ScriptCalls::Call releases it after the built-in
// returns, so the caller never does.
RValue Text(const char* text)
{
    RValue v;
    v.flags = 0;
    Value_InitString(&v, text);
    return v;
}

// Builds a script array of numbers at indices 0 upward. An empty list gives an array with no
// elements, which the count checks reject.
RValue Numbers(std::initializer_list<double> numbers)
{
    RValue v;
    v.flags = 0;
    v.kind = VALUE_ARRAY;
    v.pArray = RefArray_Create(nullptr);
    int32_t i = 0;
    for (double x : numbers) {
        RValue e = Real(x);
        Value_ArraySetElement(&v, &e, i++);
    }
    return v;
}

// Splits a packed colour low byte first into four channels, the same order glReadPixels returns
// with GL_RGBA, so reads compare directly.
Pixel PixelOf(uint32_t colour)
{
    return {int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF), int(colour >> 24)};
}

class ShaderGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Being static, SDL video and the GL library start once per process rather than per test.
        // A failure is remembered, and every later test then fails here too.
        static const bool videoUp = SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        ASSERT_TRUE(videoUp) << SDL_GetError();
        m_window = SDL_CreateWindow("shaders", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(m_window, nullptr) << SDL_GetError();
        // The device is created on the hidden window at the same size. Each test starts inside a
        // frame whose colour has been cleared to black.
        ASSERT_TRUE(Graphics_Init(m_window, kWidth, kHeight, 0));
        ASSERT_TRUE(Start_Frame());
        // Registers the shader built-ins by name so calls.Call can find them. The calls member is
        // constructed before SetUp runs, and its constructor has already cleared the table.
        Shader_RegisterBuiltins();
        Graphics_Clear(kBlack, 1.0f, 0, Clear_Colour);
    }

    void TearDown() override
    {
        // Textures are freed while the device still exists; the window is destroyed last.
        Texture_FreeAll();
        Graphics_Shutdown();
        if (m_window)
            SDL_DestroyWindow(m_window);
    }

    // Answers the built-in's numeric result, or -999 when the result is not a number. The result
    // is released either way, so callers only see a double.
    double Number(const char* name, std::vector<RValue> args = {})
    {
        RValue r = calls.Call(name, std::move(args));
        const double x = Value_Kind(&r) == VALUE_NUMBER ? r.val : -999;
        Value_Release(&r);
        return x;
    }

    Pixel Read(int x, int y)
    {
        // Pending quads are flushed first so the read sees them. Then one RGBA pixel is read from
        // the device's read framebuffer.
        VertexBatchFlush();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLDevice_Get()->FrameReadFramebuffer());
        unsigned char p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }

    // Two triangles make six 16-byte vertices of position and packed colour, reserved in the batch
    // with no texture. ASSERT_NE needs a void function and returns from it on failure.
    static void Quad(float x0, float y0, float x1, float y1, uint32_t colour)
    {
        const Vertex16 v[6] = {{x0, y0, 0, colour}, {x1, y0, 0, colour}, {x0, y1, 0, colour},
                               {x1, y0, 0, colour}, {x1, y1, 0, colour}, {x0, y1, 0, colour}};
        void* out = VertexBatchReserve(Primitive_TriangleList, nullptr, 16, 6);
        ASSERT_NE(out, nullptr);
        std::memcpy(out, v, sizeof v);
    }

    ScriptCalls calls;
    SDL_Window* m_window = nullptr;
};

// Allows one step per channel, since colours such as 0.2 land on 51 only after rounding, which may
// differ by one.
void ExpectNear(const Pixel& got, const Pixel& want, const char* what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], 1) << what << " channel " << i;
}

TEST_F(ShaderGLTest, UniformsSetByScriptsReachTheOutputColour)
{
    Shader_Load({Source("sh_uniforms", kVertex, kUniformFragment)});
    EXPECT_EQ(Number("shader_is_compiled", {Real(0)}), 1);
    // Valid uniform handles are non-negative; a name the program lacks answers -1.
    const double pair = Number("shader_get_uniform", {Real(0), Text("u_Pair")});
    const double tint = Number("shader_get_uniform", {Real(0), Text("u_Tint")});
    const double mode = Number("shader_get_uniform", {Real(0), Text("u_Mode")});
    EXPECT_EQ(Number("shader_get_uniform", {Real(0), Text("u_Missing")}), -1);
    ASSERT_GE(pair, 0);
    ASSERT_GE(tint, 0);
    ASSERT_GE(mode, 0);

    calls.Call("shader_set", {Real(0)});
    EXPECT_EQ(Number("shader_current"), 0);
    // 0.2, 0.4, 0.6 and 1.0 fill both vec2 entries; times 255 that is 51, 102, 153 and 255.
    calls.Call("shader_set_uniform_f_array", {Real(pair), Numbers({0.2, 0.4, 0.6, 1.0})});
    Quad(0, 0, 10, 10, kRed);
    // Six floats are three vec2, one more than declared: the values stay.
    calls.Call("shader_set_uniform_f_array", {Real(pair), Numbers({1, 1, 1, 1, 1, 1})});
    Quad(10, 0, 20, 10, kRed);
    // Mode 1 selects u_Tint; 0, 1, 0.5 and 1 become 0, 255, 128 (127.5 rounded) and 255.
    calls.Call("shader_set_uniform_i", {Real(mode), Real(1)});
    calls.Call("shader_set_uniform_f", {Real(tint), Real(0), Real(1), Real(0.5), Real(1)});
    Quad(20, 0, 30, 10, kRed);
    // After the reset the built-in shaders draw the red vertex colour again, and no shader is
    // current.
    calls.Call("shader_reset");
    EXPECT_EQ(Number("shader_current"), -1);
    Quad(30, 0, 40, 10, kRed);

    // The pixels are read only after all four quads. Each quad must therefore have kept the
    // uniform values that were in force when it was drawn.
    ExpectNear(Read(5, 5), {51, 102, 153, 255}, "array");
    ExpectNear(Read(15, 5), {51, 102, 153, 255}, "too much data changes nothing");
    ExpectNear(Read(25, 5), {0, 255, 128, 255}, "vector and int");
    EXPECT_EQ(Read(35, 5), PixelOf(kRed)) << "the built-in shaders again";
    EXPECT_TRUE(calls.reports.empty());
}

TEST_F(ShaderGLTest, TheSameShaderSetAgainAfterAResetKeepsTheBatch)
{
    Shader_Load({Source("sh_batch", kVertex, kUniformFragment)});
    const double tint = Number("shader_get_uniform", {Real(0), Text("u_Tint")});
    const double mode = Number("shader_get_uniform", {Real(0), Text("u_Mode")});
    VertexBatchFlush();
    // frameBatches counts the draws sent this frame; flushing first makes the count start from an
    // empty batch.
    const uint32_t batchesBefore = g_VertexBatch.frameBatches;
    // As objects draw: each sets the shader and its uniforms, draws and
    // resets; the values written again are those the shader holds.
    for (int i = 0; i < 3; ++i) {
        calls.Call("shader_set", {Real(0)});
        calls.Call("shader_set_uniform_i", {Real(mode), Real(1)});
        calls.Call("shader_set_uniform_f", {Real(tint), Real(0), Real(1), Real(0), Real(1)});
        Quad(float(10 * i), 0, float(10 * i + 10), 10, kRed);
        calls.Call("shader_reset");
    }
    // A changed value, and a draw between a reset and the next set.
    calls.Call("shader_set", {Real(0)});
    calls.Call("shader_set_uniform_f", {Real(tint), Real(0), Real(0), Real(1), Real(1)});
    Quad(30, 0, 40, 10, kRed);
    calls.Call("shader_reset");
    Quad(40, 0, 50, 10, kRed);
    calls.Call("shader_set", {Real(0)});
    Quad(50, 0, 60, 10, kRed);
    calls.Call("shader_reset");
    EXPECT_EQ(Number("shader_current"), -1);
    // Rewriting the values a shader already holds does not split the batch. The three alike share
    // one draw, and the new tint, the plain draw and the shader set again each start their own,
    // giving four.
    VertexBatchFlush();

    EXPECT_EQ(g_VertexBatch.frameBatches - batchesBefore, 4u) << "the three alike, the blue, the plain, the blue again";
    for (const int x : {5, 15, 25})
        EXPECT_EQ(Read(x, 5), PixelOf(kGreen)) << x;
    EXPECT_EQ(Read(35, 5), PixelOf(kBlue));
    EXPECT_EQ(Read(45, 5), PixelOf(kRed)) << "the reset took effect before the plain draw";
    EXPECT_EQ(Read(55, 5), PixelOf(kBlue));
    EXPECT_TRUE(calls.reports.empty());
}

TEST_F(ShaderGLTest, MatricesFollowTheWorldMatrix)
{
    Shader_Load({Source("sh_matrices", kVertex, kUniformFragment)});
    // Here the uniforms are set directly by handle through Shader_SetUniformI/F rather than
    // through the built-ins.
    Shader_Set(0);
    const int32_t mode = ShaderProgram_FindUniform(*Shader_Program(Shader_Get(0)), "u_Mode");
    const int32_t one[4] = {1};
    const float green[4] = {0, 1, 0, 1};
    ASSERT_TRUE(Shader_SetUniformI(mode, 1, one));
    ASSERT_TRUE(Shader_SetUniformF(ShaderProgram_FindUniform(*Shader_Program(Shader_Get(0)), "u_Tint"), 4, green));
    Quad(0, 0, 8, 8, kRed);
    // The flush ends the first quad's batch before matrix 2 changes, so that quad stays at the
    // origin.
    VertexBatchFlush();
    Matrix4x4 moved;
    Matrix_BuildTranslation(moved, 30, 10, 0);
    // A translation of (30, 10) moves the second quad to 30..38 by 10..18. Green at (34, 14) and
    // black just outside at x 29 and y 9 show kw_Matrices[4] followed matrix 2.
    Graphics_SetMatrix(2, moved.m);
    Quad(0, 0, 8, 8, kRed);
    VertexBatchFlush();
    Matrix4x4 identity;
    Matrix_SetIdentity(identity);
    // Restoring the identity matrix keeps any later draws unshifted.
    Graphics_SetMatrix(2, identity.m);
    Shader_Reset();
    EXPECT_EQ(Read(4, 4), PixelOf(kGreen));
    EXPECT_EQ(Read(34, 14), PixelOf(kGreen));
    EXPECT_EQ(Read(29, 14), PixelOf(kBlack));
    EXPECT_EQ(Read(34, 9), PixelOf(kBlack));
}

TEST_F(ShaderGLTest, SamplersTakeTexturesBoundToTheirStage)
{
    Shader_Load({Source("sh_sampler", kVertex, kSamplerFragment)});
    // A 2x2 texture of 16 bytes, four per texel.
    const uint8_t blue[4 * 4] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    const int32_t texture = Texture_CreateFromData(2, 2, blue, sizeof blue);
    ASSERT_GE(texture, 0);
    const double stage = Number("shader_get_sampler_index", {Real(0), Text("u_Other")});
    // The checks below show the reported index is the stage a texture must be bound to.
    EXPECT_EQ(stage, 1);  // unit 0 belongs to kw_BaseTexture
    EXPECT_EQ(Number("shader_get_sampler_index", {Real(0), Text("kw_BaseTexture")}), -1);
    // Texel width is one over the width, 1 / 2 = 0.5. The handle -1 answers 1.
    EXPECT_EQ(Number("texture_get_texel_width", {Real(texture)}), 0.5);
    EXPECT_EQ(Number("texture_get_texel_height", {Real(-1)}), 1);
    calls.Call("shader_set", {Real(0)});
    // Binding the texture to the sampler's stage makes the quad show the texture's colour instead
    // of its red vertex colour.
    calls.Call("texture_set_stage", {Real(stage), Real(texture)});
    Quad(0, 0, 10, 10, kRed);
    calls.Call("shader_reset");
    EXPECT_EQ(Read(5, 5), PixelOf(kBlue));
}

TEST_F(ShaderGLTest, AFormatWithoutAnInputTheShaderReadsIsNotDrawn)
{
    Shader_Load({Source("sh_uv", kTexCoordVertex, kWhiteFragment)});
    Shader_Set(0);
    testing::internal::CaptureStdout();
    Quad(0, 0, 10, 10, kRed);  // 16-byte vertices: no texture coordinates
    VertexBatchFlush();
    const std::string log = testing::internal::GetCapturedStdout();
    Shader_Reset();
    // Nothing is drawn, so the pixel keeps the cleared black, and the device logs that no input
    // layout fits the shader.
    EXPECT_EQ(Read(5, 5), PixelOf(kBlack));
    EXPECT_NE(log.find("Could not generate input layout"), std::string::npos) << log;
}

TEST_F(ShaderGLTest, FailedShadersKeepTheirErrorAndNeverDraw)
{
    struct Case {
        const char* name;
        const char* vertex;
        const char* fragment;
        int32_t stage;
        const char* error;  // a part of the error text
    } cases[] = {
        {"sh_bad_vertex", "#version 330 core\nvoid main() { gl_Position = nonsense; }\n", kUniformFragment, 0, "nonsense"},
        {"sh_bad_fragment", kVertex, "#version 330 core\nout vec4 c;\nvoid main() { c = vec3(1); }\n", 1, "0:3"},
        {"sh_no_fragment", kVertex, nullptr, 0, "kw_Matrices[4]"},  // the vertex text itself
        {"sh_no_vertex", nullptr, kUniformFragment, 1, "u_Pair"},
        {"sh_none", nullptr, nullptr, 0, "Invalid shader"},
    };
    // All five shaders are loaded in one call; handle i is case i, which the loop below relies on.
    std::vector<ShaderSource> sources;
    for (const Case& c : cases)
        sources.push_back(Source(c.name, c.vertex, c.fragment));
    testing::internal::CaptureStdout();
    Shader_Load(sources);
    // The shader with neither stage is named in the load log.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Invalid shader (is it marked as incompatible type for this target?) \"sh_none\""),
              std::string::npos);
    for (int32_t i = 0; i < int32_t(std::size(cases)); ++i) {
        const GraphicsShader* shader = Shader_Get(i);
        ASSERT_NE(shader, nullptr);
        // Each shader keeps its error text and stage, and no program is built for it.
        EXPECT_TRUE(shader->hasError) << cases[i].name;
        EXPECT_EQ(shader->errorStage, cases[i].stage) << cases[i].name;
        EXPECT_NE(shader->error.find(cases[i].error), std::string::npos) << cases[i].name << ": " << shader->error;
        EXPECT_EQ(Shader_Program(shader), nullptr);
        EXPECT_EQ(Number("shader_is_compiled", {Real(i)}), 0);
        // Each time it becomes active its error is reported, named.
        calls.Call("shader_set", {Real(i)});
        EXPECT_TRUE(calls.OnlyReport(shader->error, false));
        // After the report there is no failed shader name left to fetch.
        EXPECT_EQ(Shader_FailedName(), nullptr);
        Quad(float(i * 10), 0, float(i * 10 + 10), 10, kRed);
        calls.Call("shader_reset");
        // A failed shader falls back to the built-in shaders, which draw the red vertex colour.
        EXPECT_EQ(Read(i * 10 + 5, 5), PixelOf(kRed)) << "the built-in shaders draw for " << cases[i].name;
    }
}

TEST_F(ShaderGLTest, BadHandlesReportAndNeverCrash)
{
    Shader_Load({Source("sh_one", kVertex, kUniformFragment)});
    // Handle 3 is past the one loaded shader. The set makes a non-fatal report and leaves no
    // shader current.
    calls.Call("shader_set", {Real(3)});
    EXPECT_TRUE(calls.OnlyReport("Illegal shader handle", false));
    EXPECT_EQ(Number("shader_current"), -1);
    EXPECT_EQ(Number("shader_get_uniform", {Real(-2), Text("u_Tint")}), -1);
    EXPECT_TRUE(calls.OnlyReport("Illegal shader handle", false));
    EXPECT_EQ(Number("shader_get_sampler_index", {Real(1), Text("u_Other")}), -1);
    EXPECT_TRUE(calls.OnlyReport("Illegal shader handle", false));
    Number("shader_is_compiled", {Real(9)});
    EXPECT_TRUE(calls.OnlyReport("Illegal shader handle", false));
    calls.Call("shader_get_name", {Real(1)});
    // Unlike the other built-ins here, shader_get_name reports its bad index as fatal.
    EXPECT_TRUE(calls.OnlyReport("Illegal shader index 1", true));
    RValue name = calls.Call("shader_get_name", {Real(0)});
    EXPECT_STREQ(Value_GetCString(&name), "sh_one");
    Value_Release(&name);
    // Uniform writes without an active shader, or to no uniform, do nothing.
    const float x[4] = {1, 1, 1, 1};
    // Writes fail while no shader is active, and also for handles -1 and 99 that name no uniform.
    EXPECT_FALSE(Shader_SetUniformF(0, 4, x));
    Shader_Set(0);
    EXPECT_FALSE(Shader_SetUniformF(-1, 4, x));
    EXPECT_FALSE(Shader_SetUniformF(99, 4, x));
    // Passing a plain number where an array is expected gives a type report.
    calls.Call("shader_set_uniform_f_array", {Real(0), Real(4)});
    EXPECT_TRUE(calls.OnlyReport("Illegal argument type", false));
    calls.Call("shader_set_uniform_f_array", {Real(0), Numbers({})});
    EXPECT_TRUE(calls.OnlyReport("Illegal array count", false));
    // An empty array and an array of three numbers both fail the count check.
    calls.Call("shader_set_uniform_matrix_array", {Real(0), Numbers({1, 2, 3})});
    EXPECT_TRUE(calls.OnlyReport("Illegal array count", false));
    Shader_Reset();
    // After all these failures the device still reports shaders as supported.
    EXPECT_EQ(Number("shaders_are_supported"), 1);
}

}  // namespace
}  // namespace shader_gl_test
