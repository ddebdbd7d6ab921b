// What the debugger link refuses, through the real runner: peers that do
// not hand over the session token, frames that do not hold together,
// commands and handles it does not know, breakpoints off an instruction
// start; and the old data format's layouts. Without `--debugger-port`
// nothing listens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>

#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>

#include "debugger/DebuggerRun.h"
#include "debugger/StructureReply.h"

namespace debug_game {

using debug_peer::Cursor;
using debug_peer::PutU32;
using debug_peer::PutU64;
using ::testing::HasSubstr;

std::vector<uint8_t> U32s(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> out;
    for (uint32_t word : words)
        PutU32(out, word);
    return out;
}

// The code handle of o_counter's step event from the structure reply:
// CODE lists it by name, and handles are (code index + 1) << 32.
uint64_t StepHandle(const std::vector<uint8_t>& structure)
{
    Cursor c(structure, 28);  // past the header, VER_ and the CODE tag
    for (uint32_t n = c.U32(), i = 0; i < n && c.Ok(); ++i) {
        const uint32_t index = c.U32();
        const std::string name = c.String();
        c.Block();
        if (name == "kwl_Object_o_counter_Step_0")
            return uint64_t(index + 1) << 32;
    }
    return 0;
}

std::vector<uint8_t> Status(uint32_t tag, uint32_t flags)
{
    return debug_peer::Frame(1, U32s({tag, flags}));
}

// The game ends itself once list element 0 holds true.
void EndGame(debug_peer::Peer& peer)
{
    std::vector<uint8_t> write = U32s({0, 0, 0, 0, 0});
    const double one = 1.0;
    uint64_t bits;
    std::memcpy(&bits, &one, 8);
    PutU64(write, bits);
    peer.Request(17, write);
}

// A local IPv4 address other than loopback, or "" when the machine has none.
std::string OtherAddress()
{
    ifaddrs* list = nullptr;
    std::string found;
    if (getifaddrs(&list) != 0)
        return found;
    for (ifaddrs* a = list; a != nullptr && found.empty(); a = a->ifa_next) {
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET)
            continue;
        const auto* in = reinterpret_cast<sockaddr_in*>(a->ifa_addr);
        if ((ntohl(in->sin_addr.s_addr) >> 24) == 127)
            continue;
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        found = text;
    }
    freeifaddrs(list);
    return found;
}

size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class DebuggerRefusalTest : public DebuggerRunTest {};

