/*
 * Tests code entries and what runs them. CCode binds the compiled routine at its index in
 * CodeLink_Current's function list, joins a global list at its head, and leaves that list when
 * destroyed. Code_Run and its variants call that routine or the interpreter for byte code, and
 * stack-trace frames are pushed and popped around them. CodeLink_CheckCodeChunk compares the names
 * in a data file's CODE chunk with the compiled list, and two text helpers are tested too. The
 * fixture points CodeLink_Current at a three-entry link over kPairs before each test, then clears
 * the table and turns execution back on after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Code.h"
#include "runner/core/CodeLink.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/StackTrace.h"
#include "runner/core/Value.h"

namespace {

// Stand-ins for the instances compiled code receives; never dereferenced.
char g_selfToken;
char g_otherToken;
// Addresses of two distinct globals give different non-null instance pointers to compare; the
// routines only store them.
CInstance* const kSelf = reinterpret_cast<CInstance*>(&g_selfToken);
CInstance* const kOther = reinterpret_cast<CInstance*>(&g_otherToken);

// What the test routines saw.
struct Trace {
    std::vector<std::string> frames;  // head frame names seen inside routines
    int calls = 0;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
};
Trace g_trace;

// Pushes its own frame and records self, other and the head frame's name; the frame pops when the
// function returns.
void kwl_Object_o_Test_Create_0(CInstance* self, CInstance* other)
{
    StackTraceFrame frame("kwl_Object_o_Test_Create_0");
    ++g_trace.calls;
    g_trace.self = self;
    g_trace.other = other;
    frame.line = 3;
    g_trace.frames.push_back(StackTraceFrame_Head->name);
}

// Leaves early from inside a nested frame.
void kwl_Object_o_Test_Step_0(CInstance*, CInstance*)
{
    // Returns from inside the inner frame on its second pass, so both frames must pop on scope
    // exit; each pass records the outer frame's name through previous.
    StackTraceFrame frame("kwl_Object_o_Test_Step_0");
    for (int i = 0;; ++i) {
        StackTraceFrame inner("kwl_Script_helper");
        g_trace.frames.push_back(StackTraceFrame_Head->previous->name);
        if (i == 1)
            return;
    }
}

// Has the script routine shape: it releases whatever the result held and answers the number 42.
RValue& kwl_Script_answer(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    StackTraceFrame frame("kwl_Script_answer");
    Value_Release(&result);
    result.kind = VALUE_NUMBER;
    result.val = 42.0;
    return result;
}

// Order matters: a CCode built with index i binds kPairs[i].
const CompiledFunctionPair kPairs[] = {
    {"kwl_Object_o_Test_Create_0", kwl_Object_o_Test_Create_0},
    {"kwl_Object_o_Test_Step_0", kwl_Object_o_Test_Step_0},
    {"kwl_Script_answer", kwl_Script_answer},
};

CompiledCodeLink TestLink()
{
    CompiledCodeLink link{};
    link.codeCount = 3;
    link.functions = kPairs;
    // Frames are read through the runner's global head, StackTraceFrame_Head.
    link.stackTraceHead = &StackTraceFrame_Head;
    return link;
}

// Byte code that only the interpreter can run.
struct TestByteCode : VMBuffer {};

class CodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_trace = {};
        // Every test sees this link; TearDown sets the pointer back to nullptr.
        CodeLink_Current = &link_;
    }
    void TearDown() override
    {
        Code_ClearTable();
        CodeLink_Current = nullptr;
        // Restored because one test switches execution off.
        Code_ExecutionEnabled = true;
    }

    CompiledCodeLink link_ = TestLink();
};

TEST_F(CodeTest, EntriesBindTheirCompiledFunctionByPosition)
{
    int32_t listed = Code_ListCount;
    // Here kind comes out as the second argument plus one: CCode(1, 0) gives 1, and CCode(0, 1)
    // below gives 2.
    CCode code(1, 0);
    EXPECT_EQ(code.compiledEntry, &kPairs[1]);
    EXPECT_STREQ(code.functionName, "kwl_Object_o_Test_Step_0");
    EXPECT_STREQ(code.text, "");
    EXPECT_EQ(code.kind, 1);
    EXPECT_TRUE(code.flag);
    // The newest entry is the head, and the next one built points back to it.
    EXPECT_EQ(Code_ListHead, &code);
    EXPECT_EQ(Code_ListCount, listed + 1);

    CCode second(0, 1);
    EXPECT_EQ(second.kind, 2);
    EXPECT_EQ(second.next, &code);
}

TEST_F(CodeTest, EntriesWithoutAnIndexStayOffTheList)
{
    CCode* head = Code_ListHead;
    int32_t listed = Code_ListCount;
    {
        // Index -1 binds nothing and never joins the list, so leaving this scope leaves the count
        // unchanged.
        CCode none(-1, 0);
        EXPECT_EQ(Code_ListHead, head);
        EXPECT_EQ(none.compiledEntry, nullptr);
    }
    EXPECT_EQ(Code_ListCount, listed);
}

TEST_F(CodeTest, DestructionUnlinksFromAnywhereInTheList)
{
    CCode* head = Code_ListHead;
    CCode* a = new CCode(0, 0);
    CCode* b = new CCode(1, 0);
    CCode* c = new CCode(2, 0);
    // Removing the middle entry b makes c->next point at a; removing the rest brings the head back
    // to what it was before.
    delete b;
    EXPECT_EQ(Code_ListHead, c);
    EXPECT_EQ(c->next, a);
    delete c;
    delete a;
    EXPECT_EQ(Code_ListHead, head);
}

TEST_F(CodeTest, AnIndexOutsideTheLinkIsRefusedAndRunsNothing)
{
    // Index 3 is past codeCount 3, so nothing binds; Code_Run still answers true and calls
    // nothing.
    CCode code(3, 0);
    EXPECT_EQ(code.compiledEntry, nullptr);
    EXPECT_EQ(code.functionName, nullptr);
    EXPECT_TRUE(Code_Run(nullptr, kSelf, kOther, &code, nullptr, 0));
    EXPECT_EQ(g_trace.calls, 0);
}

TEST_F(CodeTest, CodeTableAnswersNullOutsideIt)
{
    // Code_Add answers slots in order: 0, 1, 2. GetByIndex answers nullptr for slot 1, which was
    // added with index -1, just as it does for -1 and 3 outside the table.
    EXPECT_EQ(Code_Add(0, 0), 0);
    EXPECT_EQ(Code_Add(-1, 0), 1);
    EXPECT_EQ(Code_Add(2, 0), 2);
    ASSERT_NE(Code_GetByIndex(0), nullptr);
    EXPECT_EQ(Code_GetByIndex(0)->compiledEntry, &kPairs[0]);
    EXPECT_EQ(Code_GetByIndex(1), nullptr);
    EXPECT_EQ(Code_GetByIndex(2)->compiledEntry, &kPairs[2]);
    EXPECT_EQ(Code_GetByIndex(3), nullptr);
    EXPECT_EQ(Code_GetByIndex(-1), nullptr);
    EXPECT_EQ(Code_GetCount(), 3);
}

TEST_F(CodeTest, RunCallsTheBoundFunctionWithSelfAndOther)
{
    CCode code(0, 0);
    // Preset to true to show that a successful run clears it.
    Error_CodeFailed = true;
    EXPECT_TRUE(Code_Execute(nullptr, kSelf, kOther, &code, nullptr, 0));
    EXPECT_EQ(g_trace.calls, 1);
    EXPECT_EQ(g_trace.self, kSelf);
    EXPECT_EQ(g_trace.other, kOther);
    EXPECT_FALSE(Error_CodeFailed);
    EXPECT_EQ(g_trace.frames, std::vector<std::string>{"kwl_Object_o_Test_Create_0"});
    // The routine's frame was popped, leaving no head.
    EXPECT_EQ(StackTraceFrame_Head, nullptr);
}

TEST_F(CodeTest, RunWithExecutionSwitchedOffCallsNothing)
{
    CCode code(0, 0);
    Code_ExecutionEnabled = false;
    EXPECT_TRUE(Code_Run(nullptr, kSelf, kOther, &code, nullptr, 0));
    EXPECT_EQ(g_trace.calls, 0);
}

TEST_F(CodeTest, AScriptRunAsCodeAnswersIntoTheResult)
{
    CCode code(2, 0);
    RValue result;
    // The result is passed through to the script routine, which writes 42 into it.
    EXPECT_TRUE(Code_ExecuteOrError(nullptr, kSelf, kOther, &code, &result, 0));
    EXPECT_EQ(Value_Kind(&result), VALUE_NUMBER);
    EXPECT_EQ(result.val, 42.0);
    EXPECT_TRUE(Code_Run(nullptr, kSelf, kOther, &code, nullptr, 0));  // no result wanted
}

TEST_F(CodeTest, FramesAreRestoredOnEarlyReturns)
{
    // A frame present before the run must be the head again after the routine's early return.
    StackTraceFrame outer("kwl_Room_rm_Test_Create");
    CCode code(1, 0);
    Code_Run(nullptr, kSelf, kOther, &code, nullptr, 0);
    EXPECT_EQ(StackTraceFrame_Head, &outer);
    EXPECT_EQ(g_trace.frames,
              (std::vector<std::string>{"kwl_Object_o_Test_Step_0", "kwl_Object_o_Test_Step_0"}));
}

TEST_F(CodeTest, ByteCodeRunsThroughTheInterpreter)
{
    // push.i.e 7; ret.i
    static uint32_t program[] = {0x840F0007u, 0x9C020000u};
    CCode code(7, 0);  // no pair: byte code only
    code.byteCode = new TestByteCode;
    code.byteCode->code = reinterpret_cast<uint8_t*>(program);
    RValue result;
    result.kind = VALUE_UNDEFINED;
    // size is still 0 at this point.
    Code_Run(nullptr, kSelf, kOther, &code, &result, 5);
    EXPECT_EQ(Value_Kind(&result), VALUE_UNDEFINED);  // empty byte code runs nothing

    // With the real size the program runs, and its return value lands in result as the number 7.
    code.byteCode->size = sizeof program;
    Code_Run(nullptr, kSelf, kOther, &code, &result, 5);
    EXPECT_EQ(Value_Kind(&result), VALUE_NUMBER);
    EXPECT_EQ(result.val, 7.0);

    code.kind = 0;
    result.kind = VALUE_UNDEFINED;
    Code_Run(nullptr, kSelf, kOther, &code, &result, 5);  // a kind-0 entry runs nothing
    EXPECT_EQ(Value_Kind(&result), VALUE_UNDEFINED);
}

TEST(CodeTextHelpers, StringFormatFollowsSnprintf)
{
    struct Case {
        size_t size;
        const char* text;
        int length;
        const char* kept;
    };
    // The return value is the full length, as with snprintf. With size 4 only three characters and
    // the terminator fit, and size 1 leaves only the terminator.
    const Case cases[] = {
        {4, "0123456789", 10, "012"},
        {11, "0123456789", 10, "0123456789"},
        {1, "abc", 3, ""},
    };
    for (const Case& c : cases) {
        char buffer[16];
        memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(String_Format(buffer, c.size, "%s", c.text), c.length);
        EXPECT_STREQ(buffer, c.kept);
    }
}

TEST(CodeTextHelpers, CopyStringMakesAnOwnCopy)
{
    // nullptr copies to nullptr.
    EXPECT_EQ(VM_CopyString(nullptr), nullptr);
    const char* text = "kwl_Script_scr_move";
    char* copy = VM_CopyString(text);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, text);
    EXPECT_STREQ(copy, text);
    // The copy is released through MemoryManager_Free, matching how VM_CopyString allocated it.
    MemoryManager_Free(copy);
    // With no frames pushed, the call-stack text is empty.
    EXPECT_STREQ(VM_GetCallStackText(), "");
}

// A data image holding a CODE chunk payload: u32 count, record offsets,
// records {u32 name offset, ...}, then the names.
class CodeChunkImage {
public:
    // Offsets count from the start of bytes, not from the payload. The payload holds the count,
    // one offset per record, then records of name offset and code length; the names come after
    // payloadSize, so name offsets point outside the payload but inside the image.
    explicit CodeChunkImage(const std::vector<std::string>& names)
    {
        U32(0xDEADBEEF);  // something in front, as a chunk header would be
        payloadOffset = bytes.size();
        U32(uint32_t(names.size()));
        size_t table = bytes.size();
        for (size_t i = 0; i < names.size(); ++i)
            U32(0);
        std::vector<size_t> nameSlots;
        for (size_t i = 0; i < names.size(); ++i) {
            Patch(table + 4 * i, uint32_t(bytes.size()));
            nameSlots.push_back(bytes.size());
            U32(0);
            U32(0);  // code length
        }
        payloadSize = bytes.size() - payloadOffset;
        for (size_t i = 0; i < names.size(); ++i) {
            Patch(nameSlots[i], uint32_t(bytes.size()));
            bytes.insert(bytes.end(), names[i].begin(), names[i].end());
            bytes.push_back(0);
        }
    }

    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    }
    uint32_t Read(size_t at) const
    {
        // Little-endian, matching the order U32 writes.
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    }
    void Patch(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = uint8_t(v >> (8 * i));
    }

    bool Check(const CompiledCodeLink& link, std::string* message) const
    {
        return CodeLink_CheckCodeChunk(link, bytes.data(), bytes.size(), payloadOffset, payloadSize, message);
    }

    std::vector<uint8_t> bytes;
    size_t payloadOffset = 0;
    size_t payloadSize = 0;
};

TEST(CodeLinkCheck, AcceptsTheSameListAndNamesTheFirstMismatch)
{
    CompiledCodeLink link = TestLink();
    std::string message;
    EXPECT_TRUE(CodeChunkImage({"kwl_Object_o_Test_Create_0", "kwl_Object_o_Test_Step_0", "kwl_Script_answer"})
                    .Check(link, &message))
        << message;

    EXPECT_FALSE(CodeChunkImage({"kwl_Object_o_Test_Create_0", "kwl_Script_other", "kwl_Script_answer"})
                     .Check(link, &message));
    // The message names the entry's index and both the file's name and the bound name.
    EXPECT_NE(message.find("Code entry 1"), std::string::npos) << message;
    EXPECT_NE(message.find("kwl_Script_other"), std::string::npos) << message;
    EXPECT_NE(message.find("kwl_Object_o_Test_Step_0"), std::string::npos) << message;

    // A name that merely starts like the bound one is a mismatch.
    EXPECT_FALSE(CodeChunkImage({"kwl_Object_o_Test_Create_0", "kwl_Object_o_Test_Step_0", "kwl_Script_answer2"})
                     .Check(link, &message));

    // A file may use the start of the table only; an entry past its end
    // has no routine.
    EXPECT_TRUE(CodeChunkImage({"kwl_Object_o_Test_Create_0"}).Check(link, &message)) << message;
    EXPECT_FALSE(CodeChunkImage({"kwl_Object_o_Test_Create_0", "kwl_Object_o_Test_Step_0", "kwl_Script_answer",
                                 "kwl_Script_extra"})
                     .Check(link, &message));
    // Four entries against a three-entry link fail, and the message cites the count.
    EXPECT_NE(message.find("4 code entries"), std::string::npos) << message;
}

TEST(CodeLinkCheck, RefusesADamagedChunk)
{
    CompiledCodeLink link = TestLink();
    // The link is cut to one entry to match the one-name image.
    link.codeCount = 1;
    link.functions = kPairs;
    const CodeChunkImage good({"kwl_Object_o_Test_Create_0"});
    const size_t countAt = good.payloadOffset;
    const size_t recordSlot = countAt + 4;
    // record is the first record's offset and name is its name's offset, both read from the good
    // image.
    const size_t record = good.Read(recordSlot);
    const size_t name = good.Read(record);

    struct Damage {
        const char* what;
        size_t at;      // where to write
        uint32_t value;
        bool truncateAfterName;
    };
    // A count of 4 asks for more records than the payload holds. Record offset 0 points at the
    // leading word, before the payload. Truncating at name+3 cuts the name before its terminator.
    const Damage damages[] = {
        {"count past the payload", countAt, 4, false},
        {"huge count", countAt, 0xFFFFFFFF, false},
        {"record offset outside the image", recordSlot, 0x10000, false},
        {"record offset 0", recordSlot, 0, false},
        {"name offset outside the image", record, 0x10000, false},
        {"name without terminator", 0, 0, true},
    };
    for (const Damage& d : damages) {
        // Each damage starts from a fresh copy of the good image.
        CodeChunkImage image = good;
        if (d.truncateAfterName)
            image.bytes.resize(name + 3);
        else
            image.Patch(d.at, d.value);
        std::string message;
        EXPECT_FALSE(image.Check(link, &message)) << d.what;
        EXPECT_NE(message.find("damaged"), std::string::npos) << d.what << ": " << message;
    }

    std::string message;
    // A payload starting two bytes before the end with size 8 runs past the image and is refused.
    EXPECT_FALSE(CodeLink_CheckCodeChunk(link, good.bytes.data(), good.bytes.size(), good.bytes.size() - 2, 8,
                                         &message));
}

}  // namespace
