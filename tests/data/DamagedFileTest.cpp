// Damaged game files: each ends the load with a message naming the chunk,
// and no chain of references writes anywhere but the code chunk.
#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "common/ErrorsReturn.h"
#include "tests/data/LoaderTestSupport.h"

using namespace loader_test;
using ::testing::HasSubstr;

namespace {

using Bytes = std::vector<uint8_t>;

// Each helper returns a file offset into the built sample file, looked up through its chunk list.
// The damages use these offsets to poke single fields.
uint32_t Header(const Bytes& b) { return FindChunk(b, "GEN8").payload; }
uint32_t Payload(const Bytes& b, const char* tag) { return FindChunk(b, tag).payload; }
// The first record of the VARI chunk (after its three counts).
uint32_t VariableRecord(const Bytes& b, int i) { return Payload(b, "VARI") + 12 + 20 * i; }
uint32_t FunctionRecord(const Bytes& b) { return Payload(b, "FUNC") + 4; }
// Reads the first entry of CODE's offset list, which is stored just after its count, to get the
// place of code record 0.
uint32_t CodeRecord(const Bytes& b) { return U32(b, Payload(b, "CODE") + 4); }

// Overwrites the first occurrence of from in place, with strlen(to) bytes. Every use passes names
// of equal length, so nothing shifts. If from is absent, the ASSERT returns from the helper and
// leaves the bytes as they were.
void Rename(Bytes& b, const char* from, const char* to)
{
    auto at = std::search(b.begin(), b.end(), from, from + strlen(from));
    ASSERT_NE(at, b.end());
    std::copy(to, to + strlen(to), at);
}

// apply damages a freshly built sample file. message only has to be a substring of the load error.
struct Damage {
    const char* what;
    void (*apply)(Bytes& b);
    const char* message;
};

const Damage kDamages[] = {
    {"FORM size off by one", [](Bytes& b) { PutU32(b, 4, U32(b, 4) + 1); },
     "chunk FORM: its size field"},
    {"shorter than a container", [](Bytes& b) { b.resize(6); }, "chunk FORM: the file is 6 bytes long"},
    {"last chunk truncated",
     [](Bytes& b) {
         // Three bytes are cut from the end and the FORM size is then set to match, so the FORM
         // check passes and only the last chunk, STRG, is short.
         b.erase(b.end() - 3, b.end());
         PutU32(b, 4, uint32_t(b.size() - 8));
     },
     "chunk STRG: the chunk at offset"},
    {"chunk header cut off",
     [](Bytes& b) {
         // Four tag bytes are appended with no size after them, and FORM is grown to cover them,
         // so a chunk header runs into the end of the file.
         b.insert(b.end(), {'A', 'B', 'C', 'D'});
         PutU32(b, 4, uint32_t(b.size() - 8));
     },
     "is cut off by the end of the file"},
    {"no header",
     [](Bytes& b) {
         // Only the 8-byte FORM header is kept, and its size is set to 0 to match, so the
         // container is valid but holds no chunks.
         b.resize(8);
         PutU32(b, 4, 0);
     },
     "chunk GEN8: the file has no game info header"},
    {"chunk before the header", [](Bytes& b) { Rename(b, "GEN8", "GEN9"); },
     "chunk GEN9: the chunk comes before the game info header"},
    {"game name outside", [](Bytes& b) { PutU32(b, Header(b) + 4, 0x7FFFFFF0); },
     "chunk GEN8: the game name (offset 2147483632) lies outside the file"},
    {"project name at the file's end", [](Bytes& b) { PutU32(b, Header(b) + 40, uint32_t(b.size())); },
     "chunk GEN8: the project name"},
    {"room order past the header", [](Bytes& b) { PutU32(b, Header(b) + 128, 0x10000000); },
     "room order of 268435456 rooms runs past the header's end"},
    {"string count too large", [](Bytes& b) { PutU32(b, Payload(b, "STRG"), 0xFFFFFF); },
     "chunk STRG: its string offsets do not fit"},
    {"script record outside", [](Bytes& b) { PutU32(b, Payload(b, "SCPT") + 4, 0xFFFFFF00); },
     "chunk SCPT: "},
    {"script's code entry missing", [](Bytes& b) { PutU32(b, U32(b, Payload(b, "SCPT") + 4) + 4, 9); },
     "chunk SCPT: script \"a\" names code entry 9, beyond the 2 code entries"},
    {"global code index beyond the code", [](Bytes& b) { PutU32(b, Payload(b, "GLOB") + 4, 2); },
     "chunk GLOB: code index 2 is beyond the 2 code entries"},
    {"game-end count too large", [](Bytes& b) { PutU32(b, Payload(b, "GMEN"), 1000); },
     "chunk GMEN: its 1000 code indexes do not fit"},
    {"code count too large", [](Bytes& b) { PutU32(b, Payload(b, "CODE"), 1000); },
     "chunk CODE: its 1000 code records do not fit"},
    {"code record outside", [](Bytes& b) { PutU32(b, Payload(b, "CODE") + 4, 0xFFFFFFF0); },
     "chunk CODE: code record 0 (offset 4294967280) lies outside the file"},
    {"byte code outside", [](Bytes& b) { PutU32(b, CodeRecord(b) + 12, 0x7FFFFFF0); },
     "chunk CODE: the byte code of code record 0 lies outside the file"},
    {"byte code ends inside an instruction", [](Bytes& b) { PutU32(b, CodeRecord(b) + 4, 31); },
     "chunk CODE: the byte code of code record 0 ends inside an instruction"},
    {"function's first use outside", [](Bytes& b) { PutU32(b, FunctionRecord(b) + 8, 0x7FFFFFF0); },
     "chunk FUNC: use 0 of \"show_debug_message\" (offset 2147483632) lies outside the code chunk"},
    {"function chain leaving the code", [](Bytes& b) { PutU32(b, ByteCodeOffset(b, 0) + 4, 0x40000000); },
     "chunk FUNC: use 1 of \"show_debug_message\""},
    {"function chain wrapping below the file", [](Bytes& b) { PutU32(b, ByteCodeOffset(b, 0) + 4, 0xFFFF0000); },
     "chunk FUNC: use 1 of \"show_debug_message\""},
    {"function use count too large", [](Bytes& b) { PutU32(b, FunctionRecord(b) + 4, 0xFFFFFFFF); },
     "chunk FUNC: \"show_debug_message\" claims 4294967295 uses"},
    {"function name outside", [](Bytes& b) { PutU32(b, FunctionRecord(b), 0xFFFFFFF0); },
     "chunk FUNC: a name offset (4294967280) lies outside the file"},
    {"function unknown", [](Bytes& b) { Rename(b, "show_debug_message", "zhow_debug_message"); },
     "Error on load\nUnable to find function zhow_debug_message\n"},
    {"variable's first use outside", [](Bytes& b) { PutU32(b, VariableRecord(b, 0) + 16, 0x7FFFFFF0); },
     "chunk VARI: use 0 of \"hp\""},
    {"variable chain leaving the code", [](Bytes& b) { PutU32(b, ByteCodeOffset(b, 1) + 12, 0x07FFFFF0); },
     "chunk VARI: use 1 of \"hp\""},
    {"variable name outside", [](Bytes& b) { PutU32(b, VariableRecord(b, 0), 0xFFFFFFF0); },
     "chunk VARI: a name offset (4294967280) lies outside the file"},
    {"variable not found", [](Bytes& b) { PutU32(b, VariableRecord(b, 1) + 8, uint32_t(-6)); },
     "Error on load\nUnable to find variable score\n"},
    {"variable slot negative", [](Bytes& b) { PutU32(b, VariableRecord(b, 0) + 8, uint32_t(-40)); },
     "chunk VARI: variable \"hp\" has slot -40, outside the variable tables"},
    {"global slot beyond the count", [](Bytes& b) { PutU32(b, VariableRecord(b, 1) + 8, 1); },
     "chunk VARI: global variable \"score\" has slot 1, beyond the 1 global variables"},
};

class DamagedFileTest : public LoaderTest, public ::testing::WithParamInterface<Damage> {};

// Walks the chunks from offset 8, just past the FORM header. Each chunk has an 8-byte tag and size
// header. The walk stops at the first header or payload that would pass the end of the file, so a
// truncated or resized file can give nullopt, and then every byte is checked.
std::optional<ChunkPlace> CodeChunkOf(const Bytes& b)
{
    for (size_t at = 8; at + 8 <= b.size() && 8 + U32(b, at + 4) <= b.size() - at; at += 8 + U32(b, at + 4))
        if (memcmp(b.data() + at, "CODE", 4) == 0)
            return ChunkPlace{uint32_t(at + 8), U32(b, at + 4)};
    return std::nullopt;
}

TEST_P(DamagedFileTest, EndsTheLoadWithAMessage)
{
    // Every case damages a fresh copy, so the damages never add up.
    Bytes damaged = datafile::DataFile_Build(SampleDesc());
    GetParam().apply(damaged);
    EXPECT_FALSE(Load(damaged));
    EXPECT_TRUE(Wad_LoadFailed());
    EXPECT_THAT(Wad_LoadError(), HasSubstr(GetParam().message));
    // Only the code chunk's byte code may have been patched.
    std::optional<ChunkPlace> code = CodeChunkOf(damaged);
    // image_ is the loader's working copy. Its bytes are compared with the damaged input to check
    // that nothing was patched outside the code chunk.
    ASSERT_EQ(image_.size(), damaged.size());
    for (size_t i = 0; i < damaged.size(); ++i) {
        bool inCode = code && i >= code->payload && i < code->payload + code->size;
        // Only the first changed byte is reported, which keeps the output short when a whole
        // region was overwritten.
        if (!inCode && image_[i] != damaged[i]) {
            ADD_FAILURE() << "byte " << i << " outside the code chunk was changed";
            break;
        }
    }
}

// Test names may hold only letters, digits and '_', so every other character of what becomes '_'.
// The cast to uint8_t keeps negative char values out of isalnum.
INSTANTIATE_TEST_SUITE_P(Table, DamagedFileTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c != 0; ++c)
                                 name += isalnum(uint8_t(*c)) ? *c : '_';
                             return name;
                         });

TEST_F(LoaderTest, ReportingAFailureEndsTheRunWithCodeOne)
{
    Bytes damaged = datafile::DataFile_Build(SampleDesc());
    // A FORM size of 0 cannot match the file length, so the load fails at the first check.
    PutU32(damaged, 4, 0);
    ASSERT_FALSE(Load(damaged));
    Wad_ReportLoadFailure();
    // Reporting a plain load failure sets exit code 1 and writes the error to the main console.
    EXPECT_EQ(Run_ExitCode, 1);
    EXPECT_THAT(MainText(), HasSubstr("chunk FORM: its size field 0 does not match the file length"));
}

TEST_F(LoaderTest, AFailureOfAGameStartedByAnotherGameEndsThatGame)
{
    // While this ErrorsReturn exists, reporting the failure ends that game through the room-change
    // code instead of setting a failing exit code.
    ErrorsReturn launchedByAnotherGame;
    Run_RoomChangeCode = ROOM_CHANGE_NONE;
    Wad_FailText("Unable to find game!!: x");
    Wad_ReportLoadFailure();
    EXPECT_EQ(Run_RoomChangeCode, ROOM_CHANGE_END_GAME);  // that game ends
    EXPECT_EQ(Run_ExitCode, 0);
}

}  // namespace
