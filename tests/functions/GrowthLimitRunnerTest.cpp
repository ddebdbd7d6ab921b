// Sizes past the engine's limits through the real runner, on writer-made
// games whose room creation code is byte code: an array too large for the
// engine is refused with a run-time error before anything is allocated, and
// the inflate of a stream of gigabytes of zeros ends as soon as the run is
// asked to stop. Each child runs under a memory cap, so that a runner that
// does allocate without bound is stopped there instead of running the
// machine out of memory.
#include <gmock/gmock.h>

#include <signal.h>
#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "runner/core/RefArray.h"
#include "tests/common/AsmGame.h"
#include "tests/run/RunnerProcess.h"
#include "tools/datafile/DataFileWriter.h"

#if defined(__SANITIZE_ADDRESS__)
#define GROWTH_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GROWTH_TEST_ASAN 1
#endif
#endif

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using runner_process::RunResult;
namespace fs = std::filesystem;

// Where the child is stopped, and the peak it must stay under: far below
// the gigabytes the faulty code asks for, well above what a headless run
// with one small room takes.
constexpr long kCapMegabytes = 1536;
constexpr long kBoundedKb = 1024 * 1024;

constexpr const char* kShowLine = "call.i show_debug_message 1\npopz.v\n";

std::string Say(const std::string& text) { return "push.s \"" + text + "\"\nconv.s.v\n" + kShowLine; }

// One room whose creation code is `code`.
datafile::DataFileDesc RoomCodeGame(const std::string& code)
{
    AsmGame game;
    game.AddRoom(code).layers = {datafile::RoomLayerDesc{.name = "Instances", .id = 1, .kind = 2, .depth = 0}};
    game.desc.header.lastInstanceId = 100000;
    return game.Assemble();
}

// A zlib stream of `megabytes` MB of zeros, about a thousandth of that in
// size. Each megabyte is compressed with a full flush, which resets the
// compressor, so every one after the first gives the same bytes and the
// stream is made by repeating them; the Adler-32 of n zeros is 1 with
// n mod 65521 in its high half.
std::vector<uint8_t> ZerosStream(uint32_t megabytes)
{
    const std::vector<uint8_t> zeros(1u << 20);
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, 9), Z_OK);
    auto piece = [&](uInt count, int flush) {
        std::vector<uint8_t> out(64 << 10);
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = count;
        stream.next_out = out.data();
        stream.avail_out = uInt(out.size());
        EXPECT_NE(deflate(&stream, flush), Z_STREAM_ERROR);
        EXPECT_EQ(stream.avail_in, 0u);
        const size_t produced = out.size() - stream.avail_out;
        return std::vector<uint8_t>(out.data(), out.data() + produced);
    };
    std::vector<uint8_t> bytes = piece(uInt(zeros.size()), Z_FULL_FLUSH);
    const std::vector<uint8_t> repeated = piece(uInt(zeros.size()), Z_FULL_FLUSH);
    const std::vector<uint8_t> end = piece(0, Z_FINISH);
    deflateEnd(&stream);
    for (uint32_t i = 1; i < megabytes; ++i)
        bytes.insert(bytes.end(), repeated.begin(), repeated.end());
    bytes.insert(bytes.end(), end.begin(), end.end() - 4);
    const uint32_t adler = uint32_t(((uint64_t(megabytes) << 20) % 65521) << 16 | 1);
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(adler >> shift));
    return bytes;
}

class GrowthLimitRunnerTest : public runner_process::RunnerProcessTest {
protected:
    // Starts the runner on the game, headless, under the memory cap:
    // AddressSanitizer's resident-size limit (its shadow memory rules out an
    // address-space limit), else an address-space limit that the child
    // inherits. What a run ended inside its room's creation code leaves
    // unreleased is not what these tests look at.
    pid_t StartCapped(const datafile::DataFileDesc& desc)
    {
        const fs::path game = WriteGame(datafile::DataFile_Build(desc));
        const std::vector<std::string> arguments{"-game", game.string(), "-headless", "--frames", "5"};
#ifdef GROWTH_TEST_ASAN
        const char* inherited = std::getenv("ASAN_OPTIONS");
        std::string options = inherited != nullptr ? inherited : "";
        options += (options.empty() ? "" : ":") + std::string("hard_rss_limit_mb=") + std::to_string(kCapMegabytes) +
                   ":detect_leaks=0";
        return Start(arguments, {"ASAN_OPTIONS=" + options});
#else
        rlimit saved{};
        getrlimit(RLIMIT_AS, &saved);
        rlimit capped = saved;
        capped.rlim_cur = rlim_t(kCapMegabytes) << 20;
        if (saved.rlim_cur != RLIM_INFINITY && saved.rlim_cur < capped.rlim_cur)
            capped.rlim_cur = saved.rlim_cur;
        setrlimit(RLIMIT_AS, &capped);
        const pid_t child = Start(arguments);
        setrlimit(RLIMIT_AS, &saved);
        return child;
#endif
    }
};

// array_create of a size past the cap (as a real far past 32 bits, just
// past the cap, and one that a 32-bit conversion would wrap to a small
// size) is a run-time error naming the built-in; the code after it never
// runs.
TEST_F(GrowthLimitRunnerTest, ArrayCreatePastTheLargestArrayIsARunTimeErrorNotAnAllocation)
{
    const struct {
        const char* size;
        const char* shown;
    } cases[] = {
        {"10000000000", "10000000000"},
        {"134217729", "134217729"},
        {"4294967297", "4294967297"},
    };
    for (const auto& c : cases) {
        const std::string code = Say("making") + "push.d " + c.size + "\nconv.d.v\ncall.i array_create 1\npopz.v\n" +
                                 Say("made");
        const RunResult run = Finish(StartCapped(RoomCodeGame(code)), std::chrono::seconds(120));
        EXPECT_EQ(run.exitCode, 1) << c.size << "\n" << run.output;
        EXPECT_THAT(run.output, HasSubstr(std::string("array_create :: size ") + c.shown +
                                          " is more than the largest array of " +
                                          std::to_string(ARRAY_MAX_ELEMENTS) + " elements"))
            << c.size;
        EXPECT_THAT(run.output, HasSubstr("making")) << c.size;
        EXPECT_THAT(run.output, Not(HasSubstr("made\n"))) << c.size;
        EXPECT_LT(run.peakResidentKb, kBoundedKb) << c.size;
    }
}

// A stream of four gigabytes of zeros inflates towards the cap for
// seconds; a termination signal meanwhile ends the inflate at once and the
// run through its normal shut-down (exit code 0), with memory far below
// the cap.
TEST_F(GrowthLimitRunnerTest, ATerminationSignalStopsALongInflate)
{
    const std::vector<uint8_t> stream = ZerosStream(4096);
    WriteGame(stream, "zeros.z");
    const std::string code = Say("inflating") + "push.s \"zeros.z\"\nconv.s.v\ncall.i buffer_load 1\n" +
                             "call.i buffer_decompress 1\n" + kShowLine + Say("inflated");
    const pid_t child = StartCapped(RoomCodeGame(code));
    ASSERT_GT(child, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (Output().find("inflating") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_THAT(Output(), HasSubstr("inflating"));
    kill(child, SIGTERM);
    const RunResult run = Finish(child, std::chrono::seconds(60));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("inflate failed with error:-5 stopped: the run is ending"));
    EXPECT_THAT(run.output, HasSubstr("inflated"));
    EXPECT_LT(run.peakResidentKb, kBoundedKb);
}

}  // namespace
