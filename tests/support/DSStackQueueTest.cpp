// Stacks, queues and priority queues: order, growth, the queue's compaction,
// the priority tie rule and precision, copies (onto themselves too) and the
// reports for missing structures.

#include <string>
#include <vector>

#include "runner/support/DSStack.h"
#include "support/DsScriptTest.h"

namespace {

using StackQueue = DsScriptTest;

// Pushes three values in one variadic call and pops them back in reverse. A fourth pop on the
// emptied stack answers undefined and makes no report.
TEST_F(StackQueue, StackIsLastInFirstOut)
{
    double s = CallReal("ds_stack_create");
    Call("ds_stack_push", {Real(s), Real(1), Real(2), Real(3)});
    EXPECT_EQ(CallShow("ds_stack_top", {Real(s)}), "3");
    for (const char* expected : {"3", "2", "1", "undefined"})
        EXPECT_EQ(CallShow("ds_stack_pop", {Real(s)}), expected);
    EXPECT_EQ(CallReal("ds_stack_size", {Real(s)}), 0.0);
    EXPECT_EQ(CallReal("ds_stack_empty", {Real(s)}), 1.0);
    Call("ds_stack_push", {Real(s)});  // no value: reported as missing
    // Exactly one non-fatal missing report must have been kept since the test began, which also
    // shows that the pop on the empty stack above made none.
    EXPECT_TRUE(OnlyMissingReport());
    // Id 9 was never created, so size answers undefined rather than 0 and reports once more.
    EXPECT_EQ(CallShow("ds_stack_size", {Real(9)}), "undefined");
    EXPECT_TRUE(OnlyMissingReport());
}

// Unlike the stack, an enqueue with only the id makes no report. A cleared queue answers undefined
// for its head and still takes values afterwards.
TEST_F(StackQueue, QueueIsFirstInFirstOut)
{
    double q = CallReal("ds_queue_create");
    Call("ds_queue_enqueue", {Real(q), Real(1), Real(2), Real(3)});
    EXPECT_EQ(CallShow("ds_queue_head", {Real(q)}), "1");
    EXPECT_EQ(CallShow("ds_queue_tail", {Real(q)}), "3");
    EXPECT_EQ(CallShow("ds_queue_dequeue", {Real(q)}), "1");
    EXPECT_EQ(CallReal("ds_queue_size", {Real(q)}), 2.0);
    Call("ds_queue_enqueue", {Real(q)});  // no value: nothing, no report
    EXPECT_EQ(CallReal("ds_queue_size", {Real(q)}), 2.0);
    Call("ds_queue_clear", {Real(q)});
    EXPECT_EQ(CallShow("ds_queue_head", {Real(q)}), "undefined");
    Call("ds_queue_enqueue", {Real(q), Str("again")});
    EXPECT_EQ(CallShow("ds_queue_dequeue", {Real(q)}), "\"again\"");
}

// Values 0 to n-1 are enqueued, so the last value dequeued shows as dequeues-1 and the head value
// equals dequeues. With 40 in and 20 out, the indices stay at 20 and 40. One more dequeue moves
// the 19 values left to slots 0 to 18, giving tail 19. With 17 in and 17 out, both indices end at
// 0.
TEST_F(StackQueue, QueueCompactsOnlyPastSixteenAndHalfTheUsedRange)
{
    struct Case {
        int enqueues, dequeues;
        int head, tail;
        std::string last;
    };
    const Case cases[] = {
        {17, 17, 0, 0, "16"},
        {40, 20, 20, 40, "19"},
        {40, 21, 0, 19, "20"},
    };
    for (const Case& c : cases) {
        double q = CallReal("ds_queue_create");
        for (int i = 0; i < c.enqueues; ++i)
            Call("ds_queue_enqueue", {Real(q), Real(i)});
        std::string last;
        for (int i = 0; i < c.dequeues; ++i)
            last = CallShow("ds_queue_dequeue", {Real(q)});
        // Reads the raw indices by fetching the queue object from its table, with the id cut to
        // int32.
        auto* queue = static_cast<CDS_Queue*>(DsTable_Get(&DsQueueTable, int32_t(q)));
        EXPECT_EQ(queue->HeadIndex(), c.head) << c.enqueues << "/" << c.dequeues;
        EXPECT_EQ(queue->TailIndex(), c.tail) << c.enqueues << "/" << c.dequeues;
        EXPECT_EQ(last, c.last);
        // An empty queue has no head value to compare, so only the non-empty cases check it.
        if (c.tail > c.head) {
            EXPECT_EQ(CallShow("ds_queue_head", {Real(q)}), std::to_string(c.dequeues));
        }
    }
}

// Copying a stack or queue onto itself must leave its two items in place, and a copy made
// afterwards must yield the same order as its source.
TEST_F(StackQueue, CopiesRepeatTheSourceAndCopyOntoItselfChangesNothing)
{
    double s = CallReal("ds_stack_create"), s2 = CallReal("ds_stack_create");
    double q = CallReal("ds_queue_create"), q2 = CallReal("ds_queue_create");
    Call("ds_stack_push", {Real(s), Str("a"), Str("b")});
    Call("ds_queue_enqueue", {Real(q), Str("a"), Str("b")});
    Call("ds_stack_copy", {Real(s), Real(s)});
    Call("ds_queue_copy", {Real(q), Real(q)});
    Call("ds_stack_copy", {Real(s2), Real(s)});
    Call("ds_queue_copy", {Real(q2), Real(q)});
    for (double id : {s, s2}) {
        EXPECT_EQ(CallShow("ds_stack_pop", {Real(id)}), "\"b\"");
        EXPECT_EQ(CallShow("ds_stack_pop", {Real(id)}), "\"a\"");
    }
    for (double id : {q, q2}) {
        EXPECT_EQ(CallShow("ds_queue_dequeue", {Real(id)}), "\"a\"");
        EXPECT_EQ(CallShow("ds_queue_dequeue", {Real(id)}), "\"b\"");
    }
    // By this point the loop above has drained q. Copying from the never-made id 8 reports it
    // missing and leaves q with no items.
    Call("ds_queue_copy", {Real(q), Real(8)});
    EXPECT_TRUE(OnlyMissingReport());
    EXPECT_EQ(DsQueue_Size(int32_t(q)), 0);
}

using Priority = DsScriptTest;

// a and c share priority 5. find_max picks a, which was added first, and once a is deleted c is
// the maximum. After a clear, delete_min answers 0 while find_min answers undefined.
TEST_F(Priority, TiesGoToTheLowestIndexAndDeletesMoveTheLastPair)
{
    double p = CallReal("ds_priority_create");
    Call("ds_priority_add", {Real(p), Str("a"), Real(5)});
    Call("ds_priority_add", {Real(p), Str("b"), Real(1)});
    Call("ds_priority_add", {Real(p), Str("c"), Real(5)});
    EXPECT_EQ(CallShow("ds_priority_find_max", {Real(p)}), "\"a\"");
    EXPECT_EQ(CallShow("ds_priority_delete_max", {Real(p)}), "\"a\"");
    EXPECT_EQ(CallShow("ds_priority_find_max", {Real(p)}), "\"c\"");
    EXPECT_EQ(CallShow("ds_priority_delete_min", {Real(p)}), "\"b\"");
    EXPECT_EQ(CallReal("ds_priority_size", {Real(p)}), 1.0);
    Call("ds_priority_clear", {Real(p)});
    EXPECT_EQ(CallShow("ds_priority_delete_min", {Real(p)}), "0");
    EXPECT_EQ(CallShow("ds_priority_find_min", {Real(p)}), "undefined");
}

// The two priorities differ by 1e-09, which is within the default precision of 1e-08 restored by
// TearDown. So they tie and the first one added wins, while at precision 0 the larger one wins.
TEST_F(Priority, ThePrecisionDecidesTiesAndMatches)
{
    double p = CallReal("ds_priority_create");
    Call("ds_priority_add", {Real(p), Str("first"), Real(1)});
    Call("ds_priority_add", {Real(p), Str("second"), Real(1.000000001)});
    EXPECT_EQ(CallShow("ds_priority_find_max", {Real(p)}), "\"first\"");
    Call("ds_set_precision", {Real(0)});
    EXPECT_EQ(CallShow("ds_priority_find_max", {Real(p)}), "\"second\"");
    Call("ds_set_precision", {Real(-0.5)});
    EXPECT_EQ(DsPrecision, 0.5);
    Call("ds_set_precision", {Real(1e-08)});

    double v = CallReal("ds_priority_create");
    Call("ds_priority_add", {Real(v), Real(1.000000001), Str("x")});
    Call("ds_priority_add", {Real(v), Real(1), Str("y")});
    // Values here are numbers and priorities are strings. Value 1 matches 1.000000001 within the
    // precision, and that pair, added first, is the one deleted, so y remains.
    Call("ds_priority_delete_value", {Real(v), Real(1)});
    EXPECT_EQ(CallShow("ds_priority_find_priority", {Real(v), Real(1)}), "\"y\"");
    Call("ds_priority_change_priority", {Real(v), Real(7), Str("z")});  // absent: nothing
    EXPECT_EQ(CallShow("ds_priority_find_priority", {Real(v), Real(7)}), "undefined");
    Call("ds_priority_change_priority", {Real(v), Real(1), Str("z")});
    EXPECT_EQ(CallShow("ds_priority_find_priority", {Real(v), Real(1)}), "\"z\"");
}

// Because 7 and 20 share no factor, (i*7)%20 gives each priority from 0 to 19 exactly once (i=3
// gets 1), so delete_min has a single order to compare.
TEST_F(Priority, CopiesAnswerAsTheSource)
{
    double p = CallReal("ds_priority_create"), copy = CallReal("ds_priority_create");
    for (int i = 0; i < 20; ++i)
        Call("ds_priority_add", {Real(p), Real(i), Real((i * 7) % 20)});
    Call("ds_priority_copy", {Real(p), Real(p)});
    Call("ds_priority_copy", {Real(copy), Real(p)});
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(CallShow("ds_priority_delete_min", {Real(copy)}), CallShow("ds_priority_delete_min", {Real(p)}));
    EXPECT_EQ(CallReal("ds_priority_empty", {Real(copy)}), 1.0);
}

}  // namespace
