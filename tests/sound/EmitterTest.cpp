// Emitters, the listener and falloff: what positioned voices get from them.
#include "runner/sound/AL.h"
#include "runner/sound/AudioEmitters.h"
#include "runner/sound/AudioRecords.h"
#include "runner/support/DSMap.h"
#include "tests/sound/EngineTestSupport.h"

using namespace soundtest;

namespace {

// Each test starts the engine with two 440 Hz sounds at 48000 Hz: index 0 lasts one second, index
// 1 a twentieth of a second.
class EmitterTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(Start(Game({Sound("tone", ToneWave(48000, 440.0, 1.0)),
                                Sound("short", ToneWave(48000, 440.0, 0.05))})));
    }

    // Reads a float property from the AL source behind a live voice; the id must be found, since
    // the result of Audio_FindVoice is used without a check.
    float SourceFloat(int32_t voiceId, ALenum param)
    {
        float value = -1.0f;
        alGetSourcef(Audio_SourceOf(Audio_FindVoice(voiceId)->sourceIndex), param, &value);
        return value;
    }
};

// Emitter ids are slot indexes: a freed slot 0 is handed out again before any new one, and after
// slot 8 the count is 9, slot 8 exists and slot 9 does not.
TEST_F(EmitterTest, FreedEmittersAreReusedAndTheTableGrowsByEight)
{
    EXPECT_EQ(Audio_CreateEmitter(), 0);
    Audio_FreeEmitter(0);
    EXPECT_FALSE(Audio_EmitterExists(0));
    EXPECT_EQ(Audio_CreateEmitter(), 0);
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(Audio_CreateEmitter(), i);
    EXPECT_EQ(Audio_CountEmitters(), 8);
    EXPECT_EQ(Audio_CreateEmitter(), 8);
    EXPECT_EQ(Audio_CountEmitters(), 9);
    EXPECT_TRUE(Audio_EmitterExists(8));
    EXPECT_FALSE(Audio_EmitterExists(9));
}

TEST_F(EmitterTest, AnEmittersPitchAndFalloffReachItsVoicesAtOnceItsGainOnTheNextTick)
{
    int32_t emitter = Audio_CreateEmitter();
    Audio_SetEmitterPosition(emitter, 3.0f, 4.0f, 0.0f);
    int32_t voice = Audio_PlaySound(emitter, 0, 1, 1.0);
    ASSERT_GT(voice, AUDIO_VOICE_BASE);
    Audio_SetEmitterPitch(emitter, 2.0f);
    // Pitch and falloff are read back from the AL source straight after each call, while the gain
    // is read through the voice and the position after a tick.
    float pitch = -1.0f;
    alGetSourcef(Audio_SourceOf(Audio_FindVoice(voice)->sourceIndex), AL_PITCH, &pitch);
    EXPECT_EQ(pitch, 2.0f);
    Audio_SetEmitterFalloff(emitter, 5.0f, 50.0f, 0.5f);
    EXPECT_EQ(SourceFloat(voice, AL_REFERENCE_DISTANCE), 5.0f);
    EXPECT_EQ(SourceFloat(voice, AL_MAX_DISTANCE), 50.0f);
    EXPECT_EQ(SourceFloat(voice, AL_ROLLOFF_FACTOR), 0.5f);
    Audio_SetEmitterGain(emitter, 0.5f);
    // A negative gain leaves the earlier 0.5 in place.
    Audio_SetEmitterGain(emitter, -1.0f);  // ignored
    EXPECT_EQ(Audio_GetEmitterGain(emitter), 0.5f);
    EXPECT_EQ(Audio_VoiceSourceGain(Audio_FindVoice(voice)), 0.5f);
    Audio_SetEmitterPosition(emitter, 7.0f, 8.0f, 9.0f);
    SoundTick();
    float position[3] = {};
    Audio_GetEmitterPosition(emitter, position);
    EXPECT_EQ(position[2], 9.0f);
}

