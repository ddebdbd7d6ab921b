// Extension packages: the chunk as the writer makes it read back, damaged
// chunks refused, preparation (the maker's package dropped, sparse ids,
// failed definitions), lookups and calls by id, the hooks, name trimming,
// and a whole game whose package hooks run in the real runner.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/RefString.h"
#include "runner/core/SupportVarious.h"
#include "runner/core/Value.h"
#include "runner/net/ExtensionPackage.h"
#include "runner/net/ExtensionReader.h"
#include "runner/net/Extensions.h"
#include "runner/net/ExternalLibrary.h"
#include "tests/common/ErrorsReturn.h"
#include "tests/run/RunnerProcess.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Bytes = std::vector<uint8_t>;
using Packages = std::vector<std::unique_ptr<CExtensionPackage>>;

// Result kind 2 is the default, the same value the reader keeps for a function record with a zero
// offset.
datafile::ExtensionFunctionDesc Function(const char* name, int32_t id, const char* external,
                                         std::vector<int32_t> kinds = {}, int32_t result = 2)
{
    datafile::ExtensionFunctionDesc function;
    function.name = name;
    function.id = id;
    function.externalName = external;
    function.argumentKinds = std::move(kinds);
    function.resultKind = result;
    return function;
}

// One package holding one library file. A nullopt function becomes an empty slot, and init and
// final are set only when given, otherwise staying at the description's defaults. secondText is
// always "second", which the reader test checks.
datafile::ExtensionPackageDesc Package(const char* name, const char* library,
                                       std::vector<std::optional<datafile::ExtensionFunctionDesc>> functions,
                                       const char* init = nullptr, const char* final = nullptr)
{
    datafile::ExtensionFileDesc file;
    file.fileName = library;
    if (init != nullptr)
        file.initName = init;
    if (final != nullptr)
        file.finalName = final;
    file.functions = std::move(functions);
    datafile::ExtensionPackageDesc package;
    package.name = name;
    package.secondText = "second";
    package.files = {file};
    return package;
}

// The offset and size of the EXTN payload in a built file.
bool FindChunk(const Bytes& bytes, uint32_t* offset, uint32_t* size)
{
    // Chunks start after the 8-byte file header, each with a 4-byte tag and a 4-byte length, and
    // the walk moves on by 8 plus that length. It stops once fewer than 8 bytes remain.
    for (size_t at = 8; at + 8 <= bytes.size();) {
        uint32_t length = 0;
        memcpy(&length, bytes.data() + at + 4, 4);
        if (memcmp(bytes.data() + at, "EXTN", 4) == 0) {
            *offset = uint32_t(at + 8);
            *size = length;
            return true;
        }
        at += 8 + size_t(length);
    }
    return false;
}

// Returns false without setting error when the file has no EXTN chunk. The reader gets the whole
// file, so the offsets inside the chunk are positions in the file. The damage test relies on this
// by indexing the file directly with them.
bool Read(const Bytes& bytes, Packages* packages, std::string* error)
{
    uint32_t offset = 0, size = 0;
    if (!FindChunk(bytes, &offset, &size))
        return false;
    return ExtensionReader_Read(bytes.data(), uint32_t(bytes.size()), offset, size, packages, error);
}

