// The source, buffer and listener calls: names, states, queues, parameter
// ranges and the exact error each misuse reports.
#include <cmath>
#include <cstdint>
#include <vector>

#include "SoundTestSupport.h"
#include "runner/core/MemoryManager.h"
#include "runner/sound/ALu.h"
#include "runner/sound/AudioLayer.h"

namespace {

using soundtest::LayerFixture;

// Eight mono 16-bit samples, 16 bytes in all. sizeof kTone passes that byte count to the buffer
// calls.
const int16_t kTone[8] = {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000};

using LayerNames = LayerFixture;

TEST_F(LayerNames, SourcesAreNamedInOrderAndRecycledWithTheirSettings)
{
    ALuint names[2] = {};
    // Source names start at 1 and are handed out in order.
    alGenSources(2, names);
    EXPECT_EQ(names[0], 1u);
    EXPECT_EQ(names[1], 2u);

    alSourcef(1, AL_PITCH, 2.0f);
    alSourcePlay(1);
    // Source 1 is deleted while it plays with pitch 2.0.
    alDeleteSources(1, &names[0]);
    // Querying a deleted name fails with AL_INVALID_NAME, and SourceInt yields -12345 instead of a
    // state.
    EXPECT_EQ(SourceInt(1, AL_SOURCE_STATE), -12345);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);

    ALuint again = 0;
    // The freed name 1 is handed out again. Its state and pitch come back as they were at
    // deletion, not reset to defaults.
    alGenSources(1, &again);
    EXPECT_EQ(again, 1u);
    EXPECT_EQ(SourceInt(1, AL_SOURCE_STATE), AL_PLAYING);
    float pitch = 0.0f;
    alGetSourcef(1, AL_PITCH, &pitch);
    EXPECT_EQ(pitch, 2.0f);

    ALuint third = 0;
    alGenSources(1, &third);
    // The next new source gets 3, not a reused lower name.
    EXPECT_EQ(third, 3u);
}

TEST_F(LayerNames, BufferNamesAreNeverReused)
{
    ALuint first = 0;
    alGenBuffers(1, &first);
    EXPECT_TRUE(alIsBuffer(first));
    alDeleteBuffers(1, &first);
    EXPECT_FALSE(alIsBuffer(first));
    EXPECT_FALSE(alIsBuffer(0));
    ALuint second = 0;
    alGenBuffers(1, &second);
    // The next buffer name is one past the deleted one, so buffer names only grow. Name 0 is never
    // a buffer.
    EXPECT_EQ(second, first + 1);
}

