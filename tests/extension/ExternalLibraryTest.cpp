// Native library functions: every call shape against the probe library's
// checksums, argument conversions, refused definitions, loading once and
// freeing, the callback hand-over (an event posted from the library's own
// thread), "-ext", and where libraries are (and are not) looked for.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "extension/ProbeChecksum.h"
#include "runner/core/Console.h"
#include "runner/core/Value.h"
#include "runner/support/AsyncRequest.h"
#include "runner/net/ExternalLibrary.h"
#include "runner/run/CommandLine.h"
#include "runner/core/ProgramPaths.h"
#include "runner/support/DSMap.h"

namespace fs = std::filesystem;

namespace {

// The probe is named by its Linux file name. DLL_Define finds it beside the test executable, as
// the load-once test's path shows.
constexpr const char* kProbe = "libextension_probe.so";

// Both consoles are captured. Refusals by DLL_Define and DLL_Call go to main_, while a dlopen
// failure goes to output_.
class ExternalLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedMain_ = MainConsole;
        savedOutput_ = OutputConsole;
        MainConsole = &main_;
        OutputConsole = &output_;
    }
    void TearDown() override
    {
        // Besides freeing the probe and resetting the table, the "-ext" flag is cleared. A failed
        // assertion in the callback test would otherwise leave calls disabled for every later
        // test.
        DLL_Free(kProbe);
        DLL_Reset();
        CommandLine_Options.extensions = false;
        MainConsole = savedMain_;
        OutputConsole = savedOutput_;
    }

    // The kinds vector gives both the argument count and each kind (0 a number, 1 a text). The
    // third argument is always 0 here, and the library defaults to the probe.
    int32_t Define(const char* name, const std::vector<int32_t>& kinds, int32_t result, const char* library = kProbe)
    {
        return DLL_Define(library, name, 0, int32_t(kinds.size()), kinds.data(), result);
    }

    // Calls `index` with values made from `arguments`; answers the result.
    RValue Call(int32_t index, const std::vector<RValue>& arguments)
    {
        RValue result;
        // The caller keeps the argument values and must release both them and the answered result.
        DLL_Call(index, int32_t(arguments.size()), arguments.data(), &result);
        return result;
    }

    TErrStreamConsole main_;
    TErrStreamConsole output_;
    tagIConsole* savedMain_ = nullptr;
    tagIConsole* savedOutput_ = nullptr;
};

// Sets every field a number reads, so comparisons never see leftover flags.
RValue Number(double x)
{
    RValue v;
    v.kind = VALUE_NUMBER;
    v.flags = 0;
    v.val = x;
    return v;
}

RValue Text(const char* text)
{
    RValue v;
    v.kind = VALUE_UNDEFINED;
    Value_SetString(&v, text);
    return v;
}

// Releases each value in place. The vector itself is left for its owner to destroy.
void ReleaseAll(std::vector<RValue>* values)
{
    for (RValue& v : *values)
        Value_Release(&v);
}

// The texts include an empty one, whose weight is 0 unlike a null pointer's -1, and one with bytes
// above 127, which the weight adds as unsigned.
const char* const kTexts[] = {"a", "bc", "", "xyz\xC3\xA9"};

