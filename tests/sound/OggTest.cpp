// Ogg Vorbis sounds against the Debian decoder: decoded whole, streamed
// through the decoder threads, looped, sought and paused. The Ogg files are
// made at test time by the Debian encoder.
#include "runner/sound/AL.h"
#include "runner/sound/ALContext.h"
#include "runner/sound/AudioRecords.h"
#include "runner/sound/OggAudio.h"
#include "tests/sound/OggTestSupport.h"

using namespace soundtest;

namespace {

TEST_F(OggTest, DecodedAtPreparationMatchesTheDebianDecoder)
{
    std::vector<uint8_t> ogg = Encode("tone.ogg", 1, Tone(48000, 440.0, 0.75, 0.8));
    std::vector<int16_t> reference = Reference("tone.ogg");
    ASSERT_TRUE(Start(Game({Sound("tone", ogg, 103)})));
    CAudioSound* sound = Audio_GetSound(0);
    BufferEntry* buffer = ALCcontext_FindBuffer(ALCcontext_GetCurrent(), ALuint(sound->alBuffer));
    ASSERT_NE(buffer, nullptr);
    // The buffer size is in bytes, two per 16-bit sample of the reference.
    ASSERT_EQ(size_t(buffer->size), reference.size() * 2);
    int worst = 0;
    for (size_t i = 0; i < reference.size(); ++i) {
        int16_t decoded;
        // memcpy reads each sample without assuming the buffer data is 2-byte aligned.
        std::memcpy(&decoded, buffer->data + 2 * i, 2);
        worst = std::max(worst, std::abs(int(decoded) - int(reference[i])));
    }
    // The test allows differences of up to 4 steps from the reference.
    EXPECT_LE(worst, 4);
    // The length in seconds is the mono sample count over 48000.
    EXPECT_FLOAT_EQ(Audio_GetLength(0), float(reference.size()) / 48000.0f);
}

TEST_F(OggTest, ALoopingStreamRepeatsTheDecodedFileWithoutAGap)
{
    std::vector<uint8_t> ogg = Encode("loop.ogg", 1, Tone(48000, 300.0, 0.2, 0.5));
    std::vector<int16_t> reference = Reference("loop.ogg");
    RecordOutput();
    ASSERT_TRUE(Start(Game({Sound("loop", ogg, 102)})));
    ASSERT_GT(Audio_PlaySoundSimple(0, 1.0, 1), AUDIO_VOICE_BASE);
    TickFor(0.2 * 2.5 + 0.4);
    StopRecording();
    std::vector<float> out = Recorded(0);
    // Each decoded sample is heard scaled by 1/32768 and by 0.70710677, half the square root of 2.
    const float gain = 0.70710677f / 32768.0f;
    // Where the stream starts in the recording: the first place where the
    // decoded file's opening matches.
    size_t start = out.size();
    // Slides along the recording until the first 400 reference samples all match within 2e-4.
    for (size_t o = 0; o + 400 < out.size() && start == out.size(); ++o) {
        bool match = true;
        for (size_t i = 0; i < 400 && match; ++i)
            match = std::fabs(out[o + i] - reference[i] * gain) < 2e-4f;
        if (match)
            start = o;
    }
    ASSERT_LT(start, out.size()) << "the stream was not heard";
    // Two and a half passes of the file, so the check crosses two loop seams.
    size_t length = reference.size() * 5 / 2;
    ASSERT_LE(start + length, out.size());
    size_t mismatches = 0;
    for (size_t i = 0; i < length; ++i)
        mismatches += std::fabs(out[start + i] - reference[i % reference.size()] * gain) >= 2e-4f;
    EXPECT_EQ(mismatches, 0u);
}

TEST_F(OggTest, AStreamSeeksPausesBeforeItStartedAndPlaysOnItsThread)
{
    Encode("music.ogg", 2, Tone(48000, 220.0, 6.0, 0.5));
    datafile::SoundDesc music;
    music.name = "music";
    music.fileName = "music.ogg";
    music.kind = 100;
    ASSERT_TRUE(Start(Game({Sound("click", ToneWave(48000, 440.0, 1.0)), music})));
    // Five click voices come first, so the music voice gets source 5.
    for (int v = 0; v < 5; ++v)
        Audio_PlaySoundSimple(0, 1.0, 1);
    int32_t voice = Audio_PlaySoundSimple(1, 1.0, 0);
    ASSERT_GT(voice, AUDIO_VOICE_BASE);
    EXPECT_EQ(Audio_FindVoice(voice)->sourceIndex, 5);
    Audio_PauseSound(voice);  // before the decoder thread has started it
    TickFor(0.15);
    EXPECT_TRUE(Audio_IsPaused(voice));
    // Source 5's stream runs on decoder thread 1; source 4 holds a click and belongs to no Ogg
    // thread.
    EXPECT_EQ(OggAudio_ThreadOf(5), 1);
    EXPECT_EQ(OggAudio_ThreadOf(4), -1);  // no Ogg voice on thread 0
    Audio_ResumeSound(voice);
    Audio_SetTrackPos(voice, 2.5f);
    TickFor(0.15);
    float position = Audio_GetTrackPos(voice);
    // After the seek to 2.5 s and 0.15 s of ticks, the position lies between 2.5 and 2.9.
    EXPECT_GE(position, 2.5f);
    EXPECT_LT(position, 2.9f);
    EXPECT_FLOAT_EQ(Audio_GetLength(1), 3.0f);  // six seconds of samples over two channels
}

TEST_F(OggTest, FilesOfMoreThanTwoChannelsAreRefused)
{
    std::vector<uint8_t> ogg = Encode("three.ogg", 3, std::vector<int16_t>(3 * 4800, 1000));
    ASSERT_TRUE(Start(Game({Sound("three", ogg, 102)})));
    // A length of -1 marks the refused sound.
    EXPECT_EQ(Audio_GetLength(0), -1.0f);
    EXPECT_THAT(MainText(), ::testing::HasSubstr("more than 2 channels"));
}

}  // namespace
