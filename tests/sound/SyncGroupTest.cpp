// Sync groups against the Debian decoder: the members of a group are mixed
// sample for sample from the same starting sample, the sum held to the
// 16-bit range; the commands, the refusals and a start whose member cannot
// be opened.
#include "runner/sound/AL.h"
#include "runner/sound/AudioRecords.h"
#include "runner/sound/SyncGroup.h"
#include "tests/sound/OggTestSupport.h"
#include "tests/sound/SoundTestSupport.h"

using namespace soundtest;

namespace {

// A block of the group's mono output: 16384 bytes of 16-bit samples.
constexpr size_t kMonoBlockFrames = 8192;

// A tone riding on `level` (of full scale), so the opening sample is loud.
std::vector<int16_t> Riding(double seconds, double hertz, double level, double swing)
{
    std::vector<int16_t> samples(size_t(48000 * seconds));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(std::lround(32767.0 * (level + swing * std::sin(2.0 * M_PI * hertz * double(i) / 48000))));
    return samples;
}

class SyncGroupTest : public OggTest {
protected:
    void TearDown() override
    {
        SyncGroup_FreeAll();
        OggTest::TearDown();
    }

    // Ticks until `done` holds or a minute passes (a bound for a group that
    // never gets there, far beyond what a loaded machine needs).
    template <class Done>
    bool TickUntil(Done done)
    {
        const int64_t end = Timing_GetTime() + 60000000;
        while (!done() && Timing_GetTime() < end) {
            SoundTick();
            Wait(0.005);
        }
        return done();
    }
};

TEST_F(SyncGroupTest, MembersStartOnTheSameSampleAndTheirSumIsHeldToSixteenBits)
{
    struct Case {
        const char* name;
        double levelA, levelB;
    };
    for (const Case& c : {Case{"summed", 0.2, -0.1}, Case{"held", 0.6, 0.6}}) {
        SCOPED_TRACE(c.name);
        Fresh();
        RecordOutput();
        const std::vector<uint8_t> a = Encode("a.ogg", 1, Riding(0.4, 300.0, c.levelA, 0.3));
        const std::vector<uint8_t> b = Encode("b.ogg", 1, Riding(0.4, 700.0, c.levelB, 0.3));
        const std::vector<int16_t> refA = Reference("a.ogg"), refB = Reference("b.ogg");
        ASSERT_TRUE(Start(Game({Sound("a", a, 102), Sound("b", b, 102)})));
        const int32_t group = Audio_CreateSyncGroup(false);
        ASSERT_EQ(group, 0);
        EXPECT_EQ(Audio_PlaySoundInSyncGroup(group, 0), 0);
        EXPECT_EQ(Audio_PlaySoundInSyncGroup(group, 1), 1);
        Audio_StartSyncGroup(group);
        EXPECT_TRUE(Audio_SyncGroupIsPlaying(group));
        // The position runs two blocks (0.34 s) ahead of what was heard.
        ASSERT_TRUE(TickUntil([&] { return Audio_SyncGroupTrackPos(group) > 0.8; }));
        TickFor(0.1);
        const int32_t dryRuns = SyncGroup_Fails(group);
        StopRecording();
        std::vector<double> expected;
        for (size_t i = 0; i < std::min(refA.size(), refB.size()); ++i)
            expected.push_back(std::clamp(int(refA[i]) + int(refB[i]), -32767, 32767) / 32768.0);
        const std::vector<float> out = Recorded(0);
        size_t first = 0;
        while (first < out.size() && out[first] == 0.0f)
            ++first;
        ASSERT_GE(out.size(), first + expected.size()) << "the group was not heard";
        // The group's source goes straight to the output at full gain, block
        // after block. A thread that refills late (a loaded machine) lets the
        // source run dry between two blocks: the output is silent there until
        // the restart, which the group counts; the blocks match all the same.
        size_t mismatches = 0, at = first;
        int32_t gaps = 0;
        for (size_t start = 0; start + 1 < expected.size(); start += kMonoBlockFrames) {
            if (start > 0 && at < out.size() && out[at] == 0.0f && expected[start] != 0.0) {
                while (at < out.size() && out[at] == 0.0f)
                    ++at;
                ++gaps;
            }
            const size_t end = std::min(start + kMonoBlockFrames, expected.size() - 1);
            ASSERT_GE(out.size(), at + (end - start)) << "the group was cut short";
            for (size_t i = start; i < end; ++i)
                mismatches += std::fabs(out[at + i - start] - expected[i]) >= 2e-4;
            at += end - start;
        }
        EXPECT_EQ(mismatches, 0u) << gaps << " silent gaps, " << dryRuns << " dry runs";
        EXPECT_LE(gaps, dryRuns) << "silence between blocks only where the source ran dry";
        Sound_Quit();
        SyncGroup_FreeAll();
        Sound_FreeAll();
    }
}

TEST_F(SyncGroupTest, CommandsStartPauseResumeAndStopTheWholeGroup)
{
    const std::vector<uint8_t> music = Encode("m.ogg", 2, Tone(48000, 220.0, 1.0, 0.3));
    ASSERT_TRUE(Start(Game({Sound("m", music, 102)})));
    const int32_t group = Audio_CreateSyncGroup(true);
    // Nothing to start yet.
    Audio_StartSyncGroup(group);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group));
    ASSERT_EQ(Audio_PlaySoundInSyncGroup(group, 0), 0);
    Audio_StartSyncGroup(group);
    EXPECT_TRUE(Audio_SyncGroupIsPlaying(group));
    ASSERT_TRUE(TickUntil([&] { return SyncGroup_SamplesMixed(group) > 0; }));
    // Two stereo blocks of 4096 frames are mixed at the start.
    EXPECT_EQ(SyncGroup_SamplesMixed(group) % 4096, 0);
    ASSERT_TRUE(TickUntil([&] { return Audio_SyncGroupTrackPos(group) > 0.25; }));
    {
        // A second start while it plays is refused once, by the tick.
        ConsoleCapture console;
        Audio_StartSyncGroup(group);
        TickFor(0.1);
        EXPECT_EQ(console.Main(), "(0): OggSyncThread already playing, ignoring new play request\n");
    }
    Audio_PauseSyncGroup(group);
    TickFor(0.1);
    const double paused = Audio_SyncGroupTrackPos(group);
    const int64_t mixed = SyncGroup_SamplesMixed(group);
    TickFor(0.15);
    EXPECT_DOUBLE_EQ(Audio_SyncGroupTrackPos(group), paused);
    EXPECT_EQ(SyncGroup_SamplesMixed(group), mixed);
    Audio_ResumeSyncGroup(group);
    ASSERT_TRUE(TickUntil([&] { return Audio_SyncGroupTrackPos(group) > paused; }));
    // A looping group goes on past the member's one second.
    ASSERT_TRUE(TickUntil([&] { return Audio_SyncGroupTrackPos(group) > 1.2; }));
    Audio_StopSyncGroup(group);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group));
    TickFor(0.05);
    const double stopped = Audio_SyncGroupTrackPos(group);
    TickFor(0.1);
    EXPECT_DOUBLE_EQ(Audio_SyncGroupTrackPos(group), stopped);
    Audio_DestroySyncGroup(group);
    EXPECT_EQ(Audio_SyncGroupTrackPos(group), -1.0);
}

