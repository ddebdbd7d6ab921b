// The legacy sound path: games that do not select the audio engine play
// their sounds as samples with four sources each and fade by whole frames.
#include "runner/room/Room.h"
#include "runner/sound/AL.h"
#include "tests/sound/EngineTestSupport.h"

using namespace soundtest;

namespace {

// Each test starts a game that does not select the engine (last argument false), with one sound of
// kind 0: a one-second tone.
class LegacyTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(Start(Game({Sound("tone", ToneWave(48000, 440.0, 1.0), 0)}, {}, false)));
    }

    // Reads the AL state of the source-th source of sound id's slot.
    ALint State(int32_t id, int32_t source)
    {
        ALint state = 0;
        alGetSourcei(Sound_SlotSource(id, source), AL_SOURCE_STATE, &state);
        return state;
    }
};

TEST_F(LegacyTest, FivePlaysOfOneSampleUseItsFourSourcesInTurn)
{
    CSound* sound = Sound_Get(0);
    ASSERT_NE(sound, nullptr);
    int32_t id = sound->GetSoundId();
    for (int play = 0; play < 4; ++play) {
        // Each play takes the next of the four sources, while the ones after it stay initial.
        Sound_Play(sound->fileName.c_str(), id, false);
        EXPECT_EQ(State(id, play), AL_PLAYING) << "play " << play;
        if (play < 3) {
            EXPECT_EQ(State(id, play + 1), AL_INITIAL) << "play " << play;
        }
    }
    EXPECT_TRUE(Sound_IsPlaying(sound->fileName.c_str(), id));
    // Stop halts all four sources of the sample at once.
    Sound_Stop(sound->fileName.c_str(), id);
    EXPECT_FALSE(Sound_IsPlaying(sound->fileName.c_str(), id));
    // After four plays, the next play wraps to source 0, and the stopped sources stay stopped.
    Sound_Play(sound->fileName.c_str(), id, false);  // the fifth restarts the first
    EXPECT_EQ(State(id, 0), AL_PLAYING);
    EXPECT_EQ(State(id, 1), AL_STOPPED);
}

TEST_F(LegacyTest, FadesCountWholeFramesOfTheRoomAndThirtyWithoutOne)
{
    CSound* sound = Sound_Get(0);
    int32_t id = sound->GetSoundId();
    Sound_Play(sound->fileName.c_str(), id, true);
    SourceEntry* source = ALCcontext_FindSource(ALCcontext_GetCurrent(), Sound_SlotSource(id, 0));
    ASSERT_NE(source, nullptr);
    CRoom room;
    const struct {
        bool hasRoom;
        int32_t speed;
        int ticks;  // to fade out over 1000 ms
    } cases[] = {{true, 60, 62}, {true, 30, 30}, {false, 0, 30}, {true, 0, 30}};
    for (const auto& c : cases) {
        room.speed = c.speed;
        Room_SetCurrent(c.hasRoom ? &room : nullptr);
        // Full volume with no fade, then one tick, so that each case starts from a gain of exactly
        // 1.
        Sound_SetVolume(id, 1.0, 0);
        SoundTick();
        ASSERT_EQ(source->gain, 1.0f);
        Sound_SetVolume(id, 0.0, 1000);
        int ticks = 0;
        // The 200-tick cap stops the loop if the gain never drops.
        while (source->gain > 0.001f && ticks < 200) {
            SoundTick();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks) << "room " << c.hasRoom << " speed " << c.speed;
    }
    // The room is a local, so it is cleared as current before it goes out of scope.
    Room_SetCurrent(nullptr);
}

TEST_F(LegacyTest, AFailedAddKeepsItsSlotButIsNoSound)
{
    int32_t count = Sound_GetCount();
    // A failed add returns -1 but still takes a slot, so the count grows and the slot holds no
    // sound.
    EXPECT_EQ(Sound_Add(Path("missing.wav").c_str(), 0, true), -1);
    EXPECT_EQ(Sound_GetCount(), count + 1);
    EXPECT_FALSE(Sound_Exists(count));
    WriteFile("added.wav", ToneWave(22050, 440.0, 0.1));
    int32_t added = Sound_Add(Path("added.wav").c_str(), 0, true);
    // The next add takes the following slot, keeps only the file's name, and is found by its full
    // path.
    EXPECT_EQ(added, count + 1);
    EXPECT_TRUE(Sound_Exists(added));
    EXPECT_EQ(Sound_Get(added)->fileName, "added.wav");
    EXPECT_EQ(Sound_Find(Path("added.wav").c_str()), added);
}

TEST_F(LegacyTest, ADiscardedSoundFreesItsSlotAndSources)
{
    CSound* sound = Sound_Get(0);
    int32_t id = sound->GetSoundId();
    ALuint source = Sound_SlotSource(id, 0);
    ASSERT_NE(source, 0u);
    // Discarding releases the slot's sources. The old source name is then unknown to AL.
    sound->Discard();
    EXPECT_EQ(Sound_SlotSource(id, 0), 0u);
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
    // Loading again takes the freed slot.
    EXPECT_EQ(sound->GetSoundId(), id);
}

}  // namespace