TEST_F(LayerNames, ErrorIsReportedOnceAndKeptInTheContext)
{
    // AL_LOOPING has no float form, so this call sets AL_INVALID_ENUM in the context.
    alSourcef(MakeSource(), AL_LOOPING, 1.0f);
    EXPECT_EQ(context->lastError, AL_INVALID_ENUM);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    // Reading the error clears it, so a second read sees AL_NO_ERROR.
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

using SourceStates = LayerFixture;

TEST_F(SourceStates, PlayPauseStopFollowTheStateTable)
{
    const ALuint source = MakeSource();
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_INITIAL);
    alSourcei(source, AL_BUFFER, MakeBuffer(AL_FORMAT_MONO16, kTone, sizeof kTone));
    alSourcePlay(source);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
    // The offset and fraction are set by hand so the test can watch whether play resumes or
    // restarts.
    Source(source)->sampleOffset = 5;
    Source(source)->fraction = 77;
    alSourcePause(source);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PAUSED);
    // Play from paused keeps offset 5 and fraction 77. Play while already playing rewinds both to
    // 0.
    alSourcePlay(source);  // resumes where it was
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 5);
    EXPECT_EQ(Source(source)->fraction, 77u);
    alSourcePlay(source);  // playing again restarts
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 0);
    EXPECT_EQ(Source(source)->fraction, 0u);
    alSourceStop(source);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 0);  // reads 0 unless playing or paused
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// Every call on the unknown name 99 is silently ignored. Even the out-of-range gain of -1 reports
// no error, because the name is checked before the value.
TEST_F(SourceStates, CommandsOnUnknownNamesDoNothingAndReportNothing)
{
    alSourcePlay(99);
    alSourcePause(99);
    alSourceStop(99);
    alSourcef(99, AL_GAIN, -1.0f);
    alSourcei(99, AL_LOOPING, 7);
    alSource3f(99, AL_POSITION, 1, 2, 3);
    alSourceListenerMask(99, 4);
    ALuint out = 0;
    alSourceUnqueueBuffers(99, 1, &out);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(SourceStates, PlayTakesTheContextPlayMaskAndTheTickTime)
{
    const ALuint source = MakeSource();
    alSourceListenerMask(source, 8);
    EXPECT_EQ(Source(source)->listenerMask, 8u);
    // Play replaces the source's own mask 8 with the context's play mask 6. It also stamps the
    // start time set with AudioLayer_SetTickTime and flags the source as just started.
    alContextPlayMask(6);
    AudioLayer_SetTickTime(123456);
    alSourcePlay(source);
    EXPECT_EQ(Source(source)->listenerMask, 6u);
    EXPECT_EQ(Source(source)->startTime, 123456);
    EXPECT_TRUE(Source(source)->justStarted);
    // The tick time is reset so that later tests do not start sources at 123456.
    AudioLayer_SetTickTime(0);
}

using SourceQueues = LayerFixture;

TEST_F(SourceQueues, UnqueueNeedsProcessedBuffersAndStopMarksAllProcessed)
{
    const ALuint source = MakeSource();
    ALuint buffers[3] = {};
    for (ALuint& buffer : buffers) buffer = MakeBuffer(AL_FORMAT_MONO16, kTone, sizeof kTone);
    // Of the four names, 0 and the unknown 77 are dropped, so two buffers are queued and the first
    // becomes current.
    const ALuint queued[4] = {buffers[0], 0, 77, buffers[1]};  // 0 and unknown names are skipped
    alSourceQueueBuffers(source, 4, queued);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 2);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 1);  // the head became current

    // Only one buffer is marked processed. Asking to unqueue two fails with AL_INVALID_VALUE and
    // takes nothing, so unqueueing is all or nothing.
    Source(source)->buffersProcessed = 1;
    ALuint out[2] = {};
    alSourceUnqueueBuffers(source, 2, out);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 2);

    // Stopping marks both queued buffers processed. Both can then be unqueued, and they come out
    // in queue order.
    alSourceStop(source);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_PROCESSED), 2);
    alSourceUnqueueBuffers(source, 2, out);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(out[0], buffers[0]);
    EXPECT_EQ(out[1], buffers[1]);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 0);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_PROCESSED), 0);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 0);  // the unqueued head was current
}

TEST_F(SourceQueues, ABufferJoinsOneQueueOnly)
{
    const ALuint first = MakeSource();
    const ALuint second = MakeSource();
    const ALuint buffer = MakeBuffer(AL_FORMAT_MONO16, kTone, sizeof kTone);
    const ALuint twice[2] = {buffer, buffer};
    // The same buffer listed twice is queued once. The second source cannot queue it at all,
    // because it already belongs to the first source's queue.
    alSourceQueueBuffers(first, 2, twice);
    alSourceQueueBuffers(second, 1, &buffer);
    EXPECT_EQ(SourceInt(first, AL_BUFFERS_QUEUED), 1);
    EXPECT_EQ(SourceInt(second, AL_BUFFERS_QUEUED), 0);
    EXPECT_EQ(Source(first)->queueHead->queueNext, nullptr);
}

