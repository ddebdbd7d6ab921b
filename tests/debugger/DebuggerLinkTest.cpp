// The debugger link end to end: the real runner on a writer-made byte-code
// game with `--debugger-port`, and a loopback peer in this program that
// attaches, reads the game's structure and data, sets a breakpoint that
// holds the game, steps into, over and out of a script call, resumes and
// goes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "debugger/DebuggerRun.h"
#include "debugger/StructureReply.h"

namespace debug_game {

using debug_peer::Cursor;
using debug_peer::PutU32;
using debug_peer::PutU64;
using ::testing::HasSubstr;

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> out;
    for (uint32_t word : words)
        PutU32(out, word);
    return out;
}

// The breakpoint command: one entry {address, set flag, no condition}.
std::vector<uint8_t> Breakpoint(uint64_t address, bool set, bool newFormat)
{
    std::vector<uint8_t> payload;
    PutU32(payload, 1);
    PutU64(payload, address);
    PutU32(payload, set ? 1 : 0);
    if (newFormat)
        PutU32(payload, 0);
    return payload;
}

// Where the game stands, from a frame-state reply asked with the render
// state (flag 2).
struct Place {
    bool paused = false;
    uint64_t handle = 0;
    uint32_t position = 0;
    std::vector<uint32_t> renderWords;
    bool whole = false;
};

Place ReadPlace(debug_peer::Peer& peer)
{
    const std::vector<uint8_t> reply = peer.Request(11, Words({2}));
    Place place;
    Cursor c(reply);
    c.Skip(12);
    place.paused = c.U32() == 1;
    if (!place.paused)
        return place;
    c.U32();
    c.U64();
    place.handle = c.U64();
    if (place.handle == ~uint64_t(0))
        return place;
    place.position = c.U32();
    c.Skip(8);                        // self and other ids
    EXPECT_EQ(c.U32(), 0u);           // no locals asked
    EXPECT_EQ(c.U32(), 0u);           // no self record asked
    EXPECT_EQ(c.U32(), 0xFFFFFFFFu);  // no call stack asked
    EXPECT_EQ(c.U32(), 0u);           // no globals asked
    c.String();
    c.Skip(24);
    EXPECT_EQ(c.U32(), 0u);  // no instance list asked
    EXPECT_EQ(c.U32(), 38u);
    for (int i = 0; i < 35; ++i)
        place.renderWords.push_back(c.U32());
    c.Skip(12);
    EXPECT_EQ(c.U32(), 0u);  // no surfaces asked
    c.String();
    place.whole = c.Ok() && c.Left() == 0;
    return place;
}