TEST_F(SyncGroupTest, RefusalsAndIndexesThatNameNoGroup)
{
    const std::vector<uint8_t> music = Encode("m.ogg", 1, Tone(48000, 220.0, 0.2, 0.3));
    ASSERT_TRUE(Start(Game({Sound("m", music, 102), Sound("wave", ToneWave(48000, 440.0, 0.1))})));
    const int32_t group = Audio_CreateSyncGroup(false);
    struct Case {
        int32_t group, sound, answer;
        const char* message;
    };
    for (const Case& c : {Case{group, 1, -1, "Error: cannot play uncompressed sounds in a sync group\n"},
                          Case{group, 7, -1, "Error: no sound exists for soundid 7\n"},
                          Case{5, 0, 0, ""}, Case{-1, 0, 0, ""}}) {
        ConsoleCapture console;
        EXPECT_EQ(Audio_PlaySoundInSyncGroup(c.group, c.sound), c.answer) << c.message;
        EXPECT_EQ(console.Main(), c.message);
    }
    // With 128 sources a group holds 32 sounds; the 33rd is refused.
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(Audio_PlaySoundInSyncGroup(group, 0), i);
    ConsoleCapture console;
    EXPECT_EQ(Audio_PlaySoundInSyncGroup(group, 0), 32);
    EXPECT_EQ(console.Main(), "Too many sounds added to sync group, not adding this one.\n");
    // Bad indexes: neutral answers, commands do nothing.
    for (int32_t bad : {-1, 1, 1000}) {
        EXPECT_EQ(Audio_SyncGroupTrackPos(bad), -1.0);
        EXPECT_FALSE(Audio_SyncGroupIsPlaying(bad));
        Audio_StartSyncGroup(bad);
        Audio_StopSyncGroup(bad);
        Audio_PauseSyncGroup(bad);
        Audio_ResumeSyncGroup(bad);
        Audio_DestroySyncGroup(bad);
    }
    EXPECT_EQ(SyncGroup_HighWater(), 1);
}

TEST_F(SyncGroupTest, AStartWhoseMemberCannotOpenFinishesTheGroupAndTheTickRemovesIt)
{
    Encode("gone.ogg", 1, Tone(48000, 220.0, 0.2, 0.3));
    datafile::SoundDesc streamed;
    streamed.name = "gone";
    streamed.fileName = "gone.ogg";
    streamed.kind = 100;
    ASSERT_TRUE(Start(Game({streamed})));
    const int32_t group = Audio_CreateSyncGroup(false);
    ASSERT_EQ(Audio_PlaySoundInSyncGroup(group, 0), 0);
    std::filesystem::remove(Path("gone.ogg"));
    ConsoleCapture console;
    Audio_StartSyncGroup(group);
    ASSERT_TRUE(TickUntil([&] { return Audio_SyncGroupTrackPos(group) == -1.0; }));
    EXPECT_THAT(console.Main(), testing::HasSubstr("(0): failed to open stream file!"));
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group));
    // The slot is free again; the high-water mark stays.
    EXPECT_EQ(Audio_CreateSyncGroup(false), 0);
    EXPECT_EQ(SyncGroup_HighWater(), 1);
    EXPECT_EQ(Audio_CreateSyncGroup(false), 1);
}

}  // namespace