TEST_F(SourceQueues, BuffersInUseStayUntilReleased)
{
    const ALuint source = MakeSource();
    const ALuint current = MakeBuffer(AL_FORMAT_MONO16, kTone, sizeof kTone);
    const ALuint queued = MakeBuffer(AL_FORMAT_MONO16, kTone, sizeof kTone);
    alSourcei(source, AL_BUFFER, current);
    alSourceQueueBuffers(source, 1, &queued);

    const ALuint both[2] = {current, queued};
    // Deleting buffers that are current or queued leaves both alive. New data for the queued one
    // is refused with AL_INVALID_VALUE.
    alDeleteBuffers(2, both);
    EXPECT_TRUE(alIsBuffer(current));
    EXPECT_TRUE(alIsBuffer(queued));
    alBufferData(queued, AL_FORMAT_MONO16, kTone, 4, 48000);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);

    // The buffers are released in order: detach the current one, stop the source so the queued one
    // counts as processed, then unqueue it. Only after that does the delete free both.
    alSourcei(source, AL_BUFFER, 0);
    alSourceStop(source);
    ALuint out = 0;
    alSourceUnqueueBuffers(source, 1, &out);
    alDeleteBuffers(2, both);
    EXPECT_FALSE(alIsBuffer(current));
    EXPECT_FALSE(alIsBuffer(queued));
}

TEST_F(SourceQueues, BufferParameterOnlyWhileInitialOrStopped)
{
    const ALuint source = MakeSource();
    const ALuint buffer = MakeBuffer(AL_FORMAT_MONO16, kTone, sizeof kTone);
    // Reading AL_BUFFER tells only whether a buffer is attached, so it returns 1 here, not
    // buffer's name.
    alSourcei(source, AL_BUFFER, buffer);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 1);  // 1 or 0, never the name
    alSourcePlay(source);
    // While playing, the buffer cannot be changed. The call fails and the old buffer stays.
    alSourcei(source, AL_BUFFER, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 1);

    alSourceStop(source);
    Source(source)->sampleOffset = 3;
    Source(source)->buffersProcessed = 2;
    // Once stopped, detaching succeeds. It also clears the sample offset and the processed count
    // set by hand above.
    alSourcei(source, AL_BUFFER, 0);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 0);
    EXPECT_EQ(Source(source)->sampleOffset, 0u);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_PROCESSED), 0);
}

using SourceParameters = LayerFixture;

// One row of the float-setter table: parameter, value to set, and the error expected afterwards.
struct FloatSetCase {
    ALenum param;
    float value;
    ALenum error;
};

TEST_F(SourceParameters, FloatSettersCheckTheirRanges)
{
    // Rows cover both edges of each range. Gain 4.0 is allowed because gain has no upper cap. Min
    // gain above 1, outer angle 361 and NaN are refused. The integer and vector parameters give
    // AL_INVALID_ENUM here.
    const FloatSetCase cases[] = {
        {AL_GAIN, 4.0f, AL_NO_ERROR},
        {AL_GAIN, -0.1f, AL_INVALID_VALUE},
        {AL_MIN_GAIN, 1.5f, AL_INVALID_VALUE},
        {AL_MIN_GAIN, 1.0f, AL_NO_ERROR},
        {AL_MAX_GAIN, -0.5f, AL_INVALID_VALUE},
        {AL_CONE_INNER_ANGLE, 360.0f, AL_NO_ERROR},
        {AL_CONE_OUTER_ANGLE, 361.0f, AL_INVALID_VALUE},
        {AL_CONE_OUTER_GAIN, 1.01f, AL_INVALID_VALUE},
        {AL_REFERENCE_DISTANCE, NAN, AL_INVALID_VALUE},
        {AL_ROLLOFF_FACTOR, 0.0f, AL_NO_ERROR},
        {AL_MAX_DISTANCE, -1.0f, AL_INVALID_VALUE},
        {AL_SOURCE_DOPPLER_FACTOR, 1.5f, AL_INVALID_VALUE},
        {AL_BYTE_OFFSET, 8.0f, AL_NO_ERROR},
        {AL_PITCH, -1.0f, AL_INVALID_VALUE},
        {AL_LOOPING, 1.0f, AL_INVALID_ENUM},
        {AL_POSITION, 1.0f, AL_INVALID_ENUM},
    };
    const ALuint source = MakeSource();
    for (const FloatSetCase& c : cases) {
        alSourcef(source, c.param, c.value);
        // On failure, the parameter is printed in hex so it matches the AL constant.
        EXPECT_EQ(alGetError(), c.error) << std::hex << c.param << " " << c.value;
    }
}