TEST_F(ExternalLibraryTest, EveryCallShapeGetsItsArgumentsInOrderAndAnswersItsResultKind)
{
    int shapes = 0;
    // Each count from 0 to the limit is tried with both result kinds, so every exported probe
    // function is defined once.
    for (int count = 0; count <= DLL_MAX_ARGUMENTS; ++count) {
        // Up to four arguments every mix of kinds; beyond, numbers only.
        const int mixes = count <= 4 ? 1 << count : 1;
        for (int mix = 0; mix < mixes; ++mix) {
            for (int resultKind = 0; resultKind <= 1; ++resultKind) {
                std::vector<int32_t> kinds;
                std::vector<ProbeArgument> expected;
                std::vector<RValue> values;
                std::string code;
                for (int i = 0; i < count; ++i) {
                    const bool text = (mix >> i & 1) != 0;
                    kinds.push_back(text ? 1 : 0);
                    // Digits are prepended, so the code reads from the last argument to the first,
                    // as the probe names do. For count 2 and mix 1, argument 0 is text and
                    // argument 1 a number, giving code "12" and shape_121 for a number result.
                    code.insert(code.begin(), text ? '2' : '1');
                    // Numbers differ by position (2, 3.25, 4.5, ...), so a dropped or swapped
                    // argument changes the checksum.
                    const double number = 2.0 + i * 1.25;
                    // Both a number and a text are stored. ProbeChecksum uses the text only when
                    // isText is set.
                    expected.push_back({text, number, kTexts[i % 4]});
                    values.push_back(text ? Text(kTexts[i % 4]) : Number(number));
                }
                const std::string name = count <= 4 ? "shape_" + code + (resultKind != 0 ? "2" : "1")
                                                    : "reals" + std::to_string(count) + (resultKind != 0 ? "_2" : "_1");
                const int32_t index = Define(name.c_str(), kinds, resultKind);
                ASSERT_GE(index, 0) << name << main_.Text();
                RValue result = Call(index, values);
                const double checksum = ProbeChecksum(expected);
                if (resultKind != 0) {
                    ASSERT_EQ(Value_Kind(&result), VALUE_STRING) << name;
                    EXPECT_EQ(Value_GetCString(&result), ProbeText(checksum)) << name;
                } else {
                    ASSERT_EQ(Value_Kind(&result), VALUE_NUMBER) << name;
                    EXPECT_EQ(result.val, checksum) << name;
                }
                Value_Release(&result);
                ReleaseAll(&values);
                ++shapes;
            }
        }
    }
    // Counts 0 to 4 give 1 + 2 + 4 + 8 + 16 = 31 mixes, times 2 result kinds = 62. The counts 5 to
    // 16 give 12 × 2 = 24, so the total holds when DLL_MAX_ARGUMENTS is 16.
    EXPECT_EQ(shapes, 62 + 24);
    // Each successful definition adds one entry, even though the probe library itself is loaded
    // once.
    EXPECT_EQ(DLL_Count(), 62 + 24);
}

TEST_F(ExternalLibraryTest, ArgumentsAreConvertedByTheirDeclaredKindNeverParsed)
{
    // Kinds {0, 1}: argument 0 is converted as a number and argument 1 as a text, whatever kind
    // each value holds.
    const int32_t numberThenText = Define("shape_211", {0, 1}, 0);  // (number, text)
    ASSERT_GE(numberThenText, 0);
    RValue pointer;
    pointer.kind = VALUE_PTR;
    pointer.flags = 0;
    pointer.ptr = const_cast<char*>("ptr");
    RValue int32Value;
    int32Value.kind = VALUE_INT32;
    int32Value.flags = 0;
    // v64 is cleared first, so the bytes that v32 does not cover are zero.
    int32Value.v64 = 0;
    int32Value.v32 = -7;
    RValue int64Value;
    int64Value.kind = VALUE_INT64;
    int64Value.flags = 0;
    int64Value.v64 = int64_t(1) << 40;
    RValue boolValue;
    boolValue.kind = VALUE_BOOL;
    boolValue.flags = 0;
    boolValue.val = 1.0;
    RValue undefinedValue;
    undefinedValue.kind = VALUE_UNDEFINED;
    struct Case {
        RValue number;
        RValue text;
        double passedNumber;
        const char* passedText;
    };
    // For the second case, the number is passed as 3.5 and the text as a null pointer (weight -1),
    // so the checksum is 3.5 * 3 - 1 = 9.5.
    std::vector<Case> cases = {
        {Text("12"), Text("12"), 0.0, "12"},               // a string is not parsed into a number
        {Number(3.5), Number(3.5), 3.5, nullptr},          // a number is a null pointer
        {int32Value, pointer, -7.0, "ptr"},                // a pointer value passes the pointer
        {int64Value, undefinedValue, double(int64_t(1) << 40), nullptr},
        {boolValue, Text(""), 1.0, ""},
    };
    for (Case& c : cases) {
        std::vector<RValue> values{c.number, c.text};
        RValue result = Call(numberThenText, values);
        EXPECT_EQ(result.val, ProbeChecksum({{false, c.passedNumber, nullptr}, {true, 0.0, c.passedText}}))
            << c.passedNumber;
        Value_Release(&result);
        ReleaseAll(&values);
        Value_Release(&c.number);
        Value_Release(&c.text);
    }
}

