// The search queue keeps first-in first-out order when it grows while its
// contents wrap around the end of the ring.

#include <gtest/gtest.h>

#include "runner/motion/GridSearchQueue.h"

TEST(GridSearchQueue, GrowingWhileWrappedKeepsQueueOrder)
{
    GridSearchQueue queue;
    queue.Push(0);
    EXPECT_EQ(queue.Capacity(), 4096u);
    // Move the head well into the ring, then fill past the capacity so the
    // tail wraps and the growth has to unroll the ring.
    int32_t next = 1, expected = 0;
    for (; next < 3000; ++next)
        queue.Push(next);
    for (; expected < 2500; ++expected)
        ASSERT_EQ(queue.Pop(), expected);
    for (; next < 9000; ++next)
        queue.Push(next);
    EXPECT_EQ(queue.Capacity(), 8192u);
    for (; expected < 9000; ++expected)
        ASSERT_EQ(queue.Pop(), expected);
    EXPECT_TRUE(queue.Empty());
    // Emptying keeps the room it grew to.
    queue.Reset();
    queue.Push(7);
    EXPECT_EQ(queue.Capacity(), 8192u);
    EXPECT_EQ(queue.Pop(), 7);
}
