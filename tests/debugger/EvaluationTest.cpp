// Code the debugger compiles for watches and breakpoint conditions, run on
// a loaded byte-code game: fix-ups name the game's functions, the verifier
// sees every fragment before it runs, and whatever is refused or fails
// answers "Unable to evaluate" (a condition then stops).
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "runner/core/Code.h"
#include "runner/core/Error.h"
#include "runner/debugger/BreakpointTable.h"
#include "runner/debugger/DebuggerBreakpoints.h"
#include "runner/debugger/DebuggerEvaluation.h"
#include "runner/debugger/DebuggerFrames.h"
#include "runner/debugger/DebuggerHandles.h"
#include "runner/debugger/DebuggerWire.h"
#include "runner/vm/VMDebug.h"
#include "runner/vm/VMFrame.h"
#include "vm/VmTestSupport.h"

namespace {

// Fragments assembled with the game, so their constant strings are the
// game's; their bytes are sent as the debugger would send them.
const std::vector<std::pair<std::string, std::string>> kFragments = {
    {"seven", "push.i 7\nconv.i.v\nret.v"},
    {"absolute", "push.i -3\nconv.i.v\ncall.i abs 1\nret.v"},  // call at 12
    {"failing", "push.d 1\npush.s \"ab\"\nmul.s.d\nexit.i"},
    {"half", "push.d 0.5\nret.d"},
    {"over_half", "push.d 0.51\nret.d"},
    // Pushes at 0 and 12, their operands at 4 and 16.
    {"joined", "push.s \"a\"\nconv.s.v\npush.s \"b\"\nconv.s.v\nadd.v.v\nret.v"},
};
constexpr uint32_t kAbsCallAt = 12;

struct Fragment {
    std::vector<uint8_t> code;
    std::vector<std::pair<std::string, uint32_t>> functions;  // name, instruction offset
    std::vector<std::string> strings;                         // the fragment's own string table
    std::vector<uint32_t> stringFixups;                       // operand offsets
};

// Sets the operand word at `at` (a string number of the fragment's table).
void SetOperand(Fragment& f, uint32_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        f.code[at + uint32_t(i)] = uint8_t(value >> (8 * i));
}

void WriteFragment(DebugWriter& out, const std::string& name, const Fragment& f)
{
    out.String(name.c_str());
    out.U32(uint32_t(f.code.size()));
    out.Bytes(f.code.data(), f.code.size());
    out.U32(0);  // no variable fix-ups
    out.U32(uint32_t(f.functions.size()));
    for (const auto& [function, offset] : f.functions) {
        out.String(function.c_str());
        out.U32(1);
        out.U32(offset);
    }
    out.U32(uint32_t(f.strings.size()));
    for (const std::string& text : f.strings)
        out.String(text.c_str());
    out.U32(uint32_t(f.stringFixups.size()));
    for (uint32_t offset : f.stringFixups)
        out.U32(offset);
}

class EvaluationTest : public vm_test::VmTest {
protected:
    void SetUp() override
    {
        VmTest::SetUp();
        Debug_ClearBreakpoints();
        desc_ = vm_test::ScriptGame(kFragments);
        ASSERT_TRUE(Load(desc_));
        Error_Suppressed = false;
    }
    void TearDown() override
    {
        Debug_DisarmLinkBreakpoints();
        Debug_ClearBreakpoints();
        Debug_FreeEvaluationInstance();
        VmTest::TearDown();
    }

    Fragment Code(const std::string& name) const
    {
        for (size_t i = 0; i < kFragments.size(); ++i)
            if (kFragments[i].first == name)
                return Fragment{desc_.code[i].byteCode, {}, {}, {}};
        ADD_FAILURE() << name;
        return {};
    }

