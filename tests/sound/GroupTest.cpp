// Audio groups: the sounds of group 1 live in audiogroup1.dat beside the
// game and load on the loader thread.
#include "runner/sound/AudioGroups.h"
#include "tests/sound/EngineTestSupport.h"

using namespace soundtest;

namespace {

// Each test starts the same three-group game from a fresh folder and uses TickUntilLoaded to wait
// on the loader thread, so a slow load fails the test instead of hanging it.
class GroupTest : public EngineTest {
protected:
    datafile::DataFileDesc TwoGroups()
    {
        // Sounds get ids in list order: click 0 in group 0, music 1 and drums 2 in group 1. Group
        // 2, "empty", has no sound. Start writes audiogroup1.dat and audiogroup2.dat, one for each
        // group after the default one.
        return Game({Sound("click", ToneWave(48000, 440.0, 0.2)),
                     Sound("music", ToneWave(48000, 220.0, 1.0), 101, 1),
                     Sound("drums", ToneWave(48000, 110.0, 1.0), 101, 1)},
                    {"audiogroup_default", "music", "empty"});
    }

    // Ticks until the group has loaded (at most a second).
    bool TickUntilLoaded(int32_t group)
    {
        // 100 rounds with a 10 ms wait bound the load to about one second. The loop ends as soon
        // as the group reports loaded.
        for (int i = 0; i < 100 && !AudioGroup_IsLoaded(group); ++i) {
            int32_t progress = AudioGroup_GetProgress(group);
            // Progress must stay a percentage on every round, not just at the end.
            EXPECT_TRUE(progress >= 0 && progress <= 100) << progress;
            SoundTick();
            Wait(0.01);
        }
        // Read again after the loop so that a load finishing during the last wait still counts.
        return AudioGroup_IsLoaded(group);
    }
};

TEST_F(GroupTest, AGroupLoadsOnItsThreadAndItsSoundsThenPlay)
{
    ASSERT_TRUE(Start(TwoGroups()));
    // Playing a sound of a group that is not loaded gives -1 and logs the sound's name with its
    // group.
    EXPECT_EQ(Audio_PlaySoundSimple(1, 1.0, 0), -1);
    EXPECT_THAT(MainText(), ::testing::HasSubstr("music: Audio Group 1 is not loaded\n"));
    EXPECT_EQ(AudioGroup_GetProgress(0), 100);
    EXPECT_EQ(AudioGroup_GetProgress(1), 0);
    // Group 0 is loaded from the start, so a new load is refused. Group 2 is refused because it
    // has no sounds. A second start of group 1 while it loads is refused as well.
    EXPECT_FALSE(AudioGroup_StartLoad(0));
    EXPECT_FALSE(AudioGroup_StartLoad(2));  // no sounds
    ASSERT_TRUE(AudioGroup_StartLoad(1));
    EXPECT_FALSE(AudioGroup_StartLoad(1));
    // Nothing is posted while the group loads; once, when it has.
    for (int i = 0; i < 100 && !AudioGroup_IsLoaded(1); ++i) {
        // Each round must post no events, so the load event cannot come early.
        EXPECT_THAT(TakePostedEvents(), ::testing::IsEmpty());
        SoundTick();
        Wait(0.01);
    }
    ASSERT_TRUE(AudioGroup_IsLoaded(1));
    // Exactly one event, formatted as kind, then type and group fields, the same way
    // TakePostedEvents builds it.
    EXPECT_THAT(TakePostedEvents(), ::testing::ElementsAre("72:type=audiogroup_load,group_id=1,"));
    SoundTick();
    // One more tick posts nothing, so the load event is not sent again.
    EXPECT_THAT(TakePostedEvents(), ::testing::IsEmpty());
    EXPECT_EQ(AudioGroup_GetProgress(1), 100);
    EXPECT_FALSE(AudioGroup_StartLoad(1));
    EXPECT_THAT(MainText(), ::testing::HasSubstr("Audio group 1 -> Loading...\nAudio group 1 -> Loaded\n"));
    EXPECT_GT(Audio_PlaySoundSimple(1, 1.0, 0), AUDIO_VOICE_BASE);
    // Drums is id 2, and its 1.0 s length matches the tone written into the group file.
    EXPECT_FLOAT_EQ(Audio_GetLength(2), 1.0f);
    EXPECT_STREQ(AudioGroup_GetName(1), "music");
    // An unknown group id gives a placeholder name instead of failing.
    EXPECT_STREQ(AudioGroup_GetName(7), "<undefined>");
}

TEST_F(GroupTest, UnloadWaitsUntilNoVoiceOfTheGroupPlays)
{
    ASSERT_TRUE(Start(TwoGroups()));
    ASSERT_TRUE(AudioGroup_StartLoad(1));
    ASSERT_TRUE(TickUntilLoaded(1));
    int32_t voice = Audio_PlaySoundSimple(1, 1.0, 1);
    ASSERT_TRUE(AudioGroup_Unload(1));
    // Right after the unload the voice no longer counts as playing, but the group is not released
    // yet.
    EXPECT_FALSE(Audio_IsPlaying(voice));  // soft-stopped
    SoundTick();
    // One tick is not enough to finish the unload. The log line appears only after two more ticks,
    // following "Unloading...".
    EXPECT_THAT(MainText(), ::testing::Not(::testing::HasSubstr("Audio group 1 -> Unloaded")));
    SoundTick();
    SoundTick();
    EXPECT_THAT(MainText(), ::testing::HasSubstr("Audio group 1 -> Unloading...\nAudio group 1 -> Unloaded\n"));
    EXPECT_FALSE(AudioGroup_IsLoaded(1));
    // Sounds of an unloaded group are refused again, just as before the first load.
    EXPECT_EQ(Audio_PlaySoundSimple(1, 1.0, 0), -1);
    // It loads again from its file.
    ASSERT_TRUE(AudioGroup_StartLoad(1));
    EXPECT_TRUE(TickUntilLoaded(1));
}

TEST_F(GroupTest, AMissingOrDamagedGroupFileIsRefused)
{
    ASSERT_TRUE(Start(TwoGroups()));
    const struct {
        bool present;
        std::string content;
        const char* message;
    } cases[] = {
        {false, "", "Failed to load audiogroup1.dat\n"},
        {true, std::string("FORM\4\0\0\0JUNK\0\0\0\0\0\0\0\0", 20), "Format error loading audiogroup1.dat\n"},
        {true, std::string("FORM\x10\0\0\0AUDO\xff\xff\0\0\0\0\0\0", 20), "Format error loading audiogroup1.dat\n"},
    };
    for (const auto& c : cases) {
        // Remove the file first so that a case never sees the file left by the one before.
        std::filesystem::remove(Path("audiogroup1.dat"));
        if (c.present)
            WriteFile("audiogroup1.dat", std::vector<uint8_t>(c.content.begin(), c.content.end()));
        // Missing and damaged files are refused when the load starts, not later on the loader
        // thread, and progress stays at 0.
        EXPECT_FALSE(AudioGroup_StartLoad(1));
        EXPECT_THAT(MainText(), ::testing::HasSubstr(c.message));
        EXPECT_EQ(AudioGroup_GetProgress(1), 0);
    }
}

TEST_F(GroupTest, EntriesOfTheGroupFileOutsideItGiveNoData)
{
    datafile::DataFileDesc desc = TwoGroups();
    ASSERT_TRUE(Start(desc));
    std::vector<uint8_t> file = datafile::DataFile_BuildAudioGroup(desc, 1);
    // Pointing the entry at the file's size puts its start exactly at the end. The load still
    // succeeds: sound 1 plays, and sound 2 is logged as having no data.
    loader_test::PutU32(file, 24, uint32_t(file.size()));  // the second entry's offset
    WriteFile("audiogroup1.dat", file);
    ASSERT_TRUE(AudioGroup_StartLoad(1));
    ASSERT_TRUE(TickUntilLoaded(1));
    EXPECT_GT(Audio_PlaySoundSimple(1, 1.0, 0), AUDIO_VOICE_BASE);
    EXPECT_EQ(Audio_PlaySoundSimple(2, 1.0, 0), -1);
    EXPECT_THAT(MainText(), ::testing::HasSubstr("no data"));
}

}  // namespace
