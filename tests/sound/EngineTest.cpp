// The audio engine through the runner's start-up: sounds of a written game
// play as voices; what they sound like is read from the device's output.
#include "runner/sound/AL.h"
#include "runner/sound/AudioRecords.h"
#include "tests/sound/EngineTestSupport.h"

using namespace soundtest;

namespace {

// The largest magnitude of the samples.
float Peak(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

// The frequency of a tone from its rising zero crossings over the part of
// the recording that is not silent.
double MeasuredHertz(const std::vector<float>& samples, int rate)
{
    // First to last rising crossing spans crossings - 1 whole periods, so frequency is periods ×
    // rate / samples between them: 441 crossings 48000 samples apart at 48000 Hz give 440 Hz.
    size_t first = 0, last = 0, crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    // Fewer than two crossings hold no full period, and 0 marks that.
    if (crossings < 2)
        return 0.0;
    return double(crossings - 1) * rate / double(last - first);
}

TEST_F(EngineTest, AFullScaleWavePlayedPlainlyPeaksAtMinusThreeDecibelsPerChannel)
{
    // 0.7071 is 1/√2, -3 dB: a full-scale mono wave played plainly is expected at that peak on
    // each of the two channels.
    RecordOutput();
    ASSERT_TRUE(Start(Game({Sound("tone", ToneWave(48000, 440.0, 1.0))})));
    // The first voice of a fresh engine gets AUDIO_VOICE_BASE + 1.
    ASSERT_EQ(Audio_PlaySoundSimple(0, 1.0, 0), AUDIO_VOICE_BASE + 1);
    Wait(0.3);
    StopRecording();
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_NEAR(Peak(Recorded(channel)), 0.7071f, 0.002f) << "channel " << channel;
}

TEST_F(EngineTest, PitchTwoDoublesTheToneHeard)
{
    const double expected[] = {440.0, 880.0};
    for (int i = 0; i < 2; ++i) {
        // Before the second round the engine and sounds are shut down and the fixture reset, so
        // each pitch starts from a fresh start-up.
        if (i > 0) {
            Sound_Quit();
            Sound_FreeAll();
            Fresh();
        }
        RecordOutput();
        ASSERT_TRUE(Start(Game({Sound("tone", ToneWave(48000, 440.0, 1.0))})));
        // Pitch is set on sound 0 before the play and the voice is expected to carry it; pitch 2
        // should measure about 880 Hz, within 3 Hz.
        Audio_SetPitch(0, float(i + 1));
        ASSERT_GT(Audio_PlaySoundSimple(0, 1.0, 0), AUDIO_VOICE_BASE);
        Wait(0.25);
        StopRecording();
        EXPECT_NEAR(MeasuredHertz(Recorded(0), recordedRate_), expected[i], 3.0) << "pitch " << i + 1;
    }
}

TEST_F(EngineTest, AGainFadeReachesItsTargetOnTheFirstTickAfterItsTime)
{
    ASSERT_TRUE(Start(Game({Sound("tone", ToneWave(48000, 440.0, 2.0))})));
    int32_t voice = Audio_PlaySoundSimple(0, 1.0, 1);
    // Gain fades from 1 to 0.25 over 200 ms; end adds 200000 to Timing_GetTime, the same 200 ms in
    // its finer unit.
    Audio_SetGain(voice, 0.25f, 200);
    int64_t end = Timing_GetTime() + 200000;
    SoundTick();
    // One tick in, the gain lies between its start and its target.
    EXPECT_GT(Audio_GetGain(voice), 0.25f);
    EXPECT_LE(Audio_GetGain(voice), 1.0f);
    while (Timing_GetTime() <= end)
        Wait(0.02);
    // Once the end time has passed, the next tick must give exactly 0.25.
    SoundTick();
    EXPECT_EQ(Audio_GetGain(voice), 0.25f);
}

TEST_F(EngineTest, HeadlessTimeIsRealOnTheNullDevice)
{
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ASSERT_TRUE(Start(Game({Sound("half", ToneWave(48000, 440.0, 0.5))})));
    int32_t voice = Audio_PlaySoundSimple(0, 1.0, 0);
    int64_t begin = Timing_GetTime();
    SoundTick();
    Wait(0.25);
    EXPECT_TRUE(Audio_IsPlaying(voice));
    while (Timing_GetTime() - begin < 650000)
        Wait(0.05);
    EXPECT_FALSE(Audio_IsPlaying(voice));
}

TEST_F(EngineTest, VoiceIdsStartAt400001AndAreNeverReused)
{
    ASSERT_TRUE(Start(Game({Sound("tone", ToneWave(48000, 440.0, 0.5))})));
    int32_t first = Audio_PlaySoundSimple(0, 1.0, 0);
    // Ids count up from 400001; stopping a voice does not return its id.
    EXPECT_EQ(first, 400001);
    Audio_StopVoice(Audio_FindVoice(first), true);
    int32_t second = Audio_PlaySoundSimple(0, 1.0, 0);
    EXPECT_EQ(second, 400002);
    // The slot is the same; only the new id finds it.
    EXPECT_EQ(Audio_FindVoice(first), nullptr);
    EXPECT_NE(Audio_FindVoice(second), nullptr);
}

TEST_F(EngineTest, ASoftStopIsSilentAtOnceAndFreesTheVoiceTwoTicksLater)
{
    RecordOutput();
    ASSERT_TRUE(Start(Game({Sound("tone", ToneWave(48000, 440.0, 2.0))})));
    int32_t id = Audio_PlaySoundSimple(0, 1.0, 1);
    CAudioVoice* voice = Audio_FindVoice(id);
    ASSERT_NE(voice, nullptr);
    Wait(0.2);
    // The stop silences at once; the voice record stays active through one tick and is freed on
    // the second.
    Audio_StopSound(id);
    EXPECT_FALSE(Audio_IsPlaying(id));
    SoundTick();
    EXPECT_TRUE(voice->active);
    SoundTick();
    EXPECT_FALSE(voice->active);
    Wait(0.2);
    StopRecording();
    // Loud until the stop, silent from the next block on: the tail of the
    // recording (after the stop and a block) holds nothing.
    std::vector<float> left = Recorded(0);
    // The recording must exceed a quarter second; its first fifth of a second is at the plain
    // full-scale peak, its last tenth silent.
    ASSERT_GT(left.size(), size_t(recordedRate_) / 4);
    EXPECT_NEAR(Peak(std::vector<float>(left.begin(), left.begin() + recordedRate_ / 5)), 0.7071f, 0.01f);
    EXPECT_EQ(Peak(std::vector<float>(left.end() - recordedRate_ / 10, left.end())), 0.0f);
}

TEST_F(EngineTest, ChannelCountsRoundAsGamesKnowThem)
{
    ASSERT_TRUE(Start(Game({Sound("tone", ToneWave(48000, 440.0, 0.1))})));
    const struct {
        int32_t asked, sources;
    } cases[] = {{1, 4}, {2, 4}, {3, 6}, {5, 6}, {6, 8}, {7, 10}, {8, 8}, {9, 10}, {128, 128}};
    // Each requested count is checked against the source count games expect, one after another on
    // the same engine.
    for (const auto& c : cases) {
        Audio_SetChannelCount(c.asked);
        EXPECT_EQ(Audio_GetSourceCount(), c.sources) << "asked " << c.asked;
    }
}

TEST_F(EngineTest, StealingTakesOnlyAStrictlyLowerPriorityFirstInTableOrder)
{
    ASSERT_TRUE(Start(Game({Sound("loop", ToneWave(48000, 440.0, 1.0))})));
    const struct {
        // Four voices are filled with these priorities; a new voice takes the lowest-priority
        // slot, the first among ties, and only if that priority is strictly below its own: {5, 4,
        // 3, 5} asked 6 takes slot 2.
        float priorities[4];
        float asked;
        int stolen;  // voice slot, -1 for none
    } cases[] = {
        {{5, 5, 5, 5}, 6, 0},
        {{5, 3, 3, 5}, 6, 1},
        {{5, 4, 3, 5}, 6, 2},
        {{5, 5, 5, 5}, 5, -1},
        {{5, 5, 5, 5}, 4, -1},
    };
    for (const auto& c : cases) {
        // Going to 128 and back to 1 rebuilds the table each round, and a count of 1 gives four
        // sources.
        Audio_SetChannelCount(128);
        Audio_SetChannelCount(1);  // four voices
        int32_t ids[4];
        for (int v = 0; v < 4; ++v)
            ids[v] = Audio_PlaySoundSimple(0, c.priorities[v], 1);
        int32_t id = Audio_PlaySoundSimple(0, c.asked, 1);
        if (c.stolen < 0) {
            EXPECT_EQ(id, -1) << "asked " << c.asked;
            continue;
        }
        ASSERT_GT(id, ids[3]);
        EXPECT_EQ(Audio_FindVoice(id)->sourceIndex, c.stolen) << "asked " << c.asked;
        // The stolen voice's old id finds nothing afterwards.
        EXPECT_EQ(Audio_FindVoice(ids[c.stolen]), nullptr);
    }
}

TEST_F(EngineTest, QueriesOfIdsAnswerTheirNeutralValues)
{
    // Sound slot 1 is left empty.
    ASSERT_TRUE(Start(Game({Sound("tone", ToneWave(48000, 440.0, 0.5)), std::nullopt})));
    EXPECT_TRUE(Audio_Exists(0));
    EXPECT_FALSE(Audio_Exists(1));  // empty slot
    EXPECT_FALSE(Audio_Exists(AUDIO_BUFFER_SOUND_BASE));
    // Kept as games know it: queue and stream ids exist without being made.
    EXPECT_TRUE(Audio_Exists(AUDIO_QUEUE_BASE + 7));
    EXPECT_TRUE(Audio_Exists(AUDIO_STREAM_BASE + 7));
    EXPECT_FALSE(Audio_Exists(AUDIO_VOICE_BASE + 99));
    EXPECT_STREQ(Audio_GetName(0), "tone");
    EXPECT_STREQ(Audio_GetName(5), "<undefined>");
    EXPECT_EQ(Audio_GetAssetName(-1), nullptr);
    EXPECT_EQ(Audio_GetAssetName(2), nullptr);
    EXPECT_EQ(Audio_GetPitch(AUDIO_VOICE_BASE + 99), 1.0f);
    EXPECT_EQ(Audio_GetLength(77), -1.0f);
    EXPECT_FLOAT_EQ(Audio_GetLength(0), 0.5f);
    // Pitch is clamped: 0 becomes 0.0039 and 1000 becomes 256.
    Audio_SetPitch(0, 0.0f);
    EXPECT_FLOAT_EQ(Audio_GetPitch(0), 0.0039f);
    Audio_SetPitch(0, 1000.0f);
    EXPECT_FLOAT_EQ(Audio_GetPitch(0), 256.0f);
    EXPECT_EQ(Audio_Find("tone"), 0);
    EXPECT_EQ(Audio_Find("other"), -1);
}

TEST_F(EngineTest, PreparationOpensTheLayerAndStartsTheEngineAndTheQuitClosesBoth)
{
    ASSERT_TRUE(Start(Game({Sound("tone", ToneWave(48000, 440.0, 0.1))})));
    // After start-up there is a current context and 128 sources; Sound_Quit clears the context and
    // empties both the source and sound tables.
    EXPECT_NE(ALCcontext_GetCurrent(), nullptr);
    EXPECT_EQ(Audio_IsAvailable(), 1);
    EXPECT_EQ(Audio_GetSourceCount(), 128);
    Sound_Quit();
    EXPECT_EQ(ALCcontext_GetCurrent(), nullptr);
    EXPECT_EQ(Audio_GetSourceCount(), 0);
    EXPECT_EQ(Audio_GetSoundCount(), 0);
}

TEST_F(EngineTest, WithoutTheEngineSelectedTheLayerStillOpensAndTheEngineStaysIdle)
{
    // The third Game argument false leaves the engine unselected: the layer opens, plays are
    // refused with -1, and the sound sits in the legacy table.
    ASSERT_TRUE(Start(Game({Sound("tone", ToneWave(48000, 440.0, 0.1))}, {}, false)));
    EXPECT_NE(ALCcontext_GetCurrent(), nullptr);
    EXPECT_EQ(Audio_IsAvailable(), 0);
    EXPECT_EQ(Audio_PlaySoundSimple(0, 1.0, 0), -1);
    EXPECT_TRUE(Sound_Exists(0));  // the legacy table has the sound instead
}

TEST_F(EngineTest, BadRecordsAndEntriesGiveNoDataAndALogLine)
{
    datafile::DataFileDesc desc = Game({Sound("good", ToneWave(48000, 440.0, 0.1)),
                                        Sound("far", ToneWave(48000, 440.0, 0.1))});
    // The first image has a record pointing at audio entry 9, which does not exist; the second is
    // the same image with the SOND record's offset moved past the end of the file.
    desc.sounds[1]->audioFileIndex = 9;  // no such entry
    std::vector<uint8_t> bytes = datafile::DataFile_Build(desc);
    // The second record's offset points past the end of the file.
    loader_test::ChunkPlace sond = loader_test::FindChunk(bytes, "SOND");
    std::vector<uint8_t> broken = bytes;
    loader_test::PutU32(broken, sond.payload + 8, uint32_t(broken.size() + 100));
    // Each image is loaded from scratch after Sound_Quit and Fresh, through the same load and
    // preparation calls.
    for (const auto* image : {&bytes, &broken}) {
        Sound_Quit();
        Fresh();
        WriteFile("data.win", *image);
        std::string path = Path("data.win");
        ASSERT_TRUE(RunnerLoadGame(path.c_str()) && LoadGameData());
        ASSERT_TRUE(Sound_PrepareAndPreload());
        Audio_PrepareGroups();
        EXPECT_GT(Audio_PlaySoundSimple(0, 1.0, 0), AUDIO_VOICE_BASE);
        // The missing entry refuses the play with -1 while the broken offset gives 0, and both
        // runs log a line containing "no data".
        EXPECT_EQ(Audio_PlaySoundSimple(1, 1.0, 0), image == &bytes ? -1 : 0);
        EXPECT_THAT(MainText(), ::testing::HasSubstr("no data"));
    }
}

}  // namespace

namespace {

TEST_F(EngineTest, TheStartUpPostsTheAudioSystemStatusOnce)
{
    Audio_PostSystemStatus();
    // ElementsAre with one element means exactly one event is posted, with this exact text.
    EXPECT_THAT(TakePostedEvents(), ::testing::ElementsAre("75:event_type=audio_system_status,status=available,"));
}

}  // namespace
