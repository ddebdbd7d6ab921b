// The SHDR chunk as the writer makes it and the loader reads it, and
// damaged records refused. No device runs here, so every shader with
// both sources fails with the device's refusal; the GL tests compile them.
#include <gmock/gmock.h>

#include "runner/graphics/Shader.h"
#include "tests/data/LoaderTestSupport.h"

using namespace loader_test;
using ::testing::HasSubstr;

namespace shader_chunk_test {
namespace {

// The sources are only stored and compared as text here; no device compiles them.
const char kVertex[] = "#version 330 core\nin vec3 in_Position;\nvoid main() { gl_Position = vec4(in_Position, 1.0); }\n";
const char kFragment[] = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";

class ShaderChunkTest : public LoaderTest {
protected:
    // Shaders are freed before the base TearDown, because Clean leaves them alone.
    void TearDown() override
    {
        Shader_FreeAll();
        LoaderTest::TearDown();
    }

    static datafile::DataFileDesc Desc()
    {
        datafile::DataFileDesc desc = SampleDesc();
        // sh_full has both sources and two attributes. The nullopt slot is skipped, and sh_half
        // has only a vertex source with type 1.
        datafile::ShaderDesc full{.name = "sh_full", .vertex = kVertex, .fragment = kFragment,
                                  .attributes = {"in_Position", "in_Colour"}};
        datafile::ShaderDesc half{.name = "sh_half", .type = 1, .vertex = kVertex};
        desc.shaders = {full, std::nullopt, half};
        return desc;
    }
};

TEST_F(ShaderChunkTest, RecordsRoundTripAndSkippedSlotsLeaveNoRecord)
{
    ASSERT_TRUE(Load(datafile::DataFile_Build(Desc()))) << Wad_LoadError();
    // Three slots give two shaders: the skipped slot leaves no record, so sh_half comes back at
    // index 1.
    ASSERT_EQ(Shader_Count(), 2);
    const GraphicsShader* full = Shader_Get(0);
    EXPECT_EQ(full->source.name, "sh_full");
    // sh_full sets no type, and it reads back as 2.
    EXPECT_EQ(full->source.type, 2u);
    EXPECT_STREQ(full->source.vertex, kVertex);
    EXPECT_STREQ(full->source.fragment, kFragment);
    EXPECT_EQ(full->source.attributes, (std::vector<std::string>{"in_Position", "in_Colour"}));
    for (int slot : {0, 1, 4, 5, 6, 7})
        EXPECT_EQ(full->source.programOffsets[slot], 0u) << slot;
    EXPECT_TRUE(full->hasError);  // no device to compile it

    // A record with one source keeps that text as its error, never a program.
    const GraphicsShader* half = Shader_Get(1);
    EXPECT_EQ(half->source.type, 1u);
    EXPECT_EQ(half->source.fragment, nullptr);
    EXPECT_TRUE(half->hasError);
    // With one source missing, the vertex text itself becomes the error at stage 0, and the
    // program stays -1.
    EXPECT_EQ(half->error, kVertex);
    EXPECT_EQ(half->errorStage, 0);
    EXPECT_EQ(half->program, -1);
    EXPECT_EQ(Shader_FindByName("sh_half"), 1);
    EXPECT_EQ(Shader_FindByName("sh_Half"), -1);

    // Loading again replaces the table.
    Fresh();
    datafile::DataFileDesc none = SampleDesc();
    ASSERT_TRUE(Load(datafile::DataFile_Build(none))) << Wad_LoadError();
    EXPECT_EQ(Shader_Count(), 0);
}

TEST_F(ShaderChunkTest, DamagedRecordsEndTheLoad)
{
    const std::vector<uint8_t> good = datafile::DataFile_Build(Desc());
    const uint32_t payload = FindChunk(good, "SHDR").payload;
    const uint32_t record = U32(good, payload + 4);
    // The vertex source offset is at record + 16. The row at vertex - 4 shows the source's length
    // word just before its text.
    const uint32_t vertex = U32(good, record + 16);
    const struct {
        const char* what;
        uint32_t at;
        uint32_t value;
        const char* message;
    } rows[] = {
        {"count past the chunk", payload, 1000000, "its 1000000 record offsets do not fit"},
        {"record outside the file", payload + 4, 0xFFFFFFF0u, "shader 0 lies outside the file"},
        {"name outside the file", record, 0xFFFFFFF0u, "shader 0 has no readable name"},
        {"vertex source inside its text", record + 16, vertex + 1, "\"sh_full\" has a damaged vertex source"},
        {"fragment source at the file's start", record + 20, 2, "\"sh_full\" has a damaged fragment source"},
        {"length word too long", vertex - 4, 100000, "\"sh_full\" has a damaged vertex source"},
        {"attributes past the end", record + 40, 0x40000000u, "lists 1073741824 attributes past the end"},
        {"attribute name outside", record + 44, 5, "\"sh_full\" has a damaged attribute name"},
    };
    for (const auto& row : rows) {
        Fresh();
        std::vector<uint8_t> bad = good;
        PutU32(bad, row.at, row.value);
        EXPECT_FALSE(Load(bad)) << row.what;
        EXPECT_THAT(Wad_LoadError(), HasSubstr(row.message)) << row.what;
        // Every refusal also names the SHDR chunk.
        EXPECT_THAT(Wad_LoadError(), HasSubstr("SHDR")) << row.what;
    }
}

}  // namespace
}  // namespace shader_chunk_test
