// A game shader end to end: a data file made by the writer with a SHDR
// record, started through the runner's start-up sequence, whose object
// selects the shader in its draw-begin event and resets it in its draw-end
// event (as compiled code calls them). The shader swaps red and blue of
// the sprite's texels, so the red sprite must come out blue while the
// colour layer around it keeps its green.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/core/Code.h"
#include "runner/core/CodeLink.h"
#include "runner/data/WadImage.h"
#include "runner/graphics/Shader.h"
#include "runner/core/MemoryManager.h"
#include "runner/graphics/Screenshot.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Frame.h"
#include "runner/core/ProgramPaths.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/startup/Shutdown.h"
#include "runner/startup/Startup.h"
#include "runner/startup/FrameLoop.h"
#include "tests/run/InputTestSupport.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace shader_run_test {
namespace {

// The window and the room share this size, and every probed pixel lies inside it.
constexpr int kWidth = 64, kHeight = 48;

// The attribute names here must match the attributes list the ShaderDesc gives. The position goes
// through the fifth matrix of kw_Matrices, and colour and texture coordinate pass through
// unchanged.
const char kVertex[] = R"(#version 330 core
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TexCoord;
uniform mat4 kw_Matrices[5];
out vec4 v_Colour;
out vec2 v_Uv;
void main()
{
    gl_Position = kw_Matrices[4] * vec4(in_Position, 1.0);
    v_Colour = in_Colour;
    v_Uv = in_TexCoord;
}
)";

// The .bgra swizzle swaps red and blue of colour times texel, so a texel (1,0,0,1) comes out
// (0,0,1,1).
const char kFragment[] = R"(#version 330 core
uniform sampler2D kw_BaseTexture;
in vec4 v_Colour;
in vec2 v_Uv;
out vec4 fragColour;
void main() { fragColour = (v_Colour * texture(kw_BaseTexture, v_Uv)).bgra; }
)";

// This is -2 so that, if DrawEnd never runs, the later check for 0 fails instead of passing by
// chance.
int g_shaderDuringDraw = -2;

void DrawBegin(CInstance*, CInstance*) { Shader_Set(0); }
void DrawEnd(CInstance*, CInstance*)
{
    // This is read before the reset, so it records the shader that was active while the instance
    // drew.
    g_shaderDuringDraw = Shader_Current();
    Shader_Reset();
}

// The names match desc.code in the same order, and the events refer to these entries by index.
const CompiledFunctionPair kPairs[] = {{"kwl_Object_o_red_Draw_72", DrawBegin}, {"kwl_Object_o_red_Draw_73", DrawEnd}};
CodeVariableRef* const kNoVariables[] = {nullptr};
CodeBuiltinRef* const kNoBuiltins[] = {nullptr};

void UseLink()
{
    // This is static because CodeLink_Current keeps pointing at it after this function returns.
    static CompiledCodeLink link;
    // The count 2 is the length of kPairs, and there are no variables or built-ins to bind.
    link = CompiledCodeLink{nullptr, 0, 0, 0, 2, kNoVariables, kNoBuiltins, kPairs, nullptr};
    CodeLink_Current = &link;
}

datafile::DataFileDesc ShaderGame()
{
    datafile::DataFileDesc desc;
    desc.header.windowWidth = kWidth;
    desc.header.windowHeight = kHeight;
    desc.header.roomOrder = {0};
    // This matches the id of the room's single instance.
    desc.header.lastInstanceId = 100001;
    desc.code = {{.name = kPairs[0].name}, {.name = kPairs[1].name}};
    datafile::SpriteDesc sprite;
    sprite.name = "spr_red";
    sprite.width = 16;
    sprite.height = 8;
    // The probes expect this sprite to come out blue once the shader swaps red and blue.
    sprite.colour = 0x0000FF;
    desc.sprites = {sprite};
    desc.texturePageSize = 32;
    desc.shaders = {datafile::ShaderDesc{.name = "sh_swap", .vertex = kVertex, .fragment = kFragment,
                                         .attributes = {"in_Position", "in_Colour", "in_TexCoord"}}};
    datafile::ObjectDesc object;
    object.name = "o_red";
    object.sprite = 0;
    // Each third value indexes desc.code, so subtype 72 runs DrawBegin and 73 runs DrawEnd.
    object.events = {{8, 72, 0}, {8, 73, 1}};
    desc.objects = {object};
    datafile::RoomDesc room;
    room.name = "r_only";
    room.width = kWidth;
    room.height = kHeight;
    // A 16 by 8 sprite placed at (20,12) covers x 20..35 and y 12..19, which the corner probes
    // check.
    room.instances = {{.x = 20, .y = 12, .object = 0, .id = 100001}};
    datafile::RoomLayerDesc colour;
    colour.name = "Background";
    colour.id = 1;
    colour.kind = 1;
    colour.depth = 100;
    // The probes expect this layer as opaque green (0,255,0,255), which the swap must not touch.
    colour.background.colour = 0xFF00FF00;
    datafile::RoomLayerDesc instances;
    instances.name = "Instances";
    instances.id = 2;
    instances.kind = 2;
    instances.instances = {100001};
    room.layers = {colour, instances};
    desc.rooms = {room};
    return desc;
}

