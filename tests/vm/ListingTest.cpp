// The listing of byte code, the verifier on its own, and the debugging
// services: source lines with "#line", the call stack, breakpoint slots.
#include <gmock/gmock.h>

#include <sstream>

#include "runner/core/MemoryManager.h"
#include "runner/core/StackTrace.h"
#include "runner/vm/VMDebug.h"
#include "runner/vm/VMFormat.h"
#include "runner/vm/VMVerify.h"
#include "tests/vm/VmTestSupport.h"

namespace {

using vm_test::ScriptGame;
using vm_test::VmTest;

// The listing's text after the instruction's bytes, blanks collapsed.
std::vector<std::string> ListingTexts(const std::string& listing)
{
    std::vector<std::string> texts;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t colon = line.find(" : ");
        std::istringstream words(colon == std::string::npos ? "" : line.substr(colon + 3));
        std::string word;
        std::string text;
        words >> word;  // the bytes
        while (words >> word)
            text += (text.empty() ? "" : " ") + word;
        texts.push_back(text);
    }
    return texts;
}

class ListingTest : public VmTest {};

TEST_F(ListingTest, AssemblingThenListingGivesTheTextBack)
{
    const std::vector<std::string> text = {
        "push.i 5", "push.d 2.500000", "mul.d.i", "push.l -3", "conv.l.d", "add.d.d", "conv.d.v",
        "push.v $n$", "add.v.v", "pop.v.v $n$", "push.b true", "popz.b", "push.s \"hi\"", "popz.s",
        "push.f 1.500000", "popz.f", "push.i 7", "conv.i.v", "call.i show_debug_message", "popz.v", "exit.i",
    };
    // The same lines as assembly: variables and calls are written with their
    // scope and argument count, which the listing leaves out.
    std::string source;
    for (const std::string& line : text) {
        if (line == "push.v $n$")
            source += "push.v self.n\n";
        else if (line == "pop.v.v $n$")
            source += "pop.v.v self.n\n";
        else if (line == "call.i show_debug_message")
            source += "call.i show_debug_message 1\n";
        else
            source += line + "\n";
    }
    ASSERT_TRUE(Load(ScriptGame({{"s", source}}))) << Wad_LoadError();
    vm_test::CapturedConsole listing;
    VM_Disassemble("kwl_Script_s", Script_GetByIndex(0)->code->byteCode, &listing);
    EXPECT_EQ(ListingTexts(listing.text), text);
}

TEST_F(ListingTest, BranchesListTheirTargetAndTheLineShowsTheBytes)
{
    ASSERT_TRUE(Load(ScriptGame({{"s", "b end\npush.i.e 1\npopz.i\nend:\nexit.i"}})));
    vm_test::CapturedConsole listing;
    VM_Disassemble("kwl_Script_s", Script_GetByIndex(0)->code->byteCode, &listing);
    std::vector<std::string> lines = ListingTexts(listing.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"b 0x0000000c", "push.i.e", "popz.i", "exit.i"}));
    EXPECT_THAT(listing.text, ::testing::HasSubstr(" 00000000 : 030000b6"));
}

// A variable given beforehand with a looked-up id (-6) holds no slot, so
// the assembler's own variables still count their slots from 0.
TEST(AssemblerTest, AGivenLookedUpVariableLeavesTheSlotNumberingAlone)
{
    datafile::DataFileDesc desc;
    desc.header.bytecodeVersion = 17;
    desc.code.push_back(datafile::CodeDesc{.name = "kwl_Script_s"});
    desc.scripts.push_back(datafile::ScriptDesc{"s", 0});
    desc.variables = {{"x", -1, -6, {}}};
    datafile::Asm_AssembleAll(desc, {{0, "push.i 4\nconv.i.v\npop.v.v self.hp\npush.v self.hp\nret.v", "s"}},
                              nullptr);
    ASSERT_EQ(desc.variables.size(), 2u);
    EXPECT_EQ(desc.variables[1].id, 0);
    EXPECT_EQ(desc.instanceVariableCount, 1u);
}

TEST(VerifierTest, RefusesWhatTheHandlersCouldNotTrust)
{
    struct Case {
        std::vector<uint32_t> words;
        const char* error;  // empty: accepted
    };
    const Case cases[] = {
        {{0x840F0001u, 0x9E020000u}, ""},                        // push.i.e 1; popz.i
        {{0x9E050000u}, "takes a value"},                       // popz.v on nothing
        {{0xC0000000u}, "runs past the end"},                   // push.d without its 8 bytes
        {{0x06000000u}, "unknown opcode"},
        {{0xB6000005u}, "outside the code"},                    // b +5 words
        {{0x9D020000u, 0xB7000100u}, "outside the code"},       // exit.i; bt +256 words no path reaches
        {{0x840F0001u, 0xB7000002u, 0x840F0002u, 0x9E020000u}, "paths arrive with different stacks"},
        {{0xC2050000u, 0x0000FFFFu}, "names no variable"},      // push.g of id 65535
        {{0xC0060000u, 7u}, "not in the string table"},         // push.s 7 without strings
        {{0xD9020000u, 99999u}, "beyond the"},                  // call.i of a built-in that is not there
        {{0xBB000000u}, "popenv without a with-environment"},
        {{0xFFFF0000u}, "a breakpoint in stored code"},
        {{0xC0070000u, 0u}, "debugger string"},
        // An int, or a raw copy of a handle, is never taken as a string
        // (found by the byte-code fuzz target): push.i 2; conv.s.v, and
        // push.i 2; conv.i.s; dup.i 0; conv.s.v.
        {{0xC0020000u, 2u, 0x07560000u}, "takes a string"},
        {{0xC0020000u, 2u, 0x07620000u, 0x86020000u, 0x07560000u}, "takes a string"},
    };
    for (const Case& c : cases) {
        int32_t maxStack = 0;
        std::string error;
        const bool ok = VM_VerifyCode(reinterpret_cast<const uint8_t*>(c.words.data()),
                                      int32_t(4 * c.words.size()), 0, &maxStack, &error);
        if (c.error[0] == 0) {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(maxStack, 4);
        } else {
            EXPECT_FALSE(ok) << c.error;
            EXPECT_THAT(error, ::testing::HasSubstr(c.error));
        }
    }
}