TEST_F(SourceParameters, PitchKeepsAFloorAndGainShowsOnlyOnceMixed)
{
    const ALuint source = MakeSource();
    float value = 0.0f;
    // A pitch of 0 reads back as 0.001. After the rejected -1 the reading is still 0.001, so pitch
    // never reads 0.
    alSourcef(source, AL_PITCH, 0.0f);
    alGetSourcef(source, AL_PITCH, &value);
    EXPECT_FLOAT_EQ(value, 0.001f);
    alSourcef(source, AL_PITCH, -1.0f);
    alGetSourcef(source, AL_PITCH, &value);
    EXPECT_FLOAT_EQ(value, 0.001f);

    const int16_t silence[64] = {};
    alSourcei(source, AL_BUFFER, MakeBuffer(AL_FORMAT_MONO16, silence, sizeof silence));
    alSourcef(source, AL_GAIN, 0.25f);
    // Gain reads 1.0 right after 0.25 is set. Only after one mix of 16 frames does it read 0.25,
    // so the getter shows the mixed value, not the one just set.
    alGetSourcef(source, AL_GAIN, &value);
    EXPECT_EQ(value, 1.0f);
    alSourcePlay(source);
    float out[16];
    ALu_Mix(&device, out, 16);
    alGetSourcef(source, AL_GAIN, &value);
    EXPECT_EQ(value, 0.25f);
}

TEST_F(SourceParameters, IntegerSettersAndGetters)
{
    const ALuint source = MakeSource();
    // Looping accepts only 0 or 1, so 2 gives AL_INVALID_VALUE.
    alSourcei(source, AL_LOOPING, 2);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alSourcei(source, AL_LOOPING, 1);
    alSourcei(source, AL_SOURCE_RELATIVE, 1);
    // The distance model is stored as given, with no check. The reads below return 0x1234
    // unchanged.
    alSourcei(source, AL_DISTANCE_MODEL, 0x1234);
    // Any nonzero value, here 5, turns on direct.
    alSourcei(source, AL_SOURCE_DIRECT, 5);
    // Gain has no integer setter, so AL_INVALID_ENUM is the last error when it is read.
    alSourcei(source, AL_GAIN, 1);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    EXPECT_EQ(SourceInt(source, AL_LOOPING), 1);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_RELATIVE), 1);
    EXPECT_EQ(SourceInt(source, AL_DISTANCE_MODEL), 0x1234);
    EXPECT_TRUE(Source(source)->direct);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_TYPE), AL_UNDETERMINED);
    EXPECT_EQ(SourceInt(source, AL_BYTE_OFFSET), 0);

    alSourcef(source, AL_REFERENCE_DISTANCE, 2.9f);
    // The integer getter truncates the float distance: 2.9 reads as 2.
    EXPECT_EQ(SourceInt(source, AL_REFERENCE_DISTANCE), 2);
    // The default maximum distance is the largest float; it saturates.
    EXPECT_EQ(SourceInt(source, AL_MAX_DISTANCE), INT32_MAX);
}