TEST_F(ExternalLibraryTest, RefusedDefinitionsSayWhyAndAddNothing)
{
    const std::vector<int32_t> seventeen(17, 0);
    std::vector<int32_t> fiveWithText(5, 0);
    // Only the fourth argument is a text, which is enough to refuse a five-argument definition.
    fiveWithText[3] = 1;
    struct Case {
        const char* library;
        const char* function;
        std::vector<int32_t> kinds;
        const char* mainLine;
        const char* secondLine;
    };
    // Each line is a prefix to match. An empty prefix accepts any console text, since the
    // not-found and dlopen lines end with text that varies.
    const Case cases[] = {
        {kProbe, "reals16_1", seventeen,
         "ERROR :: DLL_Define :: function reals16_1 has too many parameters (limit 16) - has 17\n", ""},
        {kProbe, "reals5_1", fiveWithText,
         "ERROR :: DLL_Define :: function reals5_1 has more than 4 parameters and they are not all numbers\n", ""},
        {kProbe, "no_such_function", {}, "ERROR :: DLL_Define :: function no_such_function not found in ", ""},
        {"libno_such_library_here.so", "shape_1", {}, "", "dlopen failed for libno_such_library_here.so: "},
    };
    for (const Case& c : cases) {
        // Both consoles are emptied per case, so each prefix check sees only that case's output.
        main_.length = 0;
        main_.text[0] = 0;
        output_.length = 0;
        output_.text[0] = 0;
        EXPECT_EQ(Define(c.function, c.kinds, 0, c.library), -1) << c.function;
        // rfind with a start of 0 is a starts-with test.
        EXPECT_EQ(std::string(main_.Text()).rfind(c.mainLine, 0), 0u) << main_.Text();
        EXPECT_EQ(std::string(output_.Text()).rfind(c.secondLine, 0), 0u) << output_.Text();
    }
    // None of the refusals added an entry to the table.
    EXPECT_EQ(DLL_Count(), 0);
    // Exactly 16 numbers is the boundary that is accepted.
    EXPECT_GE(Define("reals16_1", std::vector<int32_t>(16, 0), 0), 0);
}

TEST_F(ExternalLibraryTest, ALibraryLoadsOnceFreesOnceAndLoadsAgainWhenDefinedAgain)
{
    // Both functions read one counter in the library. probe_count raises it to 1 and probe_calls
    // then reads 1, which shows they share one loaded copy.
    const int32_t count = Define("probe_count", {}, 0);
    const int32_t calls = Define("probe_calls", {}, 0);
    ASSERT_GE(count, 0);
    ASSERT_GE(calls, 0);
    RValue result = Call(count, {});
    EXPECT_EQ(result.val, 1.0);
    result = Call(calls, {});
    EXPECT_EQ(result.val, 1.0);  // both functions share one loaded copy
    // This is the path the probe was loaded from, beside the test executable.
    const std::string path = (fs::path(GetExecutablePath()).parent_path() / kProbe).string();
    DLL_Free(kProbe);
    // One free unloads it: it was loaded once.
    EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    result = Call(count, {});
    // A freed entry answers 0 without calling into the library.
    EXPECT_EQ(result.val, 0.0);
    const int32_t again = Define("probe_calls", {}, 0);
    // Defining again appends a new entry rather than reusing the freed one.
    ASSERT_GT(again, calls);
    result = Call(again, {});
    // Reloading starts the library's static counter at 0 again.
    EXPECT_EQ(result.val, 0.0);  // a fresh copy: its counter starts over
    result = Call(calls, {});
    EXPECT_EQ(Value_Kind(&result), VALUE_NUMBER);
    EXPECT_EQ(result.val, 0.0);  // the freed entries stay disabled
}

TEST_F(ExternalLibraryTest, CallsOfTheWrongCountAreLoggedAndANullTextIsEmpty)
{
    const int32_t nullText = Define("probe_null_text", {}, 1);
    ASSERT_GE(nullText, 0);
    RValue result = Call(nullText, {});
    ASSERT_EQ(Value_Kind(&result), VALUE_STRING);
    // A null text result is answered as an empty string, never a null pointer.
    ASSERT_NE(Value_GetCString(&result), nullptr);
    EXPECT_STREQ(Value_GetCString(&result), "");
    std::vector<RValue> one{Number(1)};
    // One argument is passed to a function defined with none. The call answers number 0 and logs
    // the mismatch.
    RValue wrong = Call(nullText, one);
    EXPECT_EQ(Value_Kind(&wrong), VALUE_NUMBER);
    EXPECT_EQ(wrong.val, 0.0);
    EXPECT_STREQ(main_.Text(), "ERROR :: DLL_Call :: function probe_null_text takes 0 arguments, called with 1\n");
    // DLL_Count() is one past the last index, so this id is out of range and answers 0.
    RValue bad = Call(DLL_Count(), {});
    EXPECT_EQ(bad.val, 0.0);
    Value_Release(&result);
}