// Every instruction is decoded, reached or not: a word whose operand flag
// promises bytes its type does not have is not read past (the code lies
// alone on the heap, so the sanitizer sees any read beyond it).
TEST(VerifierTest, WordsNoPathReachesAreDecodedWithoutReadingPastTheCode)
{
    std::vector<uint32_t> words = {0x9D020000u, 0xC129C1C0u};  // exit.i; a push.local of type 9
    VMBuffer buffer;
    buffer.code = reinterpret_cast<uint8_t*>(words.data());
    buffer.size = int32_t(4 * words.size());
    buffer.Prepare();
    EXPECT_NE(buffer.instructions, nullptr);
}

TEST(DebugServicesTest, SourceLinesFollowNewlinesAndLineDirectives)
{
    const char* plain = "a = 1;\nb = 2;\nc = 3;\n";
    const char* directive = "x\n #line scr_other 10\ny\nz\n";
    struct Case {
        const char* text;
        uint32_t position;
        int32_t line;
    };
    const Case cases[] = {
        {plain, 0, 1}, {plain, 9, 2}, {plain, 16, 3}, {plain, 500, 3},
        {directive, 1, 1}, {directive, 26, 9}, {directive, 28, 9},
    };
    for (const Case& c : cases) {
        VMLineEntry entry{0, c.position};
        char* name = nullptr;
        EXPECT_EQ(VM_GetSourceLineNumber(&entry, c.text, &name), c.line) << c.text << " @" << c.position;
        if (c.text == directive && c.position > 2) {
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name, "scr_other");
        }
        MemoryManager_Free(name);
    }
    EXPECT_EQ(VM_GetSourceLineNumber(nullptr, plain, nullptr), -1);
    VMLineEntry second{0, 9};
    EXPECT_STREQ(VM_GetSourceLineText(&second, plain), "b = 2;");
    EXPECT_STREQ(VM_GetSourceLineText(nullptr, plain), "<unknown source line>");
}

TEST(DebugServicesTest, LineEntriesAreFoundByOffset)
{
    VMLineEntry table[] = {{0, 0}, {8, 10}, {20, 30}};
    VMBuffer holder;
    holder.code = reinterpret_cast<uint8_t*>(table);
    holder.size = sizeof table;
    EXPECT_EQ(VM_FindLineEntry(&holder, 4), &table[0]);
    EXPECT_EQ(VM_FindLineEntry(&holder, 8), &table[1]);
    EXPECT_EQ(VM_FindLineEntry(&holder, 100), &table[2]);
    table[0].offset = 4;
    EXPECT_EQ(VM_FindLineEntry(&holder, 2), nullptr);
    EXPECT_EQ(VM_FindLineEntry(nullptr, 2), nullptr);
    holder.code = nullptr;  // not the buffer's to free
}

TEST(DebugServicesTest, TheCallStackListsFramesWithTheirLines)
{
    StackTraceFrame outer("kwl_Script_outer", -1);
    StackTraceFrame inner("kwl_Script_inner", 4);
    RValue result;
    result.kind = VALUE_UNDEFINED;
    F_DebugGetCallstack(result, nullptr, nullptr, 0, nullptr);
    ASSERT_EQ(Value_Kind(&result), VALUE_ARRAY);
    RValue element;
    std::vector<std::string> texts;
    for (int i = 0; i < 2; ++i) {
        Value_GetArrayElement(&element, &result, i);
        texts.push_back(Value_GetCString(&element) != nullptr ? Value_GetCString(&element) : "");
        Value_Release(&element);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"kwl_Script_inner:5", "kwl_Script_outer"}));
    Value_GetArrayElement(&element, &result, 2);
    EXPECT_EQ(Value_Kind(&element), VALUE_NUMBER);
    EXPECT_EQ(element.val, 0.0);
    Value_Release(&result);
}

TEST(DebugServicesTest, BreakpointsUseAll256SlotsAndRemovingAnUnsetOneChangesNothing)
{
    Debug_ClearBreakpoints();
    std::vector<uint32_t> words(VM_BREAKPOINT_SLOTS + 1, 0x9E020000u);
    for (int32_t i = 0; i < VM_BREAKPOINT_SLOTS; ++i)
        ASSERT_TRUE(Debug_AddBreakpoint(&words[size_t(i)]));
    EXPECT_FALSE(Debug_AddBreakpoint(&words.back()));
    Debug_RemoveBreakpoint(&words.back());
    Debug_ArmBreakpoints();
    EXPECT_EQ(words[255], VM_BREAKPOINT_WORD);
    Debug_DisarmBreakpoints();
    EXPECT_EQ(words[255], 0x9E020000u);
    Debug_RemoveBreakpoint(&words[255]);  // the last slot is freed too
    EXPECT_TRUE(Debug_AddBreakpoint(&words.back()));
    Debug_ClearBreakpoints();
}

}  // namespace