TEST_F(SourceParameters, GettersReportMissingOutThenNameThenEnum)
{
    const ALuint source = MakeSource();
    // A null out pointer is reported first, as AL_INVALID_VALUE, even though 99 is also an unknown
    // name.
    alGetSourcef(99, AL_GAIN, nullptr);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    float f = 0.0f;
    ALint i = 0;
    alGetSourcef(99, AL_GAIN, &f);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
    alGetSourcei(99, AL_LOOPING, &i);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
    // Once the name is valid, a parameter of the wrong kind for the getter gives AL_INVALID_ENUM.
    alGetSourcef(source, AL_LOOPING, &f);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    alGetSourcei(source, AL_CONE_OUTER_GAIN, &i);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    alSource3f(source, AL_GAIN, 0, 0, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
}

TEST_F(SourceParameters, OffsetsInSecondsAndFrames)
{
    const ALuint source = MakeSource();
    std::vector<int16_t> second(24000);
    // 24000 mono 16-bit samples are 48000 bytes at 24000 Hz, so the buffer lasts one second.
    alSourcei(source, AL_BUFFER, MakeBuffer(AL_FORMAT_MONO16, second.data(), 48000, 24000));
    alSourcePlay(source);
    // 0.5 s times 24000 Hz puts the offset at sample 12000.
    alSourcef(source, AL_SEC_OFFSET, 0.5f);
    EXPECT_EQ(Source(source)->sampleOffset, 12000u);
    float seconds = 0.0f;
    alGetSourcef(source, AL_SEC_OFFSET, &seconds);
    EXPECT_FLOAT_EQ(seconds, 0.5f);
    // A fractional sample offset is truncated, so 300.7 becomes 300.
    alSourcef(source, AL_SAMPLE_OFFSET, 300.7f);
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 300);
    alSourcef(source, AL_SAMPLE_OFFSET, 1e20f);  // saturates instead of overflowing
    EXPECT_EQ(Source(source)->sampleOffset, UINT32_MAX);
}

using Buffers = LayerFixture;

TEST_F(Buffers, DataIsCheckedBeforeItIsTaken)
{
    struct Case {
        ALuint name;  // 0: the test's buffer
        ALenum format;
        int size;
        bool nullData;
        ALenum error;
    };
    // Refused: 3 bytes (not whole 16-bit samples), an unsupported format, 0 bytes, 6 stereo bytes
    // (not whole frames), null data, and the unknown name 42. Accepted: the stereo double and mono
    // 8-bit calls.
    const Case cases[] = {
        {0, AL_FORMAT_MONO16, 3, false, AL_INVALID_VALUE},
        {0, AL_FORMAT_QUAD16, 8, false, AL_INVALID_ENUM},
        {0, AL_FORMAT_MONO16, 0, false, AL_INVALID_VALUE},
        {0, AL_FORMAT_STEREO16, 6, false, AL_INVALID_VALUE},
        {0, AL_FORMAT_MONO16, 4, true, AL_INVALID_VALUE},
        {42, AL_FORMAT_MONO16, 4, false, AL_INVALID_NAME},
        {0, AL_FORMAT_STEREO_DOUBLE_EXT, 16, false, AL_NO_ERROR},
        {0, AL_FORMAT_MONO8, 5, false, AL_NO_ERROR},
    };
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    for (const Case& c : cases) {
        alBufferData(c.name != 0 ? c.name : buffer, c.format, c.nullData ? nullptr : kTone, c.size, 22050);
        EXPECT_EQ(alGetError(), c.error) << std::hex << c.format << " size " << c.size;
    }
    // The length is 5 because the last accepted call, 5 mono 8-bit bytes, replaced the data, and
    // the refused calls changed nothing.
    EXPECT_EQ(ALCcontext_FindBuffer(context, buffer)->length, 5u);
}

TEST_F(Buffers, QueriesDescribeTheData)
{
    const float samples[6] = {};
    // Six floats in stereo make 24 bytes of 32-bit samples, matching the table below.
    const ALuint buffer = MakeBuffer(AL_FORMAT_STEREO_FLOAT32, samples, sizeof samples, 44100);
    struct Case {
        ALenum param;
        ALint expected;
    };
    const Case cases[] = {{AL_FREQUENCY, 44100}, {AL_BITS, 32}, {AL_CHANNELS, 2}, {AL_SIZE, 24}};
    for (const Case& c : cases) {
        ALint value = 0;
        alGetBufferi(buffer, c.param, &value);
        EXPECT_EQ(value, c.expected) << std::hex << c.param;
    }
    ALint value = 0;
    alGetBufferi(buffer, AL_GAIN, &value);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    // No buffer was made after this one, so buffer + 1 is an unknown name.
    alGetBufferi(buffer + 1, AL_SIZE, &value);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
    // A null out pointer is refused with AL_INVALID_VALUE.
    alGetBufferi(buffer, AL_SIZE, nullptr);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
}

