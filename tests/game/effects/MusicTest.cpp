// The music manager and the sound settings through the built game: a track
// asked for again keeps playing, each stopping state fades at its own rate
// on game time, the volume table follows the save data, and the tracks
// change with the rooms as a player walks through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "game/effects/MusicManager.h"
#include "game/effects/SoundVolume.h"
#include "tests/game/effects/EffectsGame.h"

GAME_BUILTIN(audio_is_playing)
GAME_BUILTIN(audio_sound_gain)
GAME_BUILTIN(audio_sound_get_gain)
GAME_BUILTIN(audio_sound_get_pitch)
GAME_BUILTIN(instance_destroy)

namespace music_test {
namespace {

using effects_test::EffectsGame;

class MusicTest : public EffectsGame {
protected:
    void SetUp() override
    {
        EffectsGame::SetUp();
        StartFixed();
        Enter(rm::temp);
        save_ = First(obj::o_SaveData);
        ASSERT_NE(save_, nullptr);
        for (const CodeVariableRef* on : {&gv::playSound, &gv::playMusic})
            game::Set(save_, *on, 1);
        for (const CodeVariableRef* step : {&gv::soundVolume, &gv::musicVolume})
            game::Set(save_, *step, 3);
    }

    static game::Value Play(std::initializer_list<game::Value> args)
    {
        return game::Run(kwl_Script_play_music, nullptr, nullptr, args);
    }
    static CInstance* Manager() { return First(obj::o_MusicMan); }
    static double Voice() { return Real(Manager(), gv::mMusicID); }
    static bool Playing(double voice) { return game::Call(bi::audio_is_playing, nullptr, nullptr, {voice}).Bool(); }
    static double Gain(int sound) { return game::Call(bi::audio_sound_get_gain, nullptr, nullptr, {sound}).Real(); }

