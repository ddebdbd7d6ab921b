// Buffer sounds and play queues through the runner's start-up: a script
// buffer's bytes are what the device plays; queued buffers play back to
// back and come back to the script as playback events; bad sizes, offsets,
// formats and ids give their answers.
#include "runner/core/Error.h"
#include "runner/sound/AL.h"
#include "runner/sound/ALContext.h"
#include "runner/sound/AudioRecords.h"
#include "runner/sound/BufferSound.h"
#include "runner/sound/PlayQueue.h"
#include "runner/support/BufferManager.h"
#include "tests/sound/EngineTestSupport.h"
#include "tests/sound/SoundTestSupport.h"

using namespace soundtest;

namespace {

// A buffer holding exactly `bytes` (all of them written).
int32_t ScriptBuffer(const std::vector<uint8_t>& bytes)
{
    // Sizes the buffer to the data, so a length of 0 (the rest of the buffer) covers exactly these
    // bytes; an empty vector gives a zero-size buffer, which the size test expects to be refused
    // as "is empty".
    const int32_t index = Buffer_Create(int64_t(bytes.size()), BUFFER_KIND_FIXED, 1);
    // The write is skipped for an empty vector because there is nothing to copy, and its data()
    // need not point at any storage.
    if (!bytes.empty())
        Buffer_WriteBytes(index, bytes.data(), int64_t(bytes.size()));
    return index;
}

// Gives two bytes per sample in host byte order; for example, 2400 samples give 4800 bytes.
std::vector<uint8_t> Bytes16(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// A tone riding on an offset, so that no sample is 0 and the first one
// heard marks where playing began.
std::vector<int16_t> Marked(int count, double hertz, int rate, double level)
{
    // Sample i is 32767 * (level + 0.3 * sin(2π·hertz·i/rate)); with level 0.4 the first is
    // lround(13106.8) = 13107, which the recording's first nonzero value must line up with.
    std::vector<int16_t> samples(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        samples[size_t(i)] =
            int16_t(std::lround(32767.0 * (level + 0.3 * std::sin(2.0 * M_PI * hertz * i / rate))));
    return samples;
}

int DeviceRate()
{
    // The tests make their data at the current device's own frequency, so one written sample
    // should give one recorded frame, which ExpectHeard compares index by index.
    return ALCcontext_GetDevice(ALCcontext_GetCurrent())->frequency;
}

// Checks that the recording holds `expected` (full scale 1.0) from its
// first sound on, scaled by the mixer's centre pan of about -3 dB.
void ExpectHeard(const std::vector<float>& recorded, const std::vector<double>& expected)
{
    // Leading silence is skipped to find where playing began; this relies on the expected data's
    // first sample being nonzero, as Marked makes it.
    size_t first = 0;
    while (first < recorded.size() && recorded[first] == 0.0f)
        ++first;
    ASSERT_GE(recorded.size(), first + expected.size()) << "nothing or too little was heard";
    // The scale comes from the first sample alone. For example, an expected 13107/32768 ≈ 0.4
    // recorded as about 0.2828 gives 0.7071, and every later sample must match that same scale.
    const double scale = recorded[first] / expected[0];
    EXPECT_NEAR(scale, 0.7071, 0.002);
    // The last frame of the data runs off its end and is not mixed.
    for (size_t i = 0; i + 1 < expected.size(); ++i)
        ASSERT_NEAR(recorded[first + i], scale * expected[i], 0.001) << "sample " << i;
}

// The fixture frees every script buffer before the base teardown runs, so no buffer from one test
// is left for the next.
class BufferSoundTest : public EngineTest {
protected:
    void TearDown() override
    {
        Buffer_FreeAll();
        EngineTest::TearDown();
    }

    // Ticks until `count` events are posted (or two seconds pass): them.
    std::vector<std::string> TickForEvents(size_t count)
    {
        std::vector<std::string> events;
        // The deadline is 2000000 time units ahead, two seconds per the comment above. A queue
        // that never gives its buffers back ends the loop with fewer events than asked, rather
        // than hanging.
        const int64_t end = Timing_GetTime() + 2000000;
        while (events.size() < count && Timing_GetTime() < end) {
            // Each pass ticks the engine so it can post playback events, then collects what was
            // posted before waiting 10 ms.
            SoundTick();
            for (std::string& e : TakePostedEvents())
                events.push_back(std::move(e));
            Wait(0.01);
        }
        return events;
    }
};

TEST_F(BufferSoundTest, ABufferSoundPlaysTheWrittenSamples)
{
    struct Case {
        const char* name;
        int32_t format;
    };
    // Both formats carry the same samples, so one expectation scheme checks the 16-bit and the
    // 8-bit path alike.
    for (const Case& c : {Case{"signed 16-bit", AUDIO_FORMAT_S16}, Case{"unsigned 8-bit", AUDIO_FORMAT_U8}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh engine and recording, so the first buffer sound id is
        // again the base id.
        Fresh();
        RecordOutput();
        ASSERT_TRUE(Start(Game({})));
        const int rate = DeviceRate();
        // That is a fifth of a second of samples; at 48000 Hz, 9600 of them.
        const std::vector<int16_t> samples = Marked(rate / 5, 440.0, rate, 0.4);
        std::vector<uint8_t> bytes;
        std::vector<double> expected;
        for (int16_t s : samples) {
            if (c.format == AUDIO_FORMAT_S16) {
                bytes.push_back(uint8_t(s & 0xFF));
                bytes.push_back(uint8_t((s >> 8) & 0xFF));
                // The low byte is written first, and full scale is 32768; for example, 13107 is
                // heard as about 0.4.
                expected.push_back(s / 32768.0);
            } else {
                // The 8-bit form keeps only the high byte, offset by 128. For example, 13107 >> 8
                // = 51 gives byte 179, heard as (179 - 128) / 128 ≈ 0.398.
                const uint8_t b = uint8_t(128 + (s >> 8));
                bytes.push_back(b);
                expected.push_back((int(b) - 128) / 128.0);
            }
        }
        const int32_t sound = Audio_CreateBufferSound(ScriptBuffer(bytes), c.format, rate, 0, 0, AUDIO_CHANNELS_MONO);
        ASSERT_EQ(sound, AUDIO_BUFFER_SOUND_BASE);
        ASSERT_GT(Audio_PlaySoundSimple(sound, 1.0, 0), AUDIO_VOICE_BASE);
        // The wait of 0.35 s outlasts the 0.2 s sound, so all of it is recorded.
        Wait(0.35);
        StopRecording();
        ExpectHeard(Recorded(0), expected);
        // Sounds are freed before the script buffers they count as users, so nothing carries into
        // the next case.
        Sound_FreeAll();
        Buffer_FreeAll();
    }
}

TEST_F(BufferSoundTest, SizesOffsetsFormatsAndIdsGiveTheirAnswers)
{
    ASSERT_TRUE(Start(Game({})));
    const int32_t thousand = ScriptBuffer(std::vector<uint8_t>(1000, 128));
    // 88200 bytes are 44100 16-bit mono samples, one second at 44100 Hz.
    const int32_t big = ScriptBuffer(std::vector<uint8_t>(88200, 128));
    const int32_t empty = ScriptBuffer({});
    struct Case {
        const char* name;
        int32_t buffer, format, rate, offset, length, channels;
        double seconds;  // the length of the sound made; -1: none is made
        const char* message;
    };
    // Formats 4 and 1 are the 16-bit and 8-bit cases, and channels 0, 1 and 2 are mono, stereo and
    // 3D. Two examples: a length of 0 after offset 100 leaves 900 bytes, 0.9 s at 1000 Hz; 96000
    // Hz is held to 48000, so 88200 bytes last 1.8375 s.
    const Case cases[] = {
        {"mono 16-bit second", big, 4, 44100, 0, 0, 0, 1.0, ""},
        {"stereo halves it", big, 4, 44100, 0, 0, 1, 0.5, ""},
        {"3D is mono", big, 4, 44100, 0, 0, 2, 1.0, ""},
        {"8-bit", thousand, 1, 1000, 0, 0, 0, 1.0, ""},
        {"length 0 takes the rest after the offset", thousand, 1, 1000, 100, 0, 0, 0.9, ""},
        {"a negative offset is 0", thousand, 1, 1000, -50, 500, 0, 0.5, ""},
        {"rate below 1000 is 1000", thousand, 1, 500, 0, 0, 0, 1.0, ""},
        {"rate above 48000 is 48000", big, 1, 96000, 0, 0, 0, 88200.0 / 48000.0, ""},
        {"offset past the data", thousand, 1, 1000, 1000, 1, 0, -1, "not enough data in buffer"},
        {"length past the data", thousand, 1, 1000, 1, 1000, 0, -1, "not enough data in buffer"},
        {"offset and length that wrap 32 bits", thousand, 1, 1000, 2147483647, 2147483647, 0, -1,
         "not enough data in buffer"},
        {"a negative length", thousand, 1, 1000, 10, -5, 0, -1, "not enough data in buffer"},
        {"16-bit of an odd byte count", thousand, 4, 1000, 0, 999, 0, -1, "can't create buffer"},
        {"offset at the end leaves nothing", thousand, 1, 1000, 1000, 0, 0, -1, "can't create buffer"},
        {"no such buffer", 9999, 1, 1000, 0, 0, 0, -1, "Invalid buffer id: 9999"},
        {"negative buffer", -1, 1, 1000, 0, 0, 0, -1, "Invalid buffer id: -1"},
        {"an empty buffer", empty, 1, 1000, 0, 0, 0, -1, "is empty"},
        {"an unknown format", thousand, 8, 1000, 0, 0, 0, -1, ""},
        {"an unknown channel kind", thousand, 1, 1000, 0, 0, 3, -1, ""},
    };
    for (const Case& c : cases) {
        // Each case captures its own console output, so a message can only come from that case's
        // call.
        ConsoleCapture console;
        const int32_t id = Audio_CreateBufferSound(c.buffer, c.format, c.rate, c.offset, c.length, c.channels);
        if (c.seconds < 0) {
            EXPECT_EQ(id, -1) << c.name;
        } else {
            ASSERT_GE(id, AUDIO_BUFFER_SOUND_BASE) << c.name;
            // The length must match the seconds computed for the case, and freeing the sound must
            // answer 1 so its slot is empty again.
            EXPECT_FLOAT_EQ(Audio_GetLength(id), float(c.seconds)) << c.name;
            EXPECT_EQ(Audio_FreeBufferSound(id), 1) << c.name;
        }
        // An empty message is found at position 0 of any output, so for those cases only the
        // returned id is checked.
        EXPECT_NE(console.Main().find(c.message), std::string::npos) << c.name << ": " << console.Main();
    }
    // Slots: the first id is 100000, a freed slot's id comes back, a freed id
    // names nothing.
    const int32_t first = Audio_CreateBufferSound(thousand, 1, 1000, 0, 0, 0);
    // All the sounds from the cases were freed, so these two take the first two slots.
    const int32_t second = Audio_CreateBufferSound(thousand, 1, 1000, 0, 0, 0);
    EXPECT_EQ(first, 100000);
    EXPECT_EQ(second, 100001);
    EXPECT_EQ(Audio_FreeBufferSound(first), 1);
    // Freeing the same id again answers 0.
    EXPECT_EQ(Audio_FreeBufferSound(first), 0);
    EXPECT_EQ(Audio_GetSound(first), nullptr);
    // The freed first slot is reused rather than a new 100002 being given. Two sounds then remain
    // on `thousand`, which the reference count of 2 counts.
    EXPECT_EQ(Audio_CreateBufferSound(thousand, 1, 1000, 0, 0, 0), 100000);
    // While sounds exist the script buffer counts them as users.
    EXPECT_EQ(Buffer_GetByIndex(thousand)->referenceCount, 2);
}

TEST_F(BufferSoundTest, WritingTheScriptBufferLaterDoesNotChangeTheSound)
{
    RecordOutput();
    ASSERT_TRUE(Start(Game({})));
    const int rate = DeviceRate();
    const std::vector<int16_t> samples = Marked(rate / 10, 300.0, rate, 0.3);
    const int32_t buffer = ScriptBuffer(Bytes16(samples));
    const int32_t sound = Audio_CreateBufferSound(buffer, 4, rate, 0, 0, 0);
    ASSERT_GE(sound, AUDIO_BUFFER_SOUND_BASE);
    // The script overwrites and then grows away its bytes before the play.
    IBuffer* script = Buffer_GetByIndex(buffer);
    // Zeroing the bytes and then growing the buffer 64 times before playing leaves the script
    // buffer's old storage unusable; hearing the original samples shows the sound holds bytes of
    // its own.
    std::memset(script->data, 0, size_t(script->size));
    ASSERT_TRUE(script->Resize(script->size * 64));
    ASSERT_GT(Audio_PlaySoundSimple(sound, 1.0, 0), AUDIO_VOICE_BASE);
    Wait(0.25);
    StopRecording();
    std::vector<double> expected;
    for (int16_t s : samples)
        expected.push_back(s / 32768.0);
    ExpectHeard(Recorded(0), expected);
}

TEST_F(BufferSoundTest, AQueuePlaysItsBuffersBackToBackAndReturnsEachOne)
{
    RecordOutput();
    ASSERT_TRUE(Start(Game({})));
    const int rate = DeviceRate();
    // Each part is a twentieth of a second with its own offset, so a gap, a reorder or an overlap
    // between parts would break the index-by-index match.
    const std::vector<int16_t> a = Marked(rate / 20, 200.0, rate, 0.2);
    const std::vector<int16_t> b = Marked(rate / 20, 500.0, rate, -0.3);
    const std::vector<int16_t> c = Marked(rate / 20, 700.0, rate, 0.1);
    const int32_t buffers[] = {ScriptBuffer(Bytes16(a)), ScriptBuffer(Bytes16(b)), ScriptBuffer(Bytes16(c))};
    ConsoleCapture console;
    const int32_t queue = Audio_CreatePlayQueue(4, rate, 0);
    ASSERT_EQ(queue, AUDIO_QUEUE_BASE);
    // Creating a queue prints its id to the main console.
    EXPECT_EQ(console.Main(), "create queue 200000\n");
    int32_t voice = -1;
    for (int32_t buffer : buffers) {
        // Every queued buffer answers the queue's single voice id.
        const int32_t got = Audio_QueueSound(queue, buffer, 0, 0);
        ASSERT_GT(got, AUDIO_VOICE_BASE);
        EXPECT_TRUE(voice == -1 || got == voice) << "one voice per queue";
        voice = got;
    }
    // Queued, not yet started: nothing comes back.
    SoundTick();
    EXPECT_TRUE(TakePostedEvents().empty());
    ASSERT_GT(Audio_PlaySoundSimple(queue, 1.0, 0), AUDIO_VOICE_BASE);
    // Starting a queue that is already playing answers -1.
    EXPECT_EQ(Audio_PlaySoundSimple(queue, 1.0, 0), -1) << "a playing queue is not started again";
    const std::vector<std::string> events = TickForEvents(3);
    StopRecording();
    std::vector<std::string> wanted;
    for (int32_t buffer : buffers)
        wanted.push_back("74:queue_id=200000,buffer_id=" + std::to_string(buffer) + ",queue_shutdown=0,");
    EXPECT_EQ(events, wanted);
    std::vector<double> expected;
    // The expected audio is the three parts end to end, so playback must run back to back with no
    // gap.
    for (const std::vector<int16_t>* part : {&a, &b, &c})
        for (int16_t s : *part)
            expected.push_back(s / 32768.0);
    ExpectHeard(Recorded(0), expected);
    // The buffer sounds went with their events, and the script buffers are
    // free to delete.
    for (int32_t buffer : buffers)
        EXPECT_EQ(Buffer_GetByIndex(buffer)->referenceCount, 0);
}

TEST_F(BufferSoundTest, AQueueNotYetStartedKeepsItsVoiceFromOtherSounds)
{
    ASSERT_TRUE(Start(Game({Sound("tone", ToneWave(48000, 440.0, 0.5))})));
    const int32_t queue = Audio_CreatePlayQueue(1, 8000, 0);
    const int32_t buffer = ScriptBuffer(std::vector<uint8_t>(800, 100));
    ASSERT_GT(Audio_QueueSound(queue, buffer, 0, 0), AUDIO_VOICE_BASE);
    // Queueing alone already gives the queue a voice.
    const CAudioVoice* queueVoice = Audio_FindVoiceOfSound(queue);
    ASSERT_NE(queueVoice, nullptr);
    // Another sound played with a second argument of 100 must get a different source, while the
    // queue keeps the voice it had.
    const int32_t other = Audio_PlaySoundSimple(0, 100.0, 0);
    ASSERT_GT(other, AUDIO_VOICE_BASE);
    EXPECT_NE(Audio_FindVoice(other)->sourceIndex, queueVoice->sourceIndex);
    EXPECT_EQ(Audio_FindVoiceOfSound(queue), queueVoice);
    // The queue still plays its buffer and gives it back.
    ASSERT_GT(Audio_PlaySoundSimple(queue, 1.0, 0), AUDIO_VOICE_BASE);
    const std::vector<std::string> events = TickForEvents(1);
    EXPECT_EQ(events, (std::vector<std::string>{"74:queue_id=200000,buffer_id=" + std::to_string(buffer) +
                                                ",queue_shutdown=0,"}));
}

TEST_F(BufferSoundTest, FreeingAQueueReturnsWhatIsStillQueued)
{
    ASSERT_TRUE(Start(Game({})));
    const int32_t one = ScriptBuffer(std::vector<uint8_t>(4000, 100));
    const int32_t two = ScriptBuffer(std::vector<uint8_t>(4000, 150));
    const int32_t queue = Audio_CreatePlayQueue(1, 8000, 0);
    ASSERT_GT(Audio_QueueSound(queue, one, 0, 0), AUDIO_VOICE_BASE);
    ASSERT_GT(Audio_QueueSound(queue, two, 0, 0), AUDIO_VOICE_BASE);
    // Freeing a queue that never started returns each queued buffer, in order, with queue_shutdown
    // 1.
    EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    EXPECT_EQ(TakePostedEvents(),
              (std::vector<std::string>{
                  "74:queue_id=200000,buffer_id=" + std::to_string(one) + ",queue_shutdown=1,",
                  "74:queue_id=200000,buffer_id=" + std::to_string(two) + ",queue_shutdown=1,"}));
    // A second free answers 0, and the id then names no sound.
    EXPECT_EQ(Audio_FreePlayQueue(queue), 0);
    EXPECT_EQ(Audio_GetSound(queue), nullptr);
    // The slot comes back.
    EXPECT_EQ(Audio_CreatePlayQueue(1, 8000, 0), AUDIO_QUEUE_BASE);
}

TEST_F(BufferSoundTest, BadQueueArgumentsGiveTheirAnswers)
{
    ASSERT_TRUE(Start(Game({})));
    // Of these arguments, a third argument of 3 and a first argument of 2 are refused, while 4
    // with 0, 1 or 2 is accepted.
    EXPECT_EQ(Audio_CreatePlayQueue(4, 44100, 3), -1);
    EXPECT_EQ(Audio_CreatePlayQueue(2, 44100, 0), -1);
    // Rates are held to 1000 to 48000 Hz, as for buffer sounds.
    const int32_t slow = Audio_CreatePlayQueue(4, 500, 1);
    const int32_t fast = Audio_CreatePlayQueue(4, 96000, 2);
    EXPECT_EQ(Audio_GetSound(slow)->sampleRate, 1000);
    EXPECT_EQ(Audio_GetSound(fast)->sampleRate, 48000);
    const int32_t buffer = ScriptBuffer(std::vector<uint8_t>(100, 0));
    struct Case {
        int32_t queue, buffer, offset, length;
        const char* message;
    };
    // Ids below the base or in unused slots are invalid queues. A missing buffer, or an offset and
    // length past its 100 bytes, is reported as buffer sound id -1.
    for (const Case& c : {Case{199999, buffer, 0, 0, "Invalid queue id: 199999"},
                          Case{AUDIO_QUEUE_BASE + 50, buffer, 0, 0, "Invalid queue id: 200050"},
                          Case{slow, 12345, 0, 0, "Invalid buffer sound id: -1"},
                          Case{slow, buffer, 60, 60, "Invalid buffer sound id: -1"},
                          Case{slow, buffer, 0, 2147483647, "Invalid buffer sound id: -1"}}) {
        ConsoleCapture console;
        EXPECT_EQ(Audio_QueueSound(c.queue, c.buffer, c.offset, c.length), -1) << c.message;
        EXPECT_NE(console.Main().find(c.message), std::string::npos) << console.Main();
    }
}

}  // namespace
