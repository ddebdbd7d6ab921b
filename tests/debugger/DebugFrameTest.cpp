// Requests that do not hold together, for every command, on a loaded game:
// each is refused or answered by a whole reply frame, and none reads or
// writes outside what it was given (the sanitizers watch).
#include <gtest/gtest.h>

#include <vector>

#include "runner/debugger/BreakpointTable.h"
#include "runner/debugger/DebuggerBreakpoints.h"
#include "runner/debugger/DebuggerFrames.h"
#include "runner/debugger/DebuggerLink.h"
#include "runner/core/MainState.h"
#include "runner/vm/VMDebug.h"
#include "vm/VmTestSupport.h"

namespace {

// Builds raw debugger request frames and feeds them to Debug_ProcessFrame on a loaded game.
// RequestFrame writes a magic word, the word 44, the total length (the 16-byte header plus the
// payload, optionally skewed) and the command, then the payload. A reply is either emptied,
// meaning refused, or starts with the same magic word and its own byte length. The fixture ends
// stepping, clears breakpoints and unpauses, so a command that changed that state cannot leak into
// the next test.
std::vector<uint8_t> RequestFrame(uint32_t command, const std::vector<uint8_t>& payload, int32_t lengthSkew = 0)
{
    std::vector<uint8_t> out;
    auto put = [&out](uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(uint8_t(value >> shift));
    };
    put(0xBE11C0DE);
    put(44);
    // The length counts the 16-byte header; a nonzero skew makes the length word disagree with the
    // bytes actually sent.
    put(uint32_t(int32_t(16 + payload.size()) + lengthSkew));
    put(command);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at)
{
    // No bounds check: callers check the reply size before reading.
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

class DebugFrameTest : public vm_test::VmTest {
protected:
    void SetUp() override
    {
        VmTest::SetUp();
        ASSERT_TRUE(Load(vm_test::ScriptGame({{"s", "push.i 1\nconv.i.v\nret.v"}})));
    }
    void TearDown() override
    {
        Debug_EndStepping();
        Debug_ClearBreakpoints();
        Run_DebuggerPaused = false;
        VmTest::TearDown();
    }
};

TEST_F(DebugFrameTest, EveryCommandRefusesOrAnswersWholeWhateverItsPayload)
{
    // Payloads: empty, shorter than a word, eight or twenty-four 0xFF bytes, a count word of 2
    // followed by a large word, and a count word of 1 followed by zeros.
    const std::vector<std::vector<uint8_t>> payloads = {
        {},
        {0xFF, 0xFF, 0xFF},
        std::vector<uint8_t>(8, 0xFF),
        std::vector<uint8_t>(24, 0xFF),
        {2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F},
        {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (uint32_t command = 0; command <= 23; ++command) {
        if (command == 14 || command == 20)
            continue;  // restart and quit act on the running game only
        for (const std::vector<uint8_t>& payload : payloads) {
            std::vector<uint8_t> reply;
            const std::vector<uint8_t> frame = RequestFrame(command, payload);
            Debug_ProcessFrame(frame.data(), uint32_t(frame.size()), &reply);
            // An empty reply means the frame was refused; anything else must be a whole frame.
            if (reply.empty())
                continue;
            ASSERT_GE(reply.size(), 8u) << command;
            EXPECT_EQ(WordAt(reply, 0), 0xBE11C0DEu) << command;
            // The reply's second word is its own total length in bytes.
            EXPECT_EQ(WordAt(reply, 4), reply.size()) << command;
        }
    }
}

TEST_F(DebugFrameTest, AFrameWhoseLengthWordDisagreesIsRefused)
{
    // A skew of -16 makes the length cover the payload alone. The reply starts non-empty, so only
    // a refusal that clears it passes.
    for (int32_t skew : {-1, 1, -16, 1 << 20}) {
        const std::vector<uint8_t> frame = RequestFrame(1, std::vector<uint8_t>(8, 0), skew);
        std::vector<uint8_t> reply{1};
        Debug_ProcessFrame(frame.data(), uint32_t(frame.size()), &reply);
        EXPECT_TRUE(reply.empty()) << skew;
    }
    std::vector<uint8_t> reply{1};
    // Eight bytes cannot hold the 16-byte header.
    const uint8_t tooShort[8] = {0xDE, 0xC0, 0x11, 0xBE, 44, 0, 0, 0};
    Debug_ProcessFrame(tooShort, sizeof tooShort, &reply);
    EXPECT_TRUE(reply.empty());
}

TEST_F(DebugFrameTest, ABatchOfNoneAndOfUnknownSubCommands)
{
    struct Case {
        std::vector<uint8_t> payload;
        std::vector<uint32_t> reply;  // the words after the magic
    };
    // Command 19 replies: the length word counts the magic too, so three words after it give 4 + 4
    // x 3 = 16, and five words give 4 + 4 x 5 = 24.
    const Case cases[] = {
        {{0, 0, 0, 0}, {16, 19, 0}},
        {{2, 0, 0, 0, 19, 0, 0, 0, 5, 0, 0, 0}, {24, 19, 2, 19, 5}},
        {{1, 0, 0, 0, 15, 0, 0, 0}, {24, 19, 1, 15, 0xFFFFFFFF}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> reply;
        const std::vector<uint8_t> frame = RequestFrame(19, c.payload);
        Debug_ProcessFrame(frame.data(), uint32_t(frame.size()), &reply);
        // The reply's size must be exactly the magic word plus the expected words.
        ASSERT_EQ(reply.size(), 4 + 4 * c.reply.size());
        for (size_t i = 0; i < c.reply.size(); ++i)
            EXPECT_EQ(WordAt(reply, 4 + 4 * i), c.reply[i]) << i;
    }
}

}  // namespace
