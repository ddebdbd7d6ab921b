// The stores the debugger's replies carry: the event-message queue (kept
// with or without a debugger, capped at 4,096, told of the game's saves and
// loads) and the render-state snapshot.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runner/core/DebuggerEvents.h"
#include "runner/debugger/RenderStateSnapshot.h"
#include "runner/graphics/RenderState.h"
#include "runner/support/IBuffer.h"
#include "vm/VmTestSupport.h"

namespace {

TEST(DebugEventQueueTest, GrowsFrom64To128AndDropsPast4096UntilDrained)
{
    DebugEventQueue queue;
    // 63 messages stay within the starting capacity of 64.
    for (int i = 0; i < 63; ++i)
        queue.Add(2, "m");
    EXPECT_EQ(queue.Capacity(), 64);
    queue.Add(2, "m");  // the 64th reaches the capacity: room for 128
    EXPECT_EQ(queue.Capacity(), 128);
    // Kind 4 fills up to the cap, so a kind-2 message comes first and kind-4 messages come last.
    while (queue.Count() < DEBUG_EVENT_MESSAGE_CAP)
        queue.Add(4, "m");
    EXPECT_FALSE(queue.Lost());
    // Past the cap the new message is dropped, not the oldest: the front stays kind 2 and the back
    // kind 4.
    queue.Add(1, "one too many");
    EXPECT_EQ(queue.Count(), 4096);
    EXPECT_TRUE(queue.Lost());
    // Draining empties the queue and clears the lost flag.
    const std::vector<DebugEventMessage> messages = queue.Drain();
    EXPECT_EQ(messages.size(), 4096u);
    EXPECT_EQ(messages.front().kind, 2);
    EXPECT_EQ(messages.back().kind, 4);
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_FALSE(queue.Lost());
}

TEST(DebugEventQueueTest, AMessageIsCutTo511Characters)
{
    DebugEventQueue queue;
    queue.Add(1, std::string(600, 'x').c_str());
    // A null text is stored as an empty string.
    queue.Add(1, nullptr);
    const std::vector<DebugEventMessage> messages = queue.Drain();
    EXPECT_EQ(messages[0].text.size(), 511u);
    EXPECT_EQ(messages[1].text, "");
}

TEST(RenderStateSnapshotTest, States1To35AsTheyAreAnd35WhateverFits)
{
    RenderState_Init();
    // State 0 gets a distinct value so the test shows it is left out: the first word written is
    // state 1's 0x101.
    RenderState_Set(0, 0xAAAA0000);
    for (int id = 1; id <= 35; ++id)
        RenderState_Set(id, 0x100u + uint32_t(id));

    // A growable buffer that starts at 4 bytes takes all 35 words, 140 bytes.
    IBuffer grow(4, BUFFER_KIND_GROW, 1);
    EXPECT_EQ(RenderState_WriteToBuffer(&grow), 35);
    ASSERT_EQ(grow.usedSize, 140);
    for (int i = 0; i < 35; ++i) {
        uint32_t word;
        std::memcpy(&word, grow.data + 4 * i, 4);
        EXPECT_EQ(word, 0x101u + uint32_t(i));
    }

    // A fixed 100-byte buffer holds only 25 words, yet the call still reports 35 and leaves the
    // cursor at the buffer's end.
    IBuffer fixed(100, BUFFER_KIND_FIXED, 1);
    EXPECT_EQ(RenderState_WriteToBuffer(&fixed), 35);
    EXPECT_EQ(fixed.cursor, 100);
    // Restores the default states for the tests that follow.
    RenderState_Init();
}

// The game's saves and loads are told to the debugger in the newer data
// format only: game_save_buffer, then game_load_buffer from the same buffer.
class GameStateMessagesTest : public vm_test::VmTest {
protected:
    void TearDown() override
    {
        // Debug_EventQueue is global, so it is drained before the next test runs.
        Debug_EventQueue.Drain();
        VmTest::TearDown();
    }
};

TEST_F(GameStateMessagesTest, SaveAndLoadAreToldInTheNewerFormatOnly)
{
    const char* code =
        "push.i 1\nconv.i.v\npush.i 1\nconv.i.v\npush.i 1024\nconv.i.v\ncall.i buffer_create 3\npop.v.v global.b\n"
        "push.v global.b\ncall.i game_save_buffer 1\npopz.v\n"
        "push.i 0\nconv.i.v\npush.i 0\nconv.i.v\npush.v global.b\ncall.i buffer_seek 3\npopz.v\n"
        "push.v global.b\ncall.i game_load_buffer 1\npopz.v\n"
        "push.i 0\nconv.i.v\nret.v";
    // Each format loads a fresh game, runs the script once and checks only what that run queued.
    for (int32_t objectModel : {2, 1}) {
        datafile::DataFileDesc desc = vm_test::ScriptGame({{"s", code}});
        desc.header.objectModel = objectModel;
        ASSERT_TRUE(Load(desc)) << objectModel;
        // Drops anything queued while loading, so only the script's messages are counted.
        Debug_EventQueue.Drain();
        RValue result = Run(0);
        Value_Release(&result);
        const std::vector<DebugEventMessage> messages = Debug_EventQueue.Drain();
        std::vector<std::pair<int, std::string>> told;
        for (const DebugEventMessage& message : messages)
            told.emplace_back(message.kind, message.text);
        if (objectModel == 2)
            EXPECT_EQ(told, (std::vector<std::pair<int, std::string>>{{2, "Save game"}, {2, "Load game"}}));
        else
            EXPECT_TRUE(told.empty());
        // Unloads inside the loop so the second format starts from a clean load.
        Unload();
    }
}

}  // namespace
