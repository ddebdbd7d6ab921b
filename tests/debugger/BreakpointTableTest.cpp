// The debugger's breakpoint table over the interpreter's slots, and the
// breakpoint command on loaded byte code: only instruction starts of
// verified code are taken, and a command that finds the table armed leaves
// no break word behind.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runner/core/Code.h"
#include "runner/debugger/BreakpointTable.h"
#include "runner/debugger/DebuggerBreakpoints.h"
#include "runner/debugger/DebuggerHandles.h"
#include "runner/debugger/DebuggerWire.h"
#include "runner/vm/VMDebug.h"
#include "runner/vm/VMFormat.h"
#include "vm/VmTestSupport.h"

namespace {

// Exercises the debugger's global breakpoint table, VM_Breakpoints, in two fixtures. The first
// clears the table before and after each test and uses a 300-word array as code addresses for
// adding, removing, resetting, arming and disarming entries. The second loads a three-instruction
// script and drives Debug_SetBreakpoints with requests built by DebugWriter. Those requests
// address code as a handle from Debug_CodeHandle plus a byte offset, and the tests check which
// offsets the command accepts. They also check that setting or clearing while the table is armed
// patches or restores the code word at once.
class BreakpointTableTest : public ::testing::Test {
protected:
    void SetUp() override { Debug_ClearBreakpoints(); }
    void TearDown() override { Debug_ClearBreakpoints(); }

    // 300 words leave addresses beyond the table's 256 slots, such as word 299, used after a slot
    // is freed.
    uint32_t words_[300] = {};
};

TEST_F(BreakpointTableTest, Slots0To254TakeBreakpointsInOrderAndSlot255StaysFree)
{
    for (int i = 0; i < 256; ++i) {
        words_[i] = 0x1000u + uint32_t(i);
        // The 256th add finds no slot it may take, because slot 255 is kept free.
        Debug_AddBreakpoint(&words_[i], {});
    }
    for (int i = 0; i < 255; ++i) {
        EXPECT_EQ(VM_Breakpoints[i].address, &words_[i]);
        EXPECT_EQ(VM_Breakpoints[i].savedWord, 0x1000u + uint32_t(i));
    }
    EXPECT_EQ(VM_Breakpoints[255].address, nullptr);
    EXPECT_FALSE(Debug_HasBreakpoint(&words_[255]));

    // A freed slot is the lowest free one and is taken next.
    Debug_RemoveBreakpoint(&words_[7]);
    // Slot 7, just freed, is the lowest free slot, so the new address lands there and not in slot
    // 255.
    Debug_AddBreakpoint(&words_[299], {});
    EXPECT_EQ(VM_Breakpoints[7].address, &words_[299]);

    // A reset empties every slot: both the address and the saved word go back to zero.
    Debug_ResetBreakpoints();
    for (const VMBreakpoint& slot : VM_Breakpoints) {
        EXPECT_EQ(slot.address, nullptr);
        EXPECT_EQ(slot.savedWord, 0u);
    }
}

TEST_F(BreakpointTableTest, TheSameAddressKeepsItsFirstSlotConditionAndWord)
{
    words_[0] = 0xABCD;
    Debug_AddBreakpoint(&words_[0], {1, 2, 3});
    words_[0] = 0x1234;
    // A second add at the same address changes nothing: slot 0 keeps the word 0xABCD it first
    // saved and the condition {1, 2, 3}.
    Debug_AddBreakpoint(&words_[0], {9});
    EXPECT_EQ(VM_Breakpoints[1].address, nullptr);
    EXPECT_EQ(VM_Breakpoints[0].savedWord, 0xABCDu);
    ASSERT_NE(Debug_BreakpointCondition(&words_[0]), nullptr);
    EXPECT_EQ(*Debug_BreakpointCondition(&words_[0]), (std::vector<uint8_t>{1, 2, 3}));
    // A null address is ignored and takes no slot.
    Debug_AddBreakpoint(nullptr, {});
    EXPECT_EQ(VM_Breakpoints[1].address, nullptr);
}

TEST_F(BreakpointTableTest, ArmingPatchesEveryAddressAndDisarmingRestoresIt)
{
    words_[3] = 0x11111111;
    words_[9] = 0x22222222;
    Debug_AddBreakpoint(&words_[3], {});
    Debug_AddBreakpoint(&words_[9], {});
    // Arming saves nothing new. It writes VM_BREAKPOINT_WORD over each address, and disarming
    // writes back the saved words.
    Debug_ArmBreakpoints();
    EXPECT_EQ(words_[3], VM_BREAKPOINT_WORD);
    EXPECT_EQ(words_[9], VM_BREAKPOINT_WORD);
    Debug_DisarmBreakpoints();
    EXPECT_EQ(words_[3], 0x11111111u);
    EXPECT_EQ(words_[9], 0x22222222u);
}

// The breakpoint command on a loaded script: push.i (8 bytes), then ret.
class BreakpointCommandTest : public vm_test::VmTest {
protected:
    void SetUp() override
    {
        VmTest::SetUp();
        Debug_ClearBreakpoints();
        ASSERT_TRUE(Load(vm_test::ScriptGame({{"s", "push.i 1\nconv.i.v\nret.v"}})));
        code_ = Script_GetByIndex(0)->code;
        ASSERT_NE(code_, nullptr);
    }
    void TearDown() override
    {
        Debug_DisarmLinkBreakpoints();
        Debug_ClearBreakpoints();
        VmTest::TearDown();
    }