TEST(ExtensionReaderTest, WhatTheWriterWritesReadsBackWithEmptySlotsAndDefaults)
{
    datafile::DataFileDesc desc;
    // The function has three argument kinds and result kind 1, followed by an empty function slot.
    // The init hook is named and the final hook is given as empty text.
    datafile::ExtensionPackageDesc first = Package("First", "first.dll", {Function("f_one", 4, "one", {1, 0, 1}, 1), std::nullopt}, "f_one", "");
    // Twenty arguments with kinds 15 and 16 set to 1. Only kind 15 survives, because only 16 kinds
    // are kept.
    std::vector<int32_t> twenty(20, 0);
    twenty[15] = 1;
    twenty[16] = 1;
    // An empty second file slot reads back as a file with an empty name and no functions.
    first.files.push_back(std::nullopt);
    datafile::ExtensionPackageDesc second = Package("Second", "lib2.so", {Function("f_many", 9, "many", twenty)});
    second.name.reset();
    // The middle package is an empty slot and reads back as nullptr. The third package has its
    // name reset, so it reads back with empty text.
    desc.extensions = {first, std::nullopt, second};
    Packages packages;
    std::string error;
    ASSERT_TRUE(Read(datafile::DataFile_Build(desc), &packages, &error)) << error;
    ASSERT_EQ(packages.size(), 3u);
    EXPECT_EQ(packages[1], nullptr);
    const CExtensionPackage& one = *packages[0];
    EXPECT_EQ(one.name, "First");
    EXPECT_EQ(one.secondText, "second");
    ASSERT_EQ(one.FileCount(), 2);
    EXPECT_EQ(one.File(1)->fileName, "");  // a zero offset leaves an empty file
    EXPECT_EQ(one.File(1)->FunctionCount(), 0);
    const CExtensionFile& file = *one.File(0);
    EXPECT_EQ(file.fileName, "first.dll");
    EXPECT_EQ(file.initName, "f_one");
    EXPECT_EQ(file.finalName, "");
    ASSERT_EQ(file.FunctionCount(), 2);
    const CExtensionFunction& f = *file.Function(0);
    EXPECT_EQ(f.name, "f_one");
    EXPECT_EQ(f.externalName, "one");
    EXPECT_EQ(f.id, 4);
    EXPECT_EQ(f.callKind, 12);
    EXPECT_EQ(f.resultKind, 1);
    EXPECT_EQ(f.argumentCount, 3);
    // Index 3 lies past the three arguments and reads as 2.
    EXPECT_EQ(std::vector<int32_t>({f.ArgumentKind(0), f.ArgumentKind(1), f.ArgumentKind(2), f.ArgumentKind(3)}),
              std::vector<int32_t>({1, 0, 1, 2}));
    const CExtensionFunction& defaults = *file.Function(1);  // a zero offset keeps the defaults
    EXPECT_EQ(defaults.argumentCount, -1);
    EXPECT_EQ(defaults.resultKind, 2);
    EXPECT_EQ(defaults.name, "");
    EXPECT_EQ(packages[2]->name, "");
    const CExtensionFunction& many = *packages[2]->File(0)->Function(0);
    EXPECT_EQ(many.argumentCount, 20);
    EXPECT_EQ(many.ArgumentKind(15), 1);
    EXPECT_EQ(many.ArgumentKind(16), 2);  // only 16 are kept
}