TEST_F(Buffers, OwnedDataAndDebugNames)
{
    const ALuint buffer = MakeBuffer(AL_FORMAT_MONO16, kTone, sizeof kTone);
    // A buffer made by MakeBuffer is named "test" until a debug name is set.
    EXPECT_STREQ(BufferEntry_DebugName(ALCcontext_FindBuffer(context, buffer)), "test");
    char name[] = "boom.wav";
    alBufferDebugName(buffer, name);
    // Changing the caller's array after the call leaves the stored name as it was, so the name is
    // copied.
    name[0] = 'z';
    EXPECT_STREQ(BufferEntry_DebugName(ALCcontext_FindBuffer(context, buffer)), "boom.wav");

    // An owned block is freed with its buffer (the leak checker sees it).
    void* block = MemoryManager_Alloc(16, __FILE__, __LINE__, true);
    const ALuint owner = MakeBuffer(AL_FORMAT_MONO16, block, 16);
    // Handing the block to the buffer makes the buffer delete free it.
    alBufferOwnData(owner);
    alDeleteBuffers(1, &owner);
    EXPECT_FALSE(alIsBuffer(owner));
}

using Listener = LayerFixture;

TEST_F(Listener, CallsStoreOrReport)
{
    alListener3f(AL_POSITION, 1, 2, 3);
    alListener3f(AL_VELOCITY, 4, 5, 6);
    EXPECT_EQ(context->listenerPosition.y, 2.0f);
    EXPECT_EQ(context->listenerVelocity.z, 6.0f);
    alListener3f(AL_ORIENTATION, 0, 0, 0);
    // Orientation needs six values, so the three-value call refuses it.
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);

    alListenerf(AL_GAIN, 0.5f);
    EXPECT_EQ(context->listenerGain, 0.5f);
    // A negative gain is refused, and AL_PITCH is not a listener parameter.
    alListenerf(AL_GAIN, -1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alListenerf(AL_PITCH, 1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);

    const float orientation[6] = {0, 0, 2, 0, 3, 0};
    alListenerfv(AL_ORIENTATION, orientation);
    EXPECT_EQ(context->listenerAt.z, 2.0f);  // stored as given, not normalised
    EXPECT_EQ(context->listenerUp.y, 3.0f);
    // Under AL_GAIN, the vector call takes only the first value: orientation + 2 points at 2.0.
    alListenerfv(AL_GAIN, orientation + 2);
    EXPECT_EQ(context->listenerGain, 2.0f);
    alListenerfv(AL_SOURCE_STATE, orientation);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
}

TEST_F(Listener, DistanceModelAcceptsOnlyKnownModels)
{
    const struct {
        ALenum model;
        ALenum error;
    } cases[] = {{AL_NONE, AL_NO_ERROR},
                 {AL_INVERSE_DISTANCE, AL_NO_ERROR},
                 {AL_EXPONENT_DISTANCE_CLAMPED, AL_NO_ERROR},
                 {0xD007, AL_INVALID_VALUE},
                 {1, AL_INVALID_VALUE}};
    for (const auto& c : cases) {
        alDistanceModel(c.model);
        EXPECT_EQ(alGetError(), c.error) << std::hex << c.model;
    }
    // The refused calls leave the last accepted model in place.
    EXPECT_EQ(context->distanceModel, AL_EXPONENT_DISTANCE_CLAMPED);
}

}  // namespace