// Frame states until the game is held (up to 20 s).
Place WaitUntilHeld(debug_peer::Peer& peer)
{
    for (int i = 0; i < 1000; ++i) {
        Place place = ReadPlace(peer);
        if (place.paused && place.handle != ~uint64_t(0))
            return place;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

class DebuggerLinkTest : public DebuggerRunTest {};

TEST_F(DebuggerLinkTest, ADebuggerReadsStopsStepsAndLetsTheGameGo)
{
    const pid_t child = StartDebugged(2);
    ASSERT_GT(port_, 0) << Output();
    ASSERT_EQ(token_.size(), 32u);
    struct stat info {};
    ASSERT_EQ(stat(tokenFile_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    debug_peer::Peer peer;
    ASSERT_TRUE(Attach(peer)) << Output();

    // The game's structure, section by section, nothing left over.
    const Structure s = ParseStructure(peer.Request(2), true);
    ASSERT_TRUE(s.whole);
    EXPECT_EQ(s.tags, (std::vector<std::string>{"VER_", "CODE", "OBJ_", "SCRT", "FUNC", "CCOD", "TMLN"}));
    EXPECT_EQ(s.version, 9u);
    ASSERT_TRUE(s.code.count("kwl_Object_o_counter_Step_0"));
    EXPECT_EQ(s.code.at("kwl_Object_o_counter_Step_0").size(), 88u);
    ASSERT_EQ(s.events.at("o_counter").size(), 1u);
    const EventEntry step = s.events.at("o_counter")[0];
    EXPECT_EQ(step.type, 3u);
    EXPECT_EQ(step.name, "kwl_Object_o_counter_Step_0");
    EXPECT_EQ(step.codeIndex, s.codeIndex.at("kwl_Object_o_counter_Step_0"));
    const uint64_t bump = s.scriptHandle.at("s_bump");
    EXPECT_NE(bump, 0u);
    EXPECT_GT(s.functions, 100u);
    EXPECT_THAT(s.globals, ::testing::IsSupersetOf({"l", "b"}));
    EXPECT_THAT(s.instanceNames, ::testing::Contains("n"));
    EXPECT_EQ(s.rooms, (std::vector<std::string>{"r0"}));
    EXPECT_EQ(s.placedIds, (std::vector<uint32_t>{100001}));
    EXPECT_EQ(s.placedNames, (std::vector<std::string>{"inst_counter"}));
    ASSERT_TRUE(s.locals.count("kwl_Script_s_locals"));
    EXPECT_EQ(s.locals.at("kwl_Script_s_locals"), (std::vector<std::string>{"t", "u"}));
    EXPECT_EQ(s.localIds, (std::vector<int32_t>{200000, 200001}));
    EXPECT_EQ(s.timelines, (std::vector<std::string>{"t_one"}));
    EXPECT_EQ(s.momentHandles.size(), 1u);

    // The instance record: id, object, x and y, then (new format) the
    // variables, n among them.
    {
        const std::vector<uint8_t> reply = peer.Request(7, Words({2, 100001, 0xFFFFFFFBu}));
        Cursor c(reply);
        c.Skip(12);
        EXPECT_EQ(c.U32(), 2u);
        EXPECT_EQ(c.U32(), 100001u);
        EXPECT_EQ(c.U32(), 1u);
        EXPECT_EQ(c.U32(), 100001u);
        EXPECT_EQ(c.U32(), 0u);  // object_index
        EXPECT_GE(c.F32(), 10.0f);
        // From y to the layer, the record's fixed fields take 308 bytes.
        c.Skip(308);
        const uint32_t variables = c.U32();
        EXPECT_GE(variables, 1u);
        bool sawN = false;
        for (uint32_t i = 0; i < variables && c.Ok(); ++i) {
            c.I32();
            const uint32_t kind = c.U32();
            ASSERT_EQ(kind, 0u);  // numbers only here
            sawN = sawN || c.F64() == 5.0;
        }
        EXPECT_TRUE(sawN);
        EXPECT_EQ(c.U32(), 0xFFFFFFFBu);  // -5: no such instance
        EXPECT_EQ(c.U32(), 0u);
        EXPECT_TRUE(c.Ok() && c.Left() == 0);
    }

    // The list in pages of at most 50: asked from -1 nothing (51 items),
    // from 50 the last one.
    {
        const std::vector<uint8_t> reply = peer.Request(13, Words({2, 0, 0, 0xFFFFFFFFu, 0, 0, 50}));
        Cursor c(reply);
        c.Skip(12);
        EXPECT_EQ(c.U32(), 2u);
        EXPECT_EQ(c.U32(), 0u);
        EXPECT_EQ(c.U32(), 0u);
        EXPECT_EQ(c.U32(), 0u);  // the start, 0 for a negative one
        EXPECT_EQ(c.U32(), 51u);
        EXPECT_EQ(c.U32(), 0u);
        c.Skip(12);
        EXPECT_EQ(c.U32(), 51u);
        EXPECT_EQ(c.U32(), 1u);
        EXPECT_EQ(c.U32(), 0u);
        EXPECT_EQ(c.F64(), 50.0);
        EXPECT_TRUE(c.Ok() && c.Left() == 0);
    }

    // The buffer's last page: page 7 of 2,500 bytes is offset 2,048, 452
    // bytes.
    {
        const std::vector<uint8_t> reply = peer.Request(16, Words({1, 0, 7}));
        Cursor c(reply);
        c.Skip(12 + 4 + 4);
        EXPECT_EQ(c.U32(), 2500u);
        c.Skip(12);
        EXPECT_EQ(c.U32(), 2048u);
        EXPECT_EQ(c.U32(), 452u);
        ASSERT_EQ(c.Left(), 452u);
        EXPECT_EQ(reply[reply.size() - 452], 77);
        EXPECT_EQ(reply.back(), 99);
    }

    // A breakpoint before the step adds to x: the game is held there, its
    // frames stop, and the held game still answers.
    const uint64_t stepHandle = step.handle;
    peer.Send(debug_peer::Frame(9, Breakpoint(stepHandle + kStepAddX, true, true)));
    Place place = WaitUntilHeld(peer);
    ASSERT_TRUE(place.whole) << Output();
    EXPECT_EQ(place.handle, stepHandle);
    EXPECT_EQ(place.position, kStepAddX);
    // The render-state snapshot: states 1 to 35, blending from source alpha
    // to its inverse (ids 6 and 7).
    ASSERT_EQ(place.renderWords.size(), 35u);
    EXPECT_EQ(place.renderWords[5], 5u);
    EXPECT_EQ(place.renderWords[6], 6u);
    const auto held = InstancePosition(peer);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(InstancePosition(peer), held);

    // Step into: the next instruction of the same code.
    peer.Send(debug_peer::Frame(6, Words({0})));
    place = WaitUntilHeld(peer);
    EXPECT_EQ(place.handle, stepHandle);
    EXPECT_EQ(place.position, kStepAddX + 4);

    // The breakpoint moves to the call; resume runs on to it.
    peer.Send(debug_peer::Frame(9, Breakpoint(stepHandle + kStepAddX, false, true)));
    peer.Send(debug_peer::Frame(9, Breakpoint(stepHandle + kStepCall, true, true)));
    peer.Send(debug_peer::Frame(4));
    place = WaitUntilHeld(peer);
    EXPECT_EQ(place.handle, stepHandle);
    EXPECT_EQ(place.position, kStepCall);

    // Step into the script, then out of it, back after the call.
    peer.Send(debug_peer::Frame(6, Words({0})));
    place = WaitUntilHeld(peer);
    EXPECT_EQ(place.handle, bump);
    EXPECT_EQ(place.position, 0u);
    peer.Send(debug_peer::Frame(6, Words({2})));
    place = WaitUntilHeld(peer);
    EXPECT_EQ(place.handle, stepHandle);
    EXPECT_EQ(place.position, kStepAfterCall);

    // The next frame stops at the call again; stepping over it runs the
    // whole script (y goes up by one) and stops after it.
    peer.Send(debug_peer::Frame(4));
    place = WaitUntilHeld(peer);
    ASSERT_EQ(place.position, kStepCall);
    const float yBefore = InstancePosition(peer).second;
    peer.Send(debug_peer::Frame(6, Words({1})));
    place = WaitUntilHeld(peer);
    EXPECT_EQ(place.handle, stepHandle);
    EXPECT_EQ(place.position, kStepAfterCall);
    EXPECT_EQ(InstancePosition(peer).second, yBefore + 1.0f);

    // Without breakpoints the game runs again.
    peer.Send(debug_peer::Frame(9, Breakpoint(stepHandle + kStepCall, false, true)));
    peer.Send(debug_peer::Frame(4));
    const float xResumed = InstancePosition(peer).first;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_GT(InstancePosition(peer).first, xResumed);

    // The game ends itself once list element 0 holds true (command 17).
    std::vector<uint8_t> write = Words({0, 0, 0, 0, 0});
    const double one = 1.0;
    uint64_t bits;
    std::memcpy(&bits, &one, 8);
    PutU64(write, bits);
    const std::vector<uint8_t> written = peer.Request(17, write);
    Cursor w(written);
    w.Skip(12);
    EXPECT_EQ(w.U32(), 1u);
    peer.Close();
    const runner_process::RunResult run = Finish(child, std::chrono::seconds(60));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("Debugger disconnected\n"));
    // The session's token goes with the session.
    EXPECT_FALSE(std::filesystem::exists(tokenFile_));
}

}  // namespace debug_game