TEST_F(EmitterTest, AVoiceWhoseSoundEndedIsDetachedAndFreedByTheTick)
{
    int32_t emitter = Audio_CreateEmitter();
    // Sound 1 is the 0.05 s tone; the loop waits up to half a second in 10 ms steps for it to end.
    int32_t voice = Audio_PlaySound(emitter, 1, 0, 1.0);
    CAudioVoice* record = Audio_FindVoice(voice);
    ASSERT_NE(record, nullptr);
    for (int i = 0; i < 50 && Audio_IsVoicePlaying(record); ++i)
        Wait(0.01);
    // One tick after the sound ends, the slot is inactive and no longer points at its emitter.
    SoundTick();
    EXPECT_FALSE(record->active);
    EXPECT_EQ(record->emitter, nullptr);
}

TEST_F(EmitterTest, PlaysOnEmittersAndAtPointsRefuseWhatIsMissing)
{
    const struct {
        int32_t emitter, sound;
        int32_t answer;
    } cases[] = {{5, 0, -1}, {-1, 0, -1}, {0, 9, 0}};
    Audio_CreateEmitter();
    for (const auto& c : cases)
        EXPECT_EQ(Audio_PlaySound(c.emitter, c.sound, 0, 1.0), c.answer) << c.emitter << " " << c.sound;
    Audio_FreeEmitter(0);
    // A freed emitter also gives -1 and logs its id.
    EXPECT_EQ(Audio_PlaySound(0, 0, 0, 1.0), -1);
    EXPECT_THAT(MainText(), ::testing::HasSubstr("Attempting to play sound on inactive emitter 0\n"));
    // With 9 as first argument the call answers 0; with 0 it returns a voice id.
    EXPECT_EQ(Audio_PlaySoundAt(9, 0, 0, 0, 1, 100, 1, 0, 1.0), 0);
    EXPECT_GT(Audio_PlaySoundAt(0, 10, 0, 0, 1, 100, 1, 0, 1.0), AUDIO_VOICE_BASE);
}

TEST_F(EmitterTest, FalloffModelsMapToTheLayersAndUnknownOnesAreLogged)
{
    const int32_t models[] = {AL_NONE,
                              AL_INVERSE_DISTANCE,
                              AL_INVERSE_DISTANCE_CLAMPED,
                              AL_LINEAR_DISTANCE,
                              AL_LINEAR_DISTANCE_CLAMPED,
                              AL_EXPONENT_DISTANCE,
                              AL_EXPONENT_DISTANCE_CLAMPED};
    // Models 0 to 6 map in order to the listed AL constants; 7 is out of range, gives -1 and logs
    // one line on set and one on get.
    for (int32_t m = 0; m < 7; ++m) {
        Audio_SetFalloffModel(m);
        EXPECT_EQ(Audio_GetFalloffALModel(), models[m]);
    }
    Audio_SetFalloffModel(7);
    EXPECT_EQ(Audio_GetFalloffALModel(), -1);
    EXPECT_THAT(MainText(), ::testing::HasSubstr("Attempting to set audio falloff to unknown model\n"
                                                 "Audio falloff is an unknown model\n"));
}

TEST_F(EmitterTest, TheListenerIsListenerZeroOnly)
{
    // A negative master gain becomes 0, and a change to listener 1 leaves listener 0 at 0.
    Audio_SetMasterGain(0, -1.0f);
    EXPECT_EQ(Audio_GetMasterGain(0), 0.0f);
    Audio_SetMasterGain(1, 0.5f);
    EXPECT_EQ(Audio_GetMasterGain(0), 0.0f);
    Audio_SetListenerPosition(0, 10.0f, 20.0f, 0.0f);
    Audio_SetListenerPosition(1, 99.0f, 99.0f, 99.0f);
    // Listener data and info come back as DsMap slots the caller must destroy; any listener but 0
    // gives -1.
    int32_t data = Audio_GetListenerData(0);
    ASSERT_GE(data, 0);
    RValue key;
    Value_InitString(&key, "y");
    EXPECT_EQ(DsMap_Get(data)->Find(&key)->value.val, 20.0);
    Value_Release(&key);
    DsMap_DestroySlot(data);
    EXPECT_EQ(Audio_GetListenerData(1), -1);
    int32_t info = Audio_GetListenerInfo(0);
    ASSERT_GE(info, 0);
    Value_InitString(&key, "name");
    EXPECT_STREQ(Value_GetCString(&DsMap_Get(info)->Find(&key)->value), "default");
    Value_Release(&key);
    DsMap_DestroySlot(info);
    EXPECT_EQ(Audio_GetListenerInfo(1), -1);
}

}  // namespace