    bool Command(uint64_t address, bool set)
    {
        // One-entry request: entry count, u64 address, set flag, then a condition length of 0.
        DebugWriter request;
        request.U32(1);
        request.U64(address);
        request.U32(set ? 1 : 0);
        request.U32(0);  // no condition (new data format)
        DebugReader reader(request.Bytes().data(), request.Bytes().size());
        return Debug_SetBreakpoints(reader);
    }

    uint32_t WordAt(uint32_t offset) const
    {
        uint32_t word;
        // memcpy reads the word without relying on the code buffer's alignment.
        std::memcpy(&word, code_->byteCode->code + offset, 4);
        return word;
    }

    CCode* code_ = nullptr;
};

TEST_F(BreakpointCommandTest, OnlyInstructionStartsOfKnownCodeAreTaken)
{
    const uint64_t handle = Debug_CodeHandle(code_);
    ASSERT_NE(handle, 0u);
    struct Case {
        uint64_t address;
        bool taken;
    };
    // push.i takes 8 bytes, an opcode word and an operand word, so 0 and 8 are instruction starts
    // while 2 and 4 are not. Setting a bit at bit 32 or above addresses another handle entry,
    // which does not exist here.
    const Case cases[] = {
        {handle + 0, true},              // push.i
        {handle + 4, false},             // its operand
        {handle + 8, true},              // conv.i.v
        {handle + 2, false},             // inside a word
        {handle + 4096, false},          // past the code
        {handle + (uint64_t(7) << 32), false},  // no such entry
        {0x7fff12345678, false},         // an address, never a handle
    };
    for (const Case& c : cases) {
        // Clearing before each case keeps slot 0 free, so it alone shows whether the address was
        // taken.
        Debug_ClearBreakpoints();
        // The command succeeds even when it skips an address; only the table shows whether the
        // address was taken.
        ASSERT_TRUE(Command(c.address, true));
        EXPECT_EQ(VM_Breakpoints[0].address != nullptr, c.taken) << std::hex << c.address;
    }
}

TEST_F(BreakpointCommandTest, ACommandThatFindsTheTableArmedLeavesNoBreakWord)
{
    const uint64_t handle = Debug_CodeHandle(code_);
    const uint32_t original = WordAt(8);
    ASSERT_TRUE(Command(handle + 8, true));
    Debug_ArmLinkBreakpoints();
    ASSERT_EQ(WordAt(8), VM_BREAKPOINT_WORD);
    // Clearing while armed must put the program's word back at once, or the break word would stay
    // in the code.
    ASSERT_TRUE(Command(handle + 8, false));
    EXPECT_EQ(WordAt(8), original);
    EXPECT_TRUE(Debug_LinkBreakpointsArmed());
    // A set while armed is armed at once, over the program's own word.
    ASSERT_TRUE(Command(handle + 0, true));
    // A set that finds the table armed patches its word at once, after saving the program's own
    // word.
    EXPECT_EQ(WordAt(0), VM_BREAKPOINT_WORD);
    Debug_DisarmLinkBreakpoints();
    EXPECT_NE(WordAt(0), VM_BREAKPOINT_WORD);
    // After disarming, the saved word matches the code again, so the saved word was the original
    // and not the break word.
    EXPECT_EQ(VM_Breakpoints[0].savedWord, WordAt(0));
}

TEST_F(BreakpointCommandTest, ACommandCutShortIsRefusedAfterTheWholeEntries)
{
    DebugWriter request;
    // Two entries are announced, but the second stops after its address.
    request.U32(2);
    request.U64(Debug_CodeHandle(code_));
    request.U32(1);
    request.U32(0);
    request.U64(Debug_CodeHandle(code_) + 8);  // the second entry ends here
    DebugReader reader(request.Bytes().data(), request.Bytes().size());
    // The first, whole entry is applied before the cut is found, so slot 0 is filled and slot 1
    // stays empty.
    EXPECT_FALSE(Debug_SetBreakpoints(reader));
    EXPECT_NE(VM_Breakpoints[0].address, nullptr);
    EXPECT_EQ(VM_Breakpoints[1].address, nullptr);
}

}  // namespace