TEST_F(DebuggerRefusalTest, PeersWithoutTheTokenAndFramesThatDoNotHoldTogetherAreRefused)
{
    const pid_t child = StartDebugged(2);
    ASSERT_GT(port_, 0) << Output();

    const std::string other = OtherAddress();
    if (!other.empty()) {
        debug_peer::Peer outsider;
        EXPECT_FALSE(outsider.Connect(port_, other.c_str())) << other;
    }
    {
        debug_peer::Peer noToken;
        ASSERT_TRUE(noToken.Connect(port_) && noToken.Handshake());
        noToken.Send(Status(1, 0));
        EXPECT_TRUE(noToken.Closed());
    }
    {
        debug_peer::Peer wrongToken;
        ASSERT_TRUE(wrongToken.Connect(port_) && wrongToken.Handshake());
        wrongToken.SendToken(std::string(32, 'a'));
        EXPECT_TRUE(wrongToken.Closed());
    }
    EXPECT_EQ(Occurrences(Output(), "session token refused"), 2u);
    EXPECT_THAT(Output(), ::testing::Not(HasSubstr("Debugger connected")));

    debug_peer::Peer peer;
    ASSERT_TRUE(Attach(peer)) << Output();
    const uint64_t step = StepHandle(peer.Request(2));
    ASSERT_NE(step, 0u);

    // Each refused request is answered by nothing: the next reply is the
    // status request's own, tag and all.
    auto nextReplyIsStatus = [&](uint32_t tag) {
        const std::vector<uint8_t> reply = peer.Request(1, U32s({tag, 0}));
        Cursor c(reply);
        c.Skip(8);
        const uint32_t command = c.U32();
        c.U32();
        return command == 1 && c.U32() == tag;
    };
    peer.Send(debug_peer::Frame(22));
    EXPECT_TRUE(nextReplyIsStatus(11));
    peer.Send(debug_peer::Frame(0));
    EXPECT_TRUE(nextReplyIsStatus(12));
    // A length word of 16 over 24 bytes (a status request without its
    // payload, then 8 bytes that are no frame) and the next request, all
    // in one write: that request is still answered.
    std::vector<uint8_t> shortFrame = debug_peer::Frame(1);
    shortFrame.insert(shortFrame.end(), 8, 0x5A);
    const std::vector<uint8_t> statusRequest = Status(13, 0);
    shortFrame.insert(shortFrame.end(), statusRequest.begin(), statusRequest.end());
    peer.Send(shortFrame);
    {
        const std::vector<uint8_t> reply = peer.ReadReply();
        Cursor c(reply);
        c.Skip(8);
        EXPECT_EQ(c.U32(), 1u);
        c.U32();
        EXPECT_EQ(c.U32(), 13u);
    }
    // A batch announcing more sub-commands than it holds.
    peer.Send(debug_peer::Frame(19, U32s({1000, 1})));
    EXPECT_TRUE(nextReplyIsStatus(14));
    EXPECT_THAT(Output(), HasSubstr("unknown command 22"));

    // Handles that were never handed out name nothing.
    {
        std::vector<uint8_t> arrays;
        PutU32(arrays, 1);
        PutU64(arrays, 0x7fff00001234);
        PutU32(arrays, 0);
        const std::vector<uint8_t> reply = peer.Request(12, arrays);
        Cursor c(reply);
        c.Skip(16);
        EXPECT_EQ(c.U64(), 0x7fff00001234u);
        EXPECT_EQ(c.U32(), 0u);  // no rows
        std::vector<uint8_t> objects;
        PutU32(objects, 1);
        PutU64(objects, 77);
        const std::vector<uint8_t> objectReply = peer.Request(8, objects);
        Cursor o(objectReply);
        o.Skip(16 + 8);
        EXPECT_EQ(o.U32(), 0u);
    }

    // A breakpoint on an operand word is refused: the game keeps running.
    std::vector<uint8_t> breakpoint;
    PutU32(breakpoint, 1);
    PutU64(breakpoint, step + 4);
    PutU32(breakpoint, 1);
    PutU32(breakpoint, 0);
    peer.Send(debug_peer::Frame(9, breakpoint));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    {
        const std::vector<uint8_t> reply = peer.Request(11, U32s({0}));
        Cursor c(reply);
        c.Skip(12);
        EXPECT_EQ(c.U32(), 0u);  // not paused
    }
    EXPECT_THAT(Output(), HasSubstr("refused: not an instruction"));

    // The debugger turns the frame wait off (status flag 2): frames run
    // unpaced, far above the room's 60 a second.
    peer.Request(1, U32s({6, 2}));
    const float unpacedStart = InstancePosition(peer).first;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_GT(InstancePosition(peer).first - unpacedStart, 40.0f);

    // A frame announcing more than 16 MB ends the connection; a new one
    // is taken.
    std::vector<uint8_t> huge = U32s({debug_peer::kMagic, 44, 16u * 1024 * 1024 + 100, 1});
    peer.Send(huge);
    EXPECT_TRUE(peer.Closed());
    EXPECT_TRUE(WaitForOutput("Debugger disconnected\n"));
    debug_peer::Peer again;
    ASSERT_TRUE(again.Connect(port_) && again.Handshake());
    again.SendToken(token_);
    // The disconnect brought the frame wait back: about 30 frames in half
    // a second.
    const float pacedStart = InstancePosition(again).first;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LE(InstancePosition(again).first - pacedStart, 40.0f);
    const std::vector<uint8_t> status = again.Request(1, U32s({5, 0}));
    ASSERT_GE(status.size(), 20u);
    EXPECT_EQ(Occurrences(Output(), "Debugger connected\n"), 2u);
    EndGame(again);
    again.Close();
    const runner_process::RunResult run = Finish(child, std::chrono::seconds(60));
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

// The one client slot is not held by a local peer that never proves
// itself: one that sends nothing, and one that passes the handshake but
// never sends the token, are each closed after a few seconds, and the real
// debugger then gets the slot (and its profiler data with the status).
TEST_F(DebuggerRefusalTest, APeerThatDoesNotProveItselfLosesTheSlot)
{
    const pid_t child = StartDebugged(2);
    ASSERT_GT(port_, 0) << Output();
    const std::string closed = "no handshake and token within";
    {
        debug_peer::Peer silent;
        ASSERT_TRUE(silent.Connect(port_));
        EXPECT_TRUE(WaitForOutput(closed)) << Output();
    }
    {
        debug_peer::Peer handshakeOnly;
        ASSERT_TRUE(handshakeOnly.Connect(port_) && handshakeOnly.Handshake());
        for (int i = 0; i < 1500 && Occurrences(Output(), closed) < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(Occurrences(Output(), closed), 2u) << Output();
        EXPECT_TRUE(handshakeOnly.Closed());
    }
    debug_peer::Peer peer;
    ASSERT_TRUE(Attach(peer)) << Output();
    // Status flag 1 turns the profiler on; a later status reply carries
    // the frames it counted since.
    int32_t profiledFrames = 0;
    for (int i = 0; i < 200 && profiledFrames <= 0; ++i) {
        const std::vector<uint8_t> reply = peer.Request(1, U32s({uint32_t(20 + i), 1}));
        Cursor c(reply);
        c.Skip(8 + 4 + 4 + 4);
        const uint32_t history = c.U32();
        c.Skip(4 * size_t(history) + 4 + 4 + 8);
        const uint16_t messages = c.U16();
        for (uint16_t m = 0; m < messages; ++m) {
            c.U16();
            c.String();
        }
        c.String();
        profiledFrames = int32_t(c.U32());
        if (profiledFrames <= 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GT(profiledFrames, 0);
    EndGame(peer);
    peer.Close();
    const runner_process::RunResult run = Finish(child, std::chrono::seconds(60));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Occurrences(run.output, closed), 2u);
}

TEST_F(DebuggerRefusalTest, TheOldDataFormatHasItsOwnLayouts)
{
    const pid_t child = StartDebugged(1);
    ASSERT_GT(port_, 0) << Output();
    debug_peer::Peer peer;
    ASSERT_TRUE(Attach(peer)) << Output();
    const std::vector<uint8_t> structure = peer.Request(2);
    const uint64_t step = StepHandle(structure);
    ASSERT_NE(step, 0u);
    // The function-name table lists what the byte code calls.
    const Structure s = ParseStructure(structure, false);
    EXPECT_TRUE(s.whole);
    EXPECT_THAT(s.functionNames, ::testing::IsSupersetOf({"ds_list_find_value", "game_end", "ds_list_add"}));

    // Held by the main loop, no frame is recorded: the mean of none is 0.
    peer.Send(debug_peer::Frame(3));
    peer.Request(1, U32s({1, 0}));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
        const std::vector<uint8_t> reply = peer.Request(1, U32s({2, 0}));
        Cursor c(reply);
        c.Skip(12);
        EXPECT_EQ(c.U32(), 1u);  // paused
        EXPECT_EQ(c.U32(), 2u);  // the tag
        EXPECT_EQ(c.I32(), 0);   // the mean rate
        c.U32();
        EXPECT_EQ(c.U64(), 0u);
        c.String();  // the console text; no event messages in this format
    }

    // A breakpoint entry without a condition size holds the game.
    std::vector<uint8_t> breakpoint;
    PutU32(breakpoint, 1);
    PutU64(breakpoint, step + kStepAddX);
    PutU32(breakpoint, 1);
    peer.Send(debug_peer::Frame(9, breakpoint));
    peer.Send(debug_peer::Frame(4));
    bool held = false;
    for (int i = 0; i < 500 && !held; ++i) {
        const std::vector<uint8_t> reply = peer.Request(11, U32s({0}));
        Cursor c(reply);
        c.Skip(12);
        held = c.U32() == 1;
        c.Skip(12);
        held = held && c.U64() == step && c.U32() == kStepAddX;
        if (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(held);
    // The instance record has no layer in this format: its fixed fields
    // end 308 bytes after x, then the variables.
    {
        const std::vector<uint8_t> reply = peer.Request(7, U32s({1, 100001}));
        Cursor c(reply);
        c.Skip(12 + 4 + 4 + 4 + 8 + 4 + 304);
        const uint32_t variables = c.U32();
        for (uint32_t i = 0; i < variables && c.Ok(); ++i) {
            c.I32();
            EXPECT_EQ(c.U32(), 0u);
            c.F64();
        }
        EXPECT_TRUE(c.Ok() && c.Left() == 0);
    }
    peer.Send(debug_peer::Frame(9, [&] {
        std::vector<uint8_t> remove;
        PutU32(remove, 1);
        PutU64(remove, step + kStepAddX);
        PutU32(remove, 0);
        return remove;
    }()));
    peer.Send(debug_peer::Frame(4));
    EndGame(peer);
    peer.Close();
    const runner_process::RunResult run = Finish(child, std::chrono::seconds(60));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("Debugger disconnected\n"));
}

// The inodes of the TCP sockets listening on this machine's IPv4.
std::set<std::string> ListeningInodes()
{
    std::set<std::string> inodes;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        if (state == "0A")
            inodes.insert(inode);
    }
    return inodes;
}

TEST_F(DebuggerRefusalTest, WithoutTheOptionNothingListens)
{
    const std::filesystem::path game = WriteGame(datafile::DataFile_Build(Game(2)));
    const pid_t child = Start({"-game", game.string(), "--frames", "120"},
                              {"XDG_DATA_HOME=" + (folder_ / "data").string()});
    ASSERT_TRUE(WaitForOutput("Entering main loop."));
    const std::set<std::string> listening = ListeningInodes();
    const std::string fds = "/proc/" + std::to_string(child) + "/fd";
    int sockets = 0;
    for (const auto& entry : std::filesystem::directory_iterator(fds)) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.rfind("socket:[", 0) != 0)
            continue;
        ++sockets;
        EXPECT_EQ(listening.count(target.substr(8, target.size() - 9)), 0u) << target;
    }
    const runner_process::RunResult run = Finish(child, std::chrono::seconds(60));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, ::testing::Not(HasSubstr("Debugger listening")));
    bool tokenWritten = false;
    if (std::filesystem::exists(folder_ / "data"))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_ / "data"))
            tokenWritten = tokenWritten || entry.path().filename() == "debugger-token";
    EXPECT_FALSE(tokenWritten);
    (void)sockets;
}

}  // namespace debug_game