// Damage at each level: every one refused with a reason, nothing kept.
TEST(ExtensionReaderTest, DamagedOffsetsCountsTextsAndIdsAreRefused)
{
    datafile::DataFileDesc desc;
    desc.extensions = {Package("P", "p.dll", {Function("f", 2, "g", {0, 0})})};
    const Bytes good = datafile::DataFile_Build(desc);
    uint32_t chunk = 0, size = 0;
    ASSERT_TRUE(FindChunk(good, &chunk, &size));
    auto word = [&](const Bytes& b, uint32_t at) {
        uint32_t v = 0;
        memcpy(&v, b.data() + at, 4);
        return v;
    };
    // The chunk starts with a package count followed by package offsets. A package record keeps
    // its file count at +12 and its first file offset at +16. A file record keeps its function
    // count at +16 and its first function offset at +20.
    const uint32_t package = word(good, chunk + 4);
    const uint32_t file = word(good, package + 16);
    const uint32_t function = word(good, file + 20);
    struct Case {
        const char* what;
        uint32_t at;
        uint32_t value;
        const char* reason;
    };
    const uint32_t end = uint32_t(good.size());
    // Each case overwrites one word of a good file. For example, a package count of 0x40000000
    // needs 4 × 0x40000000 bytes of offsets, far past the chunk.
    const Case cases[] = {
        {"package count", chunk, 0x40000000, "package offsets run past the chunk"},
        {"package offset", chunk + 4, end - 8, "package record lies outside"},
        {"package name", package, end + 100, "text runs past the end"},
        {"file count", package + 12, 0x3FFFFFFF, "count runs past the end"},
        {"file offset", package + 16, 0xFFFFFFF0, "file record lies outside"},
        {"function count", file + 16, 1000000, "count runs past the end"},
        {"function offset", file + 20, end - 4, "function record lies outside"},
        {"negative id", function + 4, 0xFFFFFFFF, "id is negative or too large"},
        {"huge id", function + 4, 1u << 20, "id is negative or too large"},
        {"argument count", function + 20, 0x80000000, "count runs past the end"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of the good file, so only its own word is damaged.
        Bytes bad = good;
        memcpy(bad.data() + c.at, &c.value, 4);
        Packages packages;
        std::string error;
        EXPECT_FALSE(Read(bad, &packages, &error)) << c.what;
        EXPECT_THAT(error, HasSubstr(c.reason)) << c.what;
        EXPECT_TRUE(packages.empty()) << c.what;
    }
    Packages packages;
    std::string error;
    // A size of 3 cannot hold even the 4-byte package count.
    EXPECT_FALSE(ExtensionReader_Read(good.data(), uint32_t(good.size()), chunk, 3, &packages, &error));
    Bytes unterminated = good;
    unterminated.back() = 'x';  // the last text of the string chunk loses its end
    memcpy(unterminated.data() + package, &end, 4);
    EXPECT_FALSE(Read(unterminated, &packages, &error));
}

// Every package slot naming one package of 300 functions would make far
// more objects than the file has words.
TEST(ExtensionReaderTest, RecordsSharedOverAndOverAreRefused)
{
    // Package 0 holds 300 functions and the other 299 slots are empty. The file reads back while
    // every slot but the first is empty.
    datafile::DataFileDesc desc;
    std::vector<std::optional<datafile::ExtensionFunctionDesc>> functions;
    for (int32_t i = 0; i < 300; ++i)
        functions.push_back(Function("f", i, "g"));
    desc.extensions.assign(300, std::nullopt);
    desc.extensions[0] = Package("P", "p.dll", functions);
    Bytes bytes = datafile::DataFile_Build(desc);
    uint32_t chunk = 0, size = 0;
    ASSERT_TRUE(FindChunk(bytes, &chunk, &size));
    Packages packages;
    std::string error;
    ASSERT_TRUE(Read(bytes, &packages, &error)) << error;
    // Every slot now repeats package 0's offset: 300 packages of 300 functions each, 90,000
    // function objects from the same few records.
    for (uint32_t i = 1; i < 300; ++i)
        memcpy(bytes.data() + chunk + 4 + 4 * i, bytes.data() + chunk + 4, 4);
    EXPECT_FALSE(Read(bytes, &packages, &error));
    EXPECT_THAT(error, HasSubstr("named more often than the file could hold"));
}

class ExtensionPrepareTest : public ::testing::Test {
protected:
    // The consoles are swapped so messages land in main_ and output_ where the tests can read
    // them. TearDown puts the saved ones back.
    void SetUp() override
    {
        savedMain_ = MainConsole;
        savedOutput_ = OutputConsole;
        MainConsole = &main_;
        OutputConsole = &output_;
    }
    void TearDown() override
    {
        // Frees the probe library and the extension libraries, and clears the error flags that
        // failing hooks set, so the next test starts with nothing loaded.
        DLL_Free("libextension_probe.so");
        Extension_DeleteLibraries();
        MainConsole = savedMain_;
        OutputConsole = savedOutput_;
        Error_FatalShown = false;
        Error_Occurred = false;
    }

    // ASSERT inside this void helper only returns from the helper; the calling test carries on.
    void Load(const std::vector<std::optional<datafile::ExtensionPackageDesc>>& packages)
    {
        datafile::DataFileDesc desc;
        desc.extensions = packages;
        Packages read;
        std::string error;
        ASSERT_TRUE(Read(datafile::DataFile_Build(desc), &read, &error)) << error;
        Extension_SetPackages(std::move(read));
        ASSERT_TRUE(Extension_Prepare());
    }

    // Gives -999 when the result is not a number, for example when no function has the id. found
    // carries the call's own return value.
    double CallNumber(int32_t id, bool* found)
    {
        RValue result;
        *found = Extension_CallFunction(id, 0, nullptr, &result);
        const double number = Value_Kind(&result) == VALUE_NUMBER ? result.val : -999;
        Value_Release(&result);
        return number;
    }

    TErrStreamConsole main_;
    TErrStreamConsole output_;
    tagIConsole* savedMain_ = nullptr;
    tagIConsole* savedOutput_ = nullptr;
};

TEST_F(ExtensionPrepareTest, TheMakersPackageLeavesNoTraceAndSparseIdsWork)
{
    // The maker's package comes first, with a missing init hook, and is dropped. Its slot reads
    // nullptr, its id 2 answers nothing, and only Probe's ids (up to 1002) remain. Later maps
    // probe_calls to id 5.
    Load({Package("VexaGames", "libextension_probe.so", {Function("probe_count", 2, "probe_count")}, "not_there"),
          Package("Probe", "extension_probe.dll",
                  {Function("probe_count", 1000, "probe_count"), Function("probe_calls", 1002, "probe_calls"),
                   Function("broken", 1001, "no_such_symbol")}),
          Package("Later", "libextension_probe.so", {Function("probe_calls", 5, "probe_reset")})});
    EXPECT_EQ(Extension_HighestId(), 1002);
    EXPECT_EQ(Extension_Package(0), nullptr);
    bool found = true;
    // The maker's function id and the gaps have no function.
    for (int32_t id : {-1, 0, 2, 999, 1003}) {
        CallNumber(id, &found);
        EXPECT_FALSE(found) << id;
        EXPECT_EQ(Extension_FunctionKind(id), -1) << id;
    }
    // Two calls give 1 then 2, so the library keeps its count between calls.
    EXPECT_EQ(CallNumber(1000, &found), 1);
    EXPECT_TRUE(found);
    EXPECT_EQ(CallNumber(1000, &found), 2);
    // A failed definition keeps its id: called, it answers 0.
    EXPECT_EQ(Extension_FunctionKind(1001), 0);
    EXPECT_EQ(Extension_LibraryIndex(1001), -1);
    EXPECT_EQ(CallNumber(1001, &found), 0);
    EXPECT_TRUE(found);
    EXPECT_THAT(main_.Text(), HasSubstr("function no_such_symbol not found"));
    // Names: the earlier package wins; the maker's functions are not seen.
    EXPECT_EQ(Extension_FindFunction("probe_calls"), 1002);
    EXPECT_EQ(Extension_FindFunction("probe_count"), 1000);
    EXPECT_EQ(Extension_FindFunction("nothing"), -1);
}

TEST_F(ExtensionPrepareTest, HooksRunInPackageOrderAndAMissingOneStopsTheWalk)
{
    // The Hooks package uses probe_count as both its init and its final hook. The Missing
    // package's hooks do not exist in the library.
    datafile::ExtensionPackageDesc hooks =
        Package("Hooks", "libextension_probe.so",
                {Function("probe_reset", 1, "probe_reset"), Function("probe_count", 2, "probe_count"),
                 Function("probe_calls", 3, "probe_calls")},
                "probe_count", "probe_count");
    Load({hooks, Package("Missing", "libextension_probe.so", {}, "absent_init", "absent_final")});
    ErrorsReturn errorsReturn;
    bool found = false;
    // Id 1 is probe_reset, called first to zero the library's count before the walks.
    CallNumber(1, &found);
    // Stdout is captured and discarded around each walk.
    testing::internal::CaptureStdout();
    // The Hooks init runs before Missing's absent hook stops the walk with a fatal error.
    EXPECT_FALSE(Extension_CallInitFunctions());
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Error_FatalShown);
    ASSERT_NE(Error_Last, nullptr);
    EXPECT_THAT(Error_Last->text, HasSubstr("Could not locate initialization function absent_init"));
    // A reading of 1 here and 2 after the final walk shows that the Hooks package's hook ran once
    // in each walk before the missing one stopped it.
    EXPECT_EQ(CallNumber(3, &found), 1);
    // Cleared so the final walk starts without the flag the init walk left set.
    Error_FatalShown = false;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Extension_CallFinalFunctions());
    testing::internal::GetCapturedStdout();
    EXPECT_THAT(Error_Last->text, HasSubstr("Could not locate finalization function absent_final"));
    EXPECT_EQ(CallNumber(3, &found), 2);
}