TEST_F(ExternalLibraryTest, RegisterCallbacksRunsAtDefinitionAndAnEventPostedFromTheLibrarysThreadIsQueued)
{
    // Registrations are counted inside the probe, so the count before this test is read first,
    // since earlier tests may have registered already.
    const int32_t registrations = Define("probe_registrations", {}, 0);
    RValue result = Call(registrations, {});
    const double before = result.val;
    // The name contains the word the engine looks for, so defining it calls it with the engine's
    // four entry points. The count rising by one shows it ran at definition.
    ASSERT_GE(Define("probe_RegisterCallbacks_v2", {0, 0, 0, 0}, 0), 0);
    result = Call(registrations, {});
    EXPECT_EQ(result.val, before + 1);
    // "-ext" stops calls, not definitions or the hand-over.
    CommandLine_Options.extensions = true;
    ASSERT_GE(Define("probe_RegisterCallbacks_v2", {0, 0, 0, 0}, 0), 0);
    result = Call(registrations, {});
    EXPECT_EQ(result.val, 0.0);
    CommandLine_Options.extensions = false;
    result = Call(registrations, {});
    EXPECT_EQ(result.val, before + 2);

    const int32_t post = Define("probe_post_from_thread", {0, 0}, 0);
    // The event kind and a tag of 42 are passed as two numbers. The probe builds the map and posts
    // it from its own thread.
    std::vector<RValue> args{Number(ASYNC_EVENT_SAVE_LOAD), Number(42)};
    result = Call(post, args);
    // The probe answers the map id it created and posted, or -1 if no callbacks were registered.
    const int32_t map = int32_t(result.val);
    ASSERT_GE(map, 0);
    ASSERT_NE(DsMap_Get(map), nullptr);
    RValue key = Text("source");
    const DsMapEntry* source = DsMap_Get(map)->Find(&key);
    ASSERT_NE(source, nullptr);
    EXPECT_STREQ(Value_GetCString(&source->value), "probe");
    Value_Release(&key);
    // The test takes the last request in the async list as the one the probe posted.
    HTTP_REQ_CONTEXT* posted = Async_FirstRequest();
    ASSERT_NE(posted, nullptr);
    while (posted->next != nullptr)
        posted = posted->next;
    int32_t delivered = -1;
    // Processing answers the event kind and hands back the posted map through the out parameter.
    EXPECT_EQ(posted->process(posted, posted->userData, &delivered), ASYNC_EVENT_SAVE_LOAD);
    EXPECT_EQ(delivered, map);
    // The request is cleaned up and removed here, so no later test sees it in the async list.
    posted->cleanup(posted);
    HttpRequest_Remove(posted);
}

// The working directory and folders outside the game's and the program's
// are never searched; a ".dll" name finds its Linux spelling.
TEST_F(ExternalLibraryTest, LibrariesComeOnlyFromTheGameAndProgramFoldersOrTheSystemSearch)
{
    // Libraries beside the test executable are among those that may load.
    const fs::path programFolder = fs::path(GetExecutablePath()).parent_path();
    char pattern[] = "/tmp/extension-elsewhere-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path elsewhere = pattern;
    // A copy of the probe under another name means that only its location decides whether it
    // loads.
    fs::copy_file(programFolder / kProbe, elsewhere / "libplanted.so");
    const fs::path savedDirectory = fs::current_path();
    // The working directory is moved into that folder, so any lookup relative to it would find the
    // copy.
    fs::current_path(elsewhere);
    struct Case {
        std::string library;
        bool loads;
    };
    const Case cases[] = {
        {"libplanted.so", false},                              // the working directory
        {"./libplanted.so", false},
        {(elsewhere / "libplanted.so").string(), false},       // an absolute path elsewhere
        {"../" + elsewhere.filename().string() + "/libplanted.so", false},
        {"extension_probe.dll", true},                          // becomes libextension_probe.so
        {"sub\\..\\libextension_probe.so", false},             // no such folder beside the program
        {(programFolder / kProbe).string(), true},
        {"libm.so.6", true},                                    // the system search
    };
    for (const Case& c : cases) {
        // libm is tried with cos and one number. Every other library uses shape_1, which takes no
        // arguments.
        const int32_t index = Define(c.library == "libm.so.6" ? "cos" : "shape_1", c.library == "libm.so.6" ? std::vector<int32_t>{0} : std::vector<int32_t>{}, 0, c.library.c_str());
        EXPECT_EQ(index >= 0, c.loads) << c.library;
    }
    // The working directory is restored before the folder it points to is removed.
    fs::current_path(savedDirectory);
    fs::remove_all(elsewhere);
    DLL_Free("libm.so.6");
}

}  // namespace