    CInstance* save_ = nullptr;
};

TEST_F(MusicTest, TheTrackPlayingIsNeverRestartedAndANewOneStartsOverAtItsStartVolume)
{
    Play({snd::mus_28});
    ASSERT_EQ(Count(obj::o_MusicMan), 1);
    const double first = Voice();
    EXPECT_TRUE(Playing(first));
    EXPECT_EQ(Real(Manager(), gv::mMusicType), snd::mus_28);

    // Stopping and asking again brings the same voice back, fading in.
    game::Run(kwl_Script_stop_music, nullptr, nullptr);
    Frames(30);
    const double stopped = Real(Manager(), gv::mVolume);
    EXPECT_LT(stopped, 1);
    Play({snd::mus_28});
    EXPECT_EQ(Count(obj::o_MusicMan), 1);
    EXPECT_EQ(Voice(), first);
    EXPECT_EQ(Real(Manager(), gv::mState), 1);
    Frame();
    EXPECT_NEAR(Real(Manager(), gv::mVolume), std::min(1.0, stopped + 3 * Step()), 1e-9);

    Play({snd::mus_12, 1});
    EXPECT_FALSE(Playing(first));
    EXPECT_TRUE(Playing(Voice()));
    EXPECT_NE(Voice(), first);
    EXPECT_DOUBLE_EQ(Real(Manager(), gv::mVolume), 0.999);
    EXPECT_FLOAT_EQ(Gain(snd::mus_12), float(0.999 * Real(Manager(), gv::mVolumeMod)));
    Frame();
    EXPECT_EQ(Real(Manager(), gv::mVolume), 1);
    EXPECT_FLOAT_EQ(Gain(snd::mus_12), float(Real(Manager(), gv::mVolumeMod)));
}

TEST_F(MusicTest, EachStopFadesAtItsRateAndOnlyAStopIsLeftOutOfThePreviousState)
{
    struct Case {
        const char* name;
        std::function<void()> start;
        double fall;       // volume per second; 0 for at once
        double slide;      // pitch per second
        double previous;   // mPrevState afterwards
    };
    const Case cases[] = {
        {"stop", [] { game::Run(kwl_Script_stop_music, nullptr, nullptr); }, 0.5, 0.35, 1},
        {"stop, pitch kept", [] { game::Run(kwl_Script_stop_music, nullptr, nullptr, {false}); }, 0.5, 0, 1},
        {"fade out", [] { game::Run(kwl_Script_fade_out_music, nullptr, nullptr); }, 0.25, 0.35, 3},
        {"at once", [] { game::Run(kwl_Script_stop_music_immediate, nullptr, nullptr); }, 0, 0, 4},
    };
    constexpr int kSteps = 60;
    for (const Case& c : cases) {
        Play({snd::mus_28});
        game::Set(Manager(), gv::mVolume, 1);
        game::Set(Manager(), gv::mPitch, 1);
        game::Set(Manager(), gv::mChangePitch, 1);
        Frame();
        c.start();
        Frames(kSteps);
        const double seconds = kSteps * Step();
        const double volume = c.fall > 0 ? 1 - c.fall * seconds : 0;
        EXPECT_NEAR(Real(Manager(), gv::mVolume), volume, 1e-9) << c.name;
        EXPECT_NEAR(Real(Manager(), gv::mPitch), 1 - c.slide * seconds, 1e-9) << c.name;
        EXPECT_FLOAT_EQ(Gain(snd::mus_28), float(volume * Real(Manager(), gv::mVolumeMod))) << c.name;
        EXPECT_NEAR(game::Call(bi::audio_sound_get_pitch, nullptr, nullptr, {snd::mus_28}).Real(),
                    1 - c.slide * seconds, 1e-6)
            << c.name;
        EXPECT_EQ(Real(Manager(), gv::mPrevState), c.previous) << c.name;
        EXPECT_TRUE(Playing(Voice())) << c.name << ": a silent track keeps playing";
    }
    // A full stop from full volume: silent after two seconds of game time,
    // the pitch down to 0.3.
    Play({snd::mus_28});
    game::Set(Manager(), gv::mVolume, 1);
    game::Set(Manager(), gv::mPitch, 1);
    game::Run(kwl_Script_stop_music, nullptr, nullptr);
    Frames(120);
    EXPECT_NEAR(Real(Manager(), gv::mVolume), std::max(0.0, 1 - 0.5 * 120 * Step()), 1e-9);
    EXPECT_LT(Real(Manager(), gv::mVolume), 0.01);
    EXPECT_NEAR(Real(Manager(), gv::mPitch), 1 - 0.35 * 120 * Step(), 1e-9);
    EXPECT_NEAR(Real(Manager(), gv::mPitch), 0.3, 0.01);
}

TEST_F(MusicTest, EveryRoomStartBringsBackThePitchSlide)
{
    Play({snd::mus_28});
    game::Run(kwl_Script_stop_music, nullptr, nullptr, {false});
    game::Set(Manager(), gv::mPitchDirection, 1);
    EXPECT_EQ(Real(Manager(), gv::mChangePitch), 0);
    GoTo(rm::halloffame);
    ASSERT_NE(Manager(), nullptr) << "the manager lives across rooms";
    EXPECT_EQ(Real(Manager(), gv::mChangePitch), 1);
    EXPECT_EQ(Real(Manager(), gv::mPitchDirection), -1);
}

TEST_F(MusicTest, VolumeStepsScaleEverySoundEffectByItsLoudnessAndTheMusicThroughTheManager)
{
    struct Sample {
        int sound;
        double loudness;
    };
    const Sample samples[] = {{snd::snd_00, 1},  {snd::snd_03, 0.95}, {snd::mus_18, 0.9}, {snd::snd_17, 0.85},
                              {snd::snd_11, 0.63}, {snd::snd_05, 0.37}, {snd::snd_09, 0.15}, {snd::snd_10, 0.1}};
    struct Step {
        double saved, gain;
    };
    // A step outside 0..3, as a damaged save may hold, is held to the range.
    for (const Step step : {Step{0, 0.25}, Step{1, 0.5}, Step{2, 0.75}, Step{3, 1}, Step{50, 1}, Step{-2, 0.25}}) {
        game::Set(save_, gv::soundVolume, step.saved);
        game::Run(kwl_Script_adjust_volume, nullptr, nullptr);
        for (const Sample& sample : samples)
            EXPECT_FLOAT_EQ(Gain(sample.sound), float(step.gain * sample.loudness)) << sample.sound << " at " << step.saved;
    }
    // The music tracks are no sound effects; with sound off nothing changes.
    game::Call(bi::audio_sound_gain, nullptr, nullptr, {snd::mus_28, 0.3, 0});
    const double quiet = Gain(snd::snd_10);
    game::Set(save_, gv::soundVolume, 1);
    game::Set(save_, gv::playSound, 0);
    game::Run(kwl_Script_adjust_volume, nullptr, nullptr);
    EXPECT_EQ(Gain(snd::snd_10), quiet);
    EXPECT_FLOAT_EQ(Gain(snd::mus_28), 0.3f);

    Play({snd::mus_28});
    game::Set(save_, gv::musicVolume, 1);
    game::Run(kwl_Script_adjust_volume, nullptr, nullptr);
    EXPECT_EQ(Real(Manager(), gv::mVolumeMod), 0.5);
    EXPECT_FLOAT_EQ(Gain(snd::mus_28), 0.5f);
    game::Set(save_, gv::playMusic, 0);
    game::Run(kwl_Script_adjust_volume, nullptr, nullptr);
    EXPECT_EQ(Real(Manager(), gv::mVolumeMod), 0);
    EXPECT_FLOAT_EQ(Gain(snd::mus_28), 0);
    EXPECT_TRUE(Playing(Voice())) << "switched off, the music plays on silently";
    game::Set(save_, gv::playMusic, 1);
    game::Run(kwl_Script_adjust_volume, nullptr, nullptr);
    EXPECT_FLOAT_EQ(Gain(snd::mus_28), 0.5f) << "back at once, no fade";
}

TEST_F(MusicTest, SoundEffectsPlayOnlyWithSoundOnAndAnswerNoneOtherwise)
{
    const double voice = game::CallScript(scr::play_audio, nullptr, nullptr, {snd::snd_20, 10, false, 1.5}).Real();
    ASSERT_GE(voice, 0);
    EXPECT_TRUE(Playing(voice));
    EXPECT_FLOAT_EQ(float(game::Call(bi::audio_sound_get_pitch, nullptr, nullptr, {voice}).Real()), 1.5f);
    game::Set(save_, gv::playSound, 0);
    EXPECT_EQ(game::CallScript(scr::play_audio, nullptr, nullptr, {snd::snd_21, 10, false, 1}).Real(), -4);
    EXPECT_FALSE(Playing(snd::snd_21));
}

// The level map and the title play track 28, a boss fight 23; the title
// starts its track anew, the map keeps it, and a continue after a death
// at the boss brings the fight's track back where it was.
TEST_F(MusicTest, TracksFollowTheRoomsAndAContinueAtABossResumesItsTrack)
{
    GoTo(rm::levelselect);
    ASSERT_NE(Manager(), nullptr);
    EXPECT_EQ(Real(Manager(), gv::mMusicType), snd::mus_28);
    const double map = Voice();
    EXPECT_TRUE(Playing(map));
    GoTo(rm::endless);
    EXPECT_EQ(Voice(), map) << "the map's screens share one track";

    Enter(rm::title);
    // The title's own start (its track once its letters have landed) is
    // played below by hand, at a known moment.
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_Title, false});
    EXPECT_FALSE(Playing(map));
    Play({snd::mus_28});  // as the title starts its music: anew
    const double title = Voice();
    EXPECT_TRUE(Playing(title));
    EXPECT_NE(title, map);

    Play({snd::mus_23});  // the fight begins
    EXPECT_FALSE(Playing(title));
    const double fight = Voice();
    Frames(10);  // the fight goes on
    game::Run(kwl_Script_stop_music, nullptr, nullptr);  // the player dies
    Frames(20);
    EXPECT_EQ(Real(Manager(), gv::mPrevState), 1);
    const double faded = Real(Manager(), gv::mVolume);
    Play({Real(Manager(), gv::mMusicType)});  // the continue
    Frame();
    EXPECT_EQ(Voice(), fight);
    EXPECT_TRUE(Playing(fight));
    EXPECT_GT(Real(Manager(), gv::mVolume), faded);
}

}  // namespace
}  // namespace music_test
