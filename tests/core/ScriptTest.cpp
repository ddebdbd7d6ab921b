/*
 * These tests cover the script table. Tests load SCPT payloads built by ScriptChunkImage, then use
 * Script_Prepare to bind each script to a compiled routine in CodeLink_Current and run the listed
 * global init code. Scripts are then called through Script_Perform, VM_CallScript and
 * VM_CallBuiltin. The four kwl_ routines only append to g_scriptTrace, which the tests compare
 * against expected call orders and argument counts. SetUp installs a four-entry link and headless
 * mode; TearDown frees the table and function registry and clears the error state, so each test
 * starts empty. One test calls a script without preparing, to see the refusal.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/ErrorsReturn.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/CodeLink.h"
#include "runner/core/Error.h"
#include "runner/core/RefString.h"
#include "runner/core/Script.h"
#include "runner/core/StackTrace.h"
#include "runner/core/Value.h"
#include "runner/run/CommandLine.h"

namespace {

char g_globalToken;
// The address of a dummy byte serves as a distinct non-null object pointer, so kwl_GlobalScript_0
// can tell whether it was passed as both self and other.
CInstance* const kGlobal = reinterpret_cast<CInstance*>(&g_globalToken);

struct ScriptRecord {
    std::string name;
    uint32_t codeIndex;
};

// A data image with a SCPT payload: u32 count, record offsets (0 for an
// absent script), records {u32 name offset, u32 code entry}, then names.
class ScriptChunkImage {
public:
    // Offsets are absolute within the whole image. Table slots and name words are written as 0 and
    // patched once their targets exist. payloadSize covers the count, table and records but not
    // the names, so names lie after the payload and still inside the image. Example with two
    // scripts: count at 4, table 8 to 15, records 16 to 31, payloadSize 28, names from 32.
    explicit ScriptChunkImage(const std::vector<std::optional<ScriptRecord>>& scripts)
    {
        U32(0x54504353);  // something in front, as the chunk tag would be
        payloadOffset = bytes.size();
        U32(uint32_t(scripts.size()));
        size_t table = bytes.size();
        for (size_t i = 0; i < scripts.size(); ++i)
            U32(0);
        std::vector<size_t> nameSlots(scripts.size());
        for (size_t i = 0; i < scripts.size(); ++i) {
            if (!scripts[i])
                continue;
            Patch(table + 4 * i, uint32_t(bytes.size()));
            nameSlots[i] = bytes.size();
            U32(0);
            U32(scripts[i]->codeIndex);
        }
        payloadSize = bytes.size() - payloadOffset;
        for (size_t i = 0; i < scripts.size(); ++i) {
            if (!scripts[i])
                continue;
            Patch(nameSlots[i], uint32_t(bytes.size()));
            bytes.insert(bytes.end(), scripts[i]->name.begin(), scripts[i]->name.end());
            bytes.push_back(0);
        }
    }

    // Appends v in little-endian order.
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    }
    // Reads a little-endian word at an absolute image offset, which is how tests find where a
    // record starts.
    uint32_t Read(size_t at) const
    {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    }
    void Patch(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = uint8_t(v >> (8 * i));
    }

    // The whole image is passed along with the payload bounds, so offsets inside the payload
    // resolve from the start of the image.
    bool Load(std::string* error = nullptr) const
    {
        return Script_Load(bytes.data(), bytes.size(), payloadOffset, payloadSize, error);
    }

    std::vector<uint8_t> bytes;
    size_t payloadOffset = 0;
    size_t payloadSize = 0;
};

// What the test routines saw.
struct ScriptTrace {
    std::vector<std::string> calls;
    std::vector<int32_t> argumentCounts;  // VM_CurrentArguments.count as scripts saw it
    // These are the argument pointers scr_inner received, so a test can check they were passed
    // through unchanged.
    RValue** argumentPointers = nullptr;
    // This records whether scr_inner found its result set to the number zero when it was entered.
    bool resultWasZero = false;
};
ScriptTrace g_scriptTrace;

// The routine records the argument count it sees, performs script 1 with a one-value list, then
// records the count again. The expected sequence {2, 1, 2} shows the inner call saw its own list
// and the outer list came back afterwards.
RValue& kwl_Script_scr_outer(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    StackTraceFrame frame("kwl_Script_scr_outer");
    g_scriptTrace.calls.push_back("outer");
    g_scriptTrace.argumentCounts.push_back(VM_CurrentArguments.count);
    RValue argument;
    Value_InitString(&argument, "inner argument");
    ScriptArguments list{&argument, 1};
    RValue innerResult;
    Script_Perform(1, nullptr, nullptr, 1, &innerResult, &list);
    Value_Release(&innerResult);
    g_scriptTrace.argumentCounts.push_back(VM_CurrentArguments.count);
    return result;
}

// The result is set to argc, so callers can read the argument count from result.val.
RValue& kwl_Script_scr_inner(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    StackTraceFrame frame("kwl_Script_scr_inner");
    g_scriptTrace.calls.push_back("inner");
    g_scriptTrace.argumentCounts.push_back(VM_CurrentArguments.count);
    g_scriptTrace.argumentPointers = args;
    g_scriptTrace.resultWasZero = Value_Kind(&result) == VALUE_NUMBER && result.val == 0.0;
    Value_Release(&result);
    result.kind = VALUE_NUMBER;
    result.val = argc;
    return result;
}

void kwl_GlobalScript_0(CInstance* self, CInstance* other)
{
    StackTraceFrame frame("kwl_GlobalScript_0");
    g_scriptTrace.calls.push_back(self == kGlobal && other == kGlobal ? "global 0 on the global object" : "global 0");
}

void kwl_GlobalScript_1(CInstance*, CInstance*)
{
    StackTraceFrame frame("kwl_GlobalScript_1");
    g_scriptTrace.calls.push_back("global 1");
}

// Script 0 binds to entry 0 and script 1 to entry 1, so a record's code index selects the entry.
// Entries 2 and 3 are global-code routines, not scripts.
const CompiledFunctionPair kScriptPairs[] = {
    {"kwl_Script_scr_outer", kwl_Script_scr_outer},
    {"kwl_Script_scr_inner", kwl_Script_scr_inner},
    {"kwl_GlobalScript_0", kwl_GlobalScript_0},
    {"kwl_GlobalScript_1", kwl_GlobalScript_1},
};

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_scriptTrace = {};
        // A count of 4 matches kScriptPairs, so a code index of 99 falls past the link.
        link_.codeCount = 4;
        link_.functions = kScriptPairs;
        CodeLink_Current = &link_;
        CommandLine_Options.headlessNoDialogs = true;
    }
    void TearDown() override
    {
        // This undoes everything SetUp and the tests changed, including the fatal and occurred
        // flags, so a fatal error in one test does not affect the next.
        Script_FreeAll();
        Function_ClearTable();
        CodeLink_Current = nullptr;
        Error_FatalShown = false;
        Error_Occurred = false;
        CommandLine_Options.headlessNoDialogs = false;
        Error_Shutdown();
    }

    // Returns the text of the last raised error, or empty text when there is none.
    static std::string LastError()
    {
        return Error_Last != nullptr && Error_Last->text != nullptr ? Error_Last->text : "";
    }

    CompiledCodeLink link_{};
};

const std::vector<std::optional<ScriptRecord>> kTwoScripts = {
    ScriptRecord{"scr_outer", 0},
    ScriptRecord{"scr_inner", 1},
};

TEST_F(ScriptTest, LoadKeepsAbsentScriptsAsEmptySlots)
{
    // The middle record is absent, so the table keeps three slots with an empty one at index 1.
    // Both absent and out-of-range indices give "<undefined>".
    ScriptChunkImage image({ScriptRecord{"scr_first", 0}, std::nullopt, ScriptRecord{"scr_third", 2}});
    ASSERT_TRUE(image.Load());
    EXPECT_EQ(Script_GetCount(), 3);
    EXPECT_TRUE(Script_Exists(0));
    EXPECT_FALSE(Script_Exists(1));
    EXPECT_TRUE(Script_Exists(2));

    struct Case {
        int32_t index;
        const char* name;
    };
    const Case names[] = {
        {0, "scr_first"}, {1, "<undefined>"}, {2, "scr_third"}, {-1, "<undefined>"}, {3, "<undefined>"},
    };
    for (const Case& c : names)
        EXPECT_STREQ(Script_GetName(c.index), c.name) << c.index;
    EXPECT_EQ(Script_GetByIndex(3), nullptr);
    EXPECT_EQ(Script_GetByIndex(-1), nullptr);

    const CScript* third = Script_GetByIndex(2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->codeIndex, 2);
    EXPECT_STREQ(third->GetText(), "");
    EXPECT_EQ(third->GetCode(), nullptr);
    // The record's name stays in the data image; the table keeps its own copy.
    const char* begin = reinterpret_cast<const char*>(image.bytes.data());
    // third->name points into the image bytes, while Script_GetName returns a different pointer to
    // the table's own copy.
    EXPECT_TRUE(third->name >= begin && third->name < begin + image.bytes.size());
    EXPECT_NE(Script_GetName(2), third->name);
}

TEST_F(ScriptTest, FindMatchesWholeNamesAndPrefersTheHighestIndex)
{
    // The name scr_move appears twice. Find matches whole names case-sensitively and returns the
    // higher index, 1.
    ScriptChunkImage image({ScriptRecord{"scr_move", 0}, ScriptRecord{"scr_move", 1},
                            ScriptRecord{"scr_move_fast", 2}});
    ASSERT_TRUE(image.Load());
    struct Case {
        const char* name;
        int32_t index;
    };
    const Case cases[] = {{"scr_move", 1}, {"scr_move_fast", 2}, {"scr_mov", -1}, {"SCR_MOVE", -1}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(Script_Find(c.name), c.index) << c.name;
    EXPECT_EQ(Script_Find(nullptr), -1);
    EXPECT_EQ(Script_FindSameCode("scr_move"), nullptr);  // compiled scripts share no byte code
}

TEST_F(ScriptTest, AScriptHidesABuiltinOfTheSameName)
{
    ScriptChunkImage image({ScriptRecord{"other_script", 0}, ScriptRecord{"abs", 1}});
    ASSERT_TRUE(image.Load());
    // The builtin is registered after the load, yet the lookup still gives the script's index
    // offset by FUNCTION_SCRIPT_BASE.
    Function_Register("abs", nullptr, 1);
    int32_t index = 0;
    ASSERT_TRUE(Function_Find("abs", &index));
    EXPECT_EQ(index, FUNCTION_SCRIPT_BASE + 1);
}

TEST_F(ScriptTest, ADamagedChunkIsRefusedAndLeavesTheTableEmpty)
{
    const ScriptChunkImage good(kTwoScripts);
    const size_t countAt = good.payloadOffset;
    const size_t firstSlot = countAt + 4;
    // Table slot 1 at countAt + 8 holds the offset of the second record, whose first word is its
    // name offset.
    const size_t secondRecord = good.Read(countAt + 8);

    struct Damage {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // Each damage makes an offset or size inconsistent with the image. A count of 7 needs more
    // table than the payload holds. A huge count overflows the table size. One record points far
    // outside the image, and another starts 6 bytes before the end, too few for its 8 bytes. One
    // name offset is outside the image, and another sits on the last byte, whose terminator is
    // then overwritten with 'x'.
    const Damage damages[] = {
        {"count past the payload", countAt, 7},
        {"huge count", countAt, 0x40000000},
        {"record outside the image", firstSlot, 0x10000},
        {"record cut by the end of the image", firstSlot, uint32_t(good.bytes.size() - 6)},
        {"name outside the image", secondRecord, 0x10000},
        {"name without terminator", secondRecord, uint32_t(good.bytes.size() - 1)},
    };
    for (const Damage& d : damages) {
        // Each case damages a fresh copy of the good image.
        ScriptChunkImage image = good;
        image.Patch(d.at, d.value);
        if (std::string(d.what) == "name without terminator")
            image.bytes.back() = 'x';
        std::string error;
        EXPECT_FALSE(image.Load(&error)) << d.what;
        EXPECT_FALSE(error.empty()) << d.what;
        // A refused load leaves no scripts at all, not a partial table.
        EXPECT_EQ(Script_GetCount(), 0) << d.what;
    }

    std::string error;
    // These calls pass a payload that runs past the end of the image, a payload too short to hold
    // the count, and no data at all.
    EXPECT_FALSE(Script_Load(good.bytes.data(), good.bytes.size(), good.bytes.size() - 2, 4, &error));
    EXPECT_FALSE(Script_Load(good.bytes.data(), good.bytes.size(), good.payloadOffset, 3, &error));
    EXPECT_FALSE(Script_Load(nullptr, 0, 0, 0, &error));
}

TEST_F(ScriptTest, PrepareBindsScriptsThenRunsTheGlobalCodeInOrder)
{
    ASSERT_TRUE(ScriptChunkImage(kTwoScripts).Load());
    // The global code lists entries 3 then 2, and the trace shows they run in list order, not
    // index order.
    const uint32_t globalCode[] = {3, 2};
    ScriptPrepareInputs inputs;
    inputs.globalInitCode = globalCode;
    inputs.globalInitCount = 2;
    inputs.globalObject = kGlobal;
    ASSERT_TRUE(Script_Prepare(inputs));

    EXPECT_EQ(Script_GetByIndex(0)->compiledEntry, &kScriptPairs[0]);
    EXPECT_EQ(Script_GetByIndex(1)->compiledEntry, &kScriptPairs[1]);
    EXPECT_EQ(g_scriptTrace.calls, (std::vector<std::string>{"global 1", "global 0 on the global object"}));
}

TEST_F(ScriptTest, PrepareStopsTheStartWhenAScriptHasNoCompiledFunction)
{
    struct Case {
        const char* what;
        uint32_t codeIndex;
    };
    const Case cases[] = {{"index past the link", 99}, {"entry that is not a script", 2}};
    // Both broken bindings make Prepare fail with a compilation error naming the script, before
    // any global code runs.
    for (const Case& c : cases) {
        const ScriptChunkImage image({ScriptRecord{"scr_outer", 0}, ScriptRecord{"scr_broken", c.codeIndex}});
        ASSERT_TRUE(image.Load());
        const uint32_t globalCode[] = {2};
        ScriptPrepareInputs inputs;
        inputs.globalInitCode = globalCode;
        inputs.globalInitCount = 1;
        EXPECT_FALSE(Script_Prepare(inputs)) << c.what;
        EXPECT_EQ(LastError().rfind("COMPILATION ERROR in Script: scr_broken\n", 0), 0u) << LastError();
        EXPECT_TRUE(g_scriptTrace.calls.empty()) << c.what;  // no global code ran
        // The fatal flag is cleared so the next case's error is reported afresh.
        Error_FatalShown = false;
    }
}

TEST_F(ScriptTest, PerformConsumesItsArgumentsAndRestoresTheOuterList)
{
    ASSERT_TRUE(ScriptChunkImage(kTwoScripts).Load());
    // Default inputs bind the scripts and run no global code.
    ASSERT_TRUE(Script_Prepare({}));

    RValue arguments[2];
    Value_InitString(&arguments[0], "first");
    Value_InitString(&arguments[1], "second");
    ScriptArguments list{arguments, 2};
    RValue result;
    // After the call, both passed arguments are undefined, so Script_Perform consumed them. The
    // current argument list is back to null and 0.
    ASSERT_TRUE(Script_Perform(0, nullptr, nullptr, 2, &result, &list));

    EXPECT_EQ(g_scriptTrace.calls, (std::vector<std::string>{"outer", "inner"}));
    EXPECT_EQ(g_scriptTrace.argumentCounts, (std::vector<int32_t>{2, 1, 2}));
    EXPECT_EQ(Value_Kind(&arguments[0]), VALUE_UNDEFINED);
    EXPECT_EQ(Value_Kind(&arguments[1]), VALUE_UNDEFINED);
    EXPECT_EQ(VM_CurrentArguments.values, nullptr);
    EXPECT_EQ(VM_CurrentArguments.count, 0);
}

TEST_F(ScriptTest, PerformOfAnAbsentScriptTouchesNothing)
{
    // The only slot is absent. Index 0 (absent) and index 5 (out of range) both return false and
    // leave the argument list unconsumed.
    ASSERT_TRUE(ScriptChunkImage({std::nullopt}).Load());
    RValue argument;
    Value_InitString(&argument, "kept");
    ScriptArguments list{&argument, 1};
    EXPECT_FALSE(Script_Perform(0, nullptr, nullptr, 1, nullptr, &list));
    EXPECT_FALSE(Script_Perform(5, nullptr, nullptr, 1, nullptr, &list));
    EXPECT_STREQ(Value_GetCString(&argument), "kept");
    Value_Release(&argument);
}

TEST_F(ScriptTest, CallScriptPassesTheArgumentPointersThrough)
{
    ASSERT_TRUE(ScriptChunkImage(kTwoScripts).Load());
    ASSERT_TRUE(Script_Prepare({}));
    RValue a, b, result;
    Value_InitString(&result, "old");
    RValue* args[] = {&a, &b};
    // The call targets script 1 with two arguments. The inner routine gets the caller's pointer
    // array itself, and the old string result has been replaced by the number zero before the
    // call.
    VM_CallScript(nullptr, nullptr, result, 2, 1, args);
    EXPECT_EQ(g_scriptTrace.argumentPointers, args);
    EXPECT_TRUE(g_scriptTrace.resultWasZero);
    EXPECT_EQ(result.val, 2.0);
}

TEST_F(ScriptTest, CallingAnUnboundScriptIsRefusedWithItsName)
{
    ASSERT_TRUE(ScriptChunkImage(kTwoScripts).Load());  // not prepared: nothing bound
    ErrorsReturn errorsReturn;  // the raised error returns
    RValue result;
    // The script was never bound, so the call fails, nothing runs, the result stays zero and the
    // error names scr_inner.
    VM_CallScript(nullptr, nullptr, result, 0, 1, nullptr);
    EXPECT_TRUE(g_scriptTrace.calls.empty());
    EXPECT_EQ(result.val, 0.0);
    EXPECT_NE(LastError().find("script scr_inner has no compiled function"), std::string::npos) << LastError();
}

TEST_F(ScriptTest, ABuiltinReferenceThatNamesAScriptCallsTheScript)
{
    ASSERT_TRUE(ScriptChunkImage(kTwoScripts).Load());
    ASSERT_TRUE(Script_Prepare({}));
    Function_Register("abs", nullptr, 1);
    // Resolving reports one reference resolved. VM_CallBuiltin at that table position reaches
    // scr_inner, with the result holding argc, 2.
    CodeBuiltinRef ref{"scr_inner", 0};
    CodeBuiltinRef* refs[] = {&ref, nullptr};
    CompiledCodeLink link{};
    link.builtins = refs;
    EXPECT_EQ(CodeLink_ResolveBuiltins(link), 1);
    ASSERT_EQ(ref.index, 1);  // a position in the table, never 100000 + script

    RValue a, b, result;
    RValue* args[] = {&a, &b};
    VM_CallBuiltin(nullptr, nullptr, result, 2, ref.index, args);
    EXPECT_EQ(g_scriptTrace.calls, std::vector<std::string>{"inner"});
    EXPECT_EQ(result.val, 2.0);
}

TEST_F(ScriptTest, TheScriptObjectRuntimeRunsEveryScriptOnce)
{
    // With the script-object runtime, Prepare runs each present script once and skips the absent
    // slot.
    ASSERT_TRUE(ScriptChunkImage({ScriptRecord{"scr_inner", 1}, std::nullopt}).Load());
    ScriptPrepareInputs inputs;
    inputs.scriptObjectRuntime = true;
    ASSERT_TRUE(Script_Prepare(inputs));
    EXPECT_EQ(g_scriptTrace.calls, (std::vector<std::string>{"inner"}));
}

}  // namespace