TEST(StringTrimTest, OnlyAsciiBlanksGoAndTheCallersTextIsUntouched)
{
    struct Case {
        const char* text;
        const char* trimmed;
    };
    // A leading 0x01 is trimmed while a trailing 0x7F and the 0xC3 byte stay. Inner blanks are
    // kept.
    const Case cases[] = {
        {"  name\t", "name"}, {"", ""}, {" \t\r\n ", ""}, {"na me", "na me"},
        {"name\xC3", "name\xC3"},  // a UTF-8 byte is text, not a blank
        {"\x01x\x7F", "x\x7F"},
    };
    for (const Case& c : cases) {
        const std::string before = c.text;
        std::string out;
        EXPECT_TRUE(String_Trim(c.text, &out));
        EXPECT_EQ(out, c.trimmed) << c.text;
        EXPECT_EQ(before, c.text);
    }
    // A null text gives false and still empties the output, which began as "x".
    std::string out = "x";
    EXPECT_FALSE(String_Trim(nullptr, &out));
    EXPECT_EQ(out, "");
}

class ExtensionGameTest : public runner_process::RunnerProcessTest {};

// The real runner: a package's init hook runs at start and its final hook
// at the end; the maker's package (whose hook does not exist) is dropped;
// with "-ext" the hooks are called but the library is not.
TEST_F(ExtensionGameTest, APackagesHooksRunAtStartAndEndOfARealRun)
{
    datafile::DataFileDesc desc = runner_process::SpriteRoomGame();
    // The maker's package names an init hook, "nowhere", that does not exist. The run must still
    // show no "Could not locate" message, because the package is dropped.
    desc.extensions = {
        Package("VexaGames", "libextension_probe.so", {Function("probe_init_hook", 0, "probe_init_hook")}, "nowhere"),
        Package("Probe", "extension_probe.dll",
                {Function("probe_init_hook", 3, "probe_init_hook"), Function("probe_final_hook", 7, "probe_final_hook")},
                "probe_init_hook", "probe_final_hook")};
    const std::filesystem::path game = WriteGame(datafile::DataFile_Build(desc));
    // One frame is enough for the init hook at start and the final hook at the end. Their
    // positions in the output must show init first.
    runner_process::RunResult run = Run({"-game", game.string(), "--frames", "1"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const size_t init = run.output.find("probe init hook ran\n");
    const size_t final = run.output.find("probe final hook ran\n");
    ASSERT_NE(init, std::string::npos) << run.output;
    ASSERT_NE(final, std::string::npos) << run.output;
    EXPECT_LT(init, final);
    EXPECT_THAT(run.output, Not(HasSubstr("Could not locate")));
    // With -ext, neither hook's line appears.
    run = Run({"-game", game.string(), "--frames", "1", "-ext"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, Not(HasSubstr("hook ran")));
}

}  // namespace