    datafile::DataFileDesc desc_;
};

TEST_F(EvaluationTest, WatchesAnswerTheirValueOrUnableToEvaluate)
{
    Fragment absolute = Code("absolute");
    absolute.functions = {{"abs", kAbsCallAt}};
    Fragment unknownFunction = absolute;
    unknownFunction.functions = {{"no_such_function", kAbsCallAt}};
    Fragment patchOutside = absolute;
    patchOutside.functions = {{"abs", 400}};
    // "a" and "b" are the game's strings; the fragment's own table holds
    // the texts it returns, numbered 1 and 0.
    Fragment ownStrings = Code("joined");
    ownStrings.strings = {"llo", "he"};
    ownStrings.stringFixups = {4, 16};
    SetOperand(ownStrings, 4, 1);
    SetOperand(ownStrings, 16, 0);
    Fragment pastTable = ownStrings;
    SetOperand(pastTable, 16, 2);
    Fragment stringOutside = ownStrings;
    stringOutside.stringFixups = {4, uint32_t(ownStrings.code.size())};
    Fragment stringBeforeCode = ownStrings;
    stringBeforeCode.stringFixups = {0};
    Fragment stringElsewhere = ownStrings;
    stringElsewhere.code[10] = 0x57;  // the first conv takes a debugger string: conv.ds.v
    Fragment unverifiable = Code("seven");
    unverifiable.code.insert(unverifiable.code.begin(), {0xFF, 0xFF, 0xFF, 0xFF});  // a break word
    struct Case {
        const char* what;
        Fragment fragment;
        double value;  // NaN: a string, `text`
        const char* text = "Unable to evaluate";
    };
    const double asText = std::nan("");
    const Case cases[] = {
        {"a plain value", Code("seven"), 7.0},
        {"a built-in call patched to the game's number", absolute, 3.0},
        {"an unknown function", unknownFunction, asText},
        {"a fix-up outside the fragment", patchOutside, asText},
        {"strings of its own", ownStrings, asText, "hello"},
        {"a string number past its table", pastTable, asText},
        {"a string patched outside the fragment", stringOutside, asText},
        {"a string patched before the fragment", stringBeforeCode, asText},
        {"a debugger string outside a push", stringElsewhere, asText},
        {"byte code the verifier refuses", unverifiable, asText},
        {"a run-time error", Code("failing"), asText},
        {"no byte code", Fragment{}, asText},
    };
    DebugWriter request;
    for (uint32_t word : {0xBE11C0DEu, 44u, 0u, 10u, uint32_t(std::size(cases))})
        request.U32(word);
    for (size_t i = 0; i < std::size(cases); ++i) {
        request.U32(uint32_t(100 + i));
        WriteFragment(request, cases[i].what, cases[i].fragment);
    }
    request.PatchU32(8, uint32_t(request.Position()));
    std::vector<uint8_t> reply;
    Debug_ProcessFrame(request.Bytes().data(), uint32_t(request.Bytes().size()), &reply);
    DebugReader r(reply.data(), reply.size());
    uint32_t word = 0;
    r.Skip(12);
    ASSERT_TRUE(r.U32(&word));
    ASSERT_EQ(word, std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        uint32_t id = 0;
        uint32_t kind = 0;
        ASSERT_TRUE(r.U32(&id) && r.U32(&kind)) << cases[i].what;
        EXPECT_EQ(id, 100 + i);
        if (std::isnan(cases[i].value)) {
            std::string text;
            EXPECT_EQ(kind, uint32_t(VALUE_STRING)) << cases[i].what;
            ASSERT_TRUE(r.String(&text)) << cases[i].what;
            EXPECT_EQ(text, cases[i].text) << cases[i].what;
        } else {
            double value = 0;
            EXPECT_EQ(kind, uint32_t(VALUE_NUMBER)) << cases[i].what;
            ASSERT_TRUE(r.F64(&value)) << cases[i].what;
            EXPECT_EQ(value, cases[i].value) << cases[i].what;
        }
    }
    EXPECT_EQ(r.Left(), 0u);
    // The fragments' string tables went with them.
    EXPECT_EQ(VM_DebugStrings, nullptr);
    // The failing fragment was stopped quietly: errors report again after.
    EXPECT_FALSE(Error_Suppressed);
    EXPECT_FALSE(Error_CodeFailed);
}

TEST_F(EvaluationTest, AWatchWhoseStringTableRunsPastItsFrameIsRefused)
{
    Fragment f = Code("joined");
    f.strings = {"llo", "he"};
    f.stringFixups = {4, 16};
    // The fragment ends with the table: its count, "llo" (8 bytes), "he" (7
    // bytes), then the fix-up count and two offsets.
    constexpr size_t kCountFromEnd = 4 + 8 + 7 + 4 + 8;
    struct Case {
        const char* what;
        size_t fromEnd;
        uint32_t word;
    };
    const Case cases[] = {
        {"a count of more strings than the frame holds", kCountFromEnd, 0x40000000u},
        {"a string longer than the frame", kCountFromEnd - 4, 1000u},
    };
    for (const Case& c : cases) {
        DebugWriter request;
        for (uint32_t word : {0xBE11C0DEu, 44u, 0u, 10u, 1u, 7u})
            request.U32(word);
        WriteFragment(request, "w", f);
        request.PatchU32(request.Position() - c.fromEnd, c.word);
        request.PatchU32(8, uint32_t(request.Position()));
        std::vector<uint8_t> reply;
        Debug_ProcessFrame(request.Bytes().data(), uint32_t(request.Bytes().size()), &reply);
        EXPECT_TRUE(reply.empty()) << c.what;
        EXPECT_EQ(VM_DebugStrings, nullptr) << c.what;
    }
}

TEST_F(EvaluationTest, AConditionalBreakpointStopsOnlyWhenItsConditionHolds)
{
    CCode* code = Script_GetByIndex(0)->code;
    auto* word = reinterpret_cast<uint32_t*>(code->byteCode->code);
    Fragment garbage;
    garbage.code = {0xFF, 0xFF, 0xFF, 0xFF};
    struct Case {
        const char* what;
        Fragment condition;
        bool stops;
    };
    const Case cases[] = {
        {"0.5", Code("half"), false},
        {"0.51", Code("over_half"), true},
        {"a run-time error", Code("failing"), true},
        {"a refused fragment", garbage, true},
    };
    for (const Case& c : cases) {
        Debug_ClearBreakpoints();
        DebugWriter condition;
        WriteFragment(condition, c.what, c.condition);
        Debug_AddBreakpoint(word, condition.Bytes());
        EXPECT_EQ(Debug_BreakpointStops(word), c.stops) << c.what;
    }
    Debug_ClearBreakpoints();
    Debug_AddBreakpoint(word, {});
    EXPECT_TRUE(Debug_BreakpointStops(word));
}

}  // namespace