using Pixel = std::array<int, 4>;

// A pixel of the last frame's picture (grabbed blue first).
Pixel FramePixel(int x, int y)
{
    int32_t width = 0, height = 0;
    // The grab has 4 bytes per pixel, in rows from the top, with blue first.
    uint8_t* picture = Graphics_GrabScreen(&width, &height);
    // The -1 values make a failed grab or an out-of-range probe mismatch any expected pixel.
    Pixel p{-1, -1, -1, -1};
    if (picture != nullptr && x < width && y < height) {
        const uint8_t* at = picture + (size_t(y) * size_t(width) + size_t(x)) * 4;
        // This reorders the pixel to red, green, blue, alpha to match the probe values.
        p = {at[2], at[1], at[0], at[3]};
    }
    MemoryManager_Free(picture);
    return p;
}

TEST(ShaderRunTest, ADataFileShaderDrawsTheObjectsSprite)
{
    char folder[] = "/tmp/runner-shader-XXXXXX";
    // mkdtemp replaces the XXXXXX in folder in place.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/game.win";
    const std::vector<uint8_t> bytes = datafile::DataFile_Build(ShaderGame());
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    // This points the runner at the written data file before start-up reads it.
    ParseCommandLine(std::vector<std::string>{"runner", "-game", path}, false);

    KeepVideoUp();
    ASSERT_TRUE(Runner_InitSubsystems());
    UseLink();
    // With pacing off, frames run without waiting.
    FrameDisplay.pacing = false;
    Run_ExitCode = 0;
    StartupSequence();
    // If the data file failed to load, the message tells why.
    ASSERT_EQ(Run_Running, 1) << Wad_LoadError();
    ASSERT_EQ(Shader_Count(), 1);
    EXPECT_FALSE(Shader_Get(0)->hasError) << Shader_Get(0)->error;
    // Three frames are enough for the draw events to run; the loop stops early if the run ends.
    for (int i = 0; i < 3 && Run_Running == 1; ++i)
        Run_Frame();

    EXPECT_EQ(g_shaderDuringDraw, 0);
    // This holds only if DrawEnd's Shader_Reset ran after the draw.
    EXPECT_FALSE(Shader_IsUserShaderActive());
    const struct {
        const char* what;
        int x, y;
        Pixel expected;
    } probes[] = {
        {"the sprite's top left corner", 20, 12, {0, 0, 255, 255}},
        {"the sprite's bottom right corner", 35, 19, {0, 0, 255, 255}},
        {"left of the sprite", 19, 15, {0, 255, 0, 255}},
        {"below the sprite", 27, 20, {0, 255, 0, 255}},
    };
    // Two probes sit on the sprite's corners, and two sit one pixel outside its left and bottom
    // edges.
    for (const auto& p : probes)
        EXPECT_EQ(FramePixel(p.x, p.y), p.expected) << p.what;

    // The teardown restores the globals and the pacing so that later tests start clean.
    Run_End();
    Runner_StopIO();
    ShutdownRunner();
    Runner_ResetGlobals();
    FrameDisplay.pacing = true;
    unlink(path.c_str());
    rmdir(folder);
}

}  // namespace
}  // namespace shader_run_test
