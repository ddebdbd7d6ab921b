// Stepping by source line: code entries take their line tables and source
// texts from the debug file beside the game, a step stops at the first
// instruction of another line, and code without a usable table steps by
// instruction.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Code.h"
#include "runner/core/MemoryManager.h"
#include "runner/data/DebugInfoFile.h"
#include "runner/debugger/DebuggerBreakpoints.h"
#include "runner/core/MainState.h"
#include "runner/vm/VMFrame.h"
#include "vm/VmTestSupport.h"

namespace {

// push.i at 0, conv at 8, push.i at 12, conv at 20, add at 24, ret at 28.
constexpr const char* kSum = "push.i 1\nconv.i.v\npush.i 2\nconv.i.v\nadd.v.v\nret.v";
constexpr const char* kSource = "a = 1\nb = 2\nreturn a + b\n";

void PutWord(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

void SetWord(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// Scripts 0 and 2 share one line table: offsets 0 and 8 on line 1 of the
// source (text positions 0 and 2), 12 and 20 on line 2, 24 and 28 on line
// 3. Script 0 has the source text, script 2 none; script 1 has no table;
// script 3's table lies outside the file.
std::vector<uint8_t> LineDebugFile()
{
    std::vector<uint8_t> file = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
    file.insert(file.end(), {'D', 'B', 'G', 'I', 0, 0, 0, 0});
    const size_t dbgi = file.size();
    PutWord(file, 4);
    const size_t entries = file.size();
    for (int i = 0; i < 4; ++i)
        PutWord(file, 0);
    const uint32_t record = uint32_t(file.size());
    PutWord(file, 8);
    for (uint32_t word : {0u, 0u, 8u, 2u, 12u, 6u, 24u, 12u})
        PutWord(file, word);
    SetWord(file, entries, record);
    SetWord(file, entries + 8, record);
    SetWord(file, entries + 12, 0xFFFFFFF0u);
    SetWord(file, dbgi - 4, uint32_t(file.size() - dbgi));
    file.insert(file.end(), {'S', 'C', 'P', 'T', 0, 0, 0, 0});
    const size_t scpt = file.size();
    PutWord(file, 4);
    PutWord(file, uint32_t(file.size() + 16));
    for (int i = 0; i < 3; ++i)
        PutWord(file, 0);
    file.insert(file.end(), kSource, kSource + std::strlen(kSource) + 1);
    file.resize((file.size() + 3) / 4 * 4, 0);
    SetWord(file, scpt - 4, uint32_t(file.size() - scpt));
    SetWord(file, 4, uint32_t(file.size() - 8));
    return file;
}

class LineStepTest : public vm_test::VmTest {
protected:
    void SetUp() override
    {
        VmTest::SetUp();
        const std::vector<uint8_t> bytes = LineDebugFile();
        auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(uint32_t(bytes.size()), __FILE__, __LINE__, false));
        std::memcpy(block, bytes.data(), bytes.size());
        ASSERT_TRUE(DebugInfo_Scan(block, uint32_t(bytes.size())));
        ASSERT_TRUE(Load(vm_test::ScriptGame({{"lined", kSum}, {"plain", kSum}, {"table_only", kSum}, {"outside", kSum}})));
    }
    void TearDown() override
    {
        Debug_EndStepping();
        Run_DebuggerPaused = false;
        DebugInfo_Free();
        VmTest::TearDown();
    }

    // Steps into from `from` in script `script`: the first offset after it
    // where the step stops (-1: none).
    int32_t StepStop(int32_t script, int32_t from)
    {
        VMFrame frame;
        frame.running = Script_GetByIndex(script)->code;
        frame.currentOffset = from;
        VMFrame* saved = VM_RunningFrame;
        VM_RunningFrame = &frame;
        Debug_Step(0);
        VM_RunningFrame = saved;
        for (int32_t at : {0, 8, 12, 20, 24, 28})
            if (at > from && Debug_StepStops(&frame, at))
                return at;
        return -1;
    }
};

TEST_F(LineStepTest, AStepStopsAtTheFirstInstructionOfAnotherLine)
{
    ASSERT_NE(Script_GetByIndex(0)->code->lineTable, nullptr);
    EXPECT_EQ(Script_GetByIndex(1)->code->lineTable, nullptr);
    EXPECT_EQ(Script_GetByIndex(3)->code->lineTable, nullptr);
    struct Case {
        const char* what;
        int32_t script;
        int32_t from;
        int32_t stop;
    };
    const Case cases[] = {
        {"line 1 to line 2", 0, 0, 12},
        {"line 2 to line 3", 0, 12, 24},
        {"a table without its source: each entry is a place", 2, 0, 8},
        {"no table: each instruction is a line", 1, 0, 8},
        {"a table outside the file is no table", 3, 12, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepStop(c.script, c.from), c.stop) << c.what;
}

}  // namespace
