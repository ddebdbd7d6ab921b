// Stacks, queues and priority queues as the debugger pages and writes them
// (commands 13 and 17), built by byte code of a loaded game: a stack from
// its top, a queue from its oldest item (after a dequeue moved its head),
// a priority queue in storage order with its priorities.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/debugger/DebuggerFrames.h"
#include "runner/debugger/DebuggerWire.h"
#include "vm/VmTestSupport.h"

namespace {

// Byte code that fills a new structure with 10, 20 and 30 (priorities 1, 2
// and 3), runs `afterwards` and returns its id.
std::string Filled(const std::string& create, const std::string& add, const std::string& afterwards = "")
{
    const bool priority = add == "ds_priority_add";
    std::string code = "call.i " + create + " 0\npop.v.v local.d\n";
    for (int v : {10, 20, 30}) {
        if (priority)
            code += "push.i " + std::to_string(v / 10) + "\nconv.i.v\n";
        code += "push.i " + std::to_string(v) + "\nconv.i.v\npush.v local.d\ncall.i " + add +
                (priority ? " 3" : " 2") + "\npopz.v\n";
    }
    return code + afterwards + "push.v local.d\nret.v";
}

class DsPagesTest : public vm_test::VmTest {
protected:
    void SetUp() override
    {
        VmTest::SetUp();
        ASSERT_TRUE(Load(vm_test::ScriptGame({
            {"stack", Filled("ds_stack_create", "ds_stack_push")},
            {"queue", Filled("ds_queue_create", "ds_queue_enqueue", "push.v local.d\ncall.i ds_queue_dequeue 1\npopz.v\n")},
            {"priority", Filled("ds_priority_create", "ds_priority_add")},
        })));
        for (int32_t i = 0; i < 3; ++i) {
            RValue id = Run(i);
            ids_[i] = int32_t(id.val);
        }
    }

    std::vector<uint8_t> Request(uint32_t command, const std::vector<uint32_t>& words, double number = 0, bool withNumber = false)
    {
        DebugWriter frame;
        for (uint32_t word : {0xBE11C0DEu, 44u, 0u, command})
            frame.U32(word);
        for (uint32_t word : words)
            frame.U32(word);
        if (withNumber)
            frame.F64(number);
        frame.PatchU32(8, uint32_t(frame.Position()));
        std::vector<uint8_t> reply;
        Debug_ProcessFrame(frame.Bytes().data(), uint32_t(frame.Bytes().size()), &reply);
        return reply;
    }

    // The page of structure `kind` (2 stack, 3 queue, 4 priority): its
    // numbers in order, priorities after their values.
    std::vector<double> Page(uint32_t kind, int32_t id)
    {
        const std::vector<uint8_t> reply = Request(13, {1, kind, uint32_t(id), 0});
        DebugReader r(reply.data(), reply.size());
        uint32_t total = 0, size = 0;
        r.Skip(12 + 4 + 12);
        if (!r.U32(&total) || !r.U32(&size) || size > total)
            return {};
        std::vector<double> numbers;
        for (uint32_t i = 0; i < size; ++i) {
            uint32_t valueKind = 0;
            double number = 0, priority = 0;
            r.U32(&valueKind);
            r.F64(&number);
            numbers.push_back(number);
            if (kind == 4 && r.F64(&priority))
                numbers.push_back(priority);
        }
        return r.Left() == 0 ? numbers : std::vector<double>{};
    }

    bool Write(uint32_t kind, int32_t id, int32_t index, double number)
    {
        const std::vector<uint8_t> reply = Request(17, {kind, uint32_t(id), uint32_t(index), 0, 0}, number, true);
        DebugReader r(reply.data(), reply.size());
        uint32_t ok = 0;
        r.Skip(12);
        return r.U32(&ok) && ok == 1;
    }

    int32_t ids_[3] = {};
};

TEST_F(DsPagesTest, PagesFollowEachStructuresOrder)
{
    EXPECT_EQ(Page(2, ids_[0]), (std::vector<double>{30, 20, 10}));
    EXPECT_EQ(Page(3, ids_[1]), (std::vector<double>{20, 30}));
    EXPECT_EQ(Page(4, ids_[2]), (std::vector<double>{10, 1, 20, 2, 30, 3}));
    EXPECT_TRUE(Page(2, ids_[0] + 50).empty());  // no such stack
}

TEST_F(DsPagesTest, WritesReplaceAnItemInsideTheStructureOnly)
{
    struct Case {
        uint32_t kind;
        int32_t index;
        bool written;
    };
    const Case cases[] = {{2, 0, true}, {3, 1, true}, {4, 2, true}, {2, 3, false}, {3, 2, false}, {4, -1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Write(c.kind, ids_[c.kind - 2], c.index, 99), c.written) << c.kind << " " << c.index;
    EXPECT_EQ(Page(2, ids_[0]), (std::vector<double>{99, 20, 10}));
    EXPECT_EQ(Page(3, ids_[1]), (std::vector<double>{20, 99}));
    EXPECT_EQ(Page(4, ids_[2]), (std::vector<double>{10, 1, 20, 2, 99, 3}));
}

}  // namespace
