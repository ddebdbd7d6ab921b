// The run-start, endless and flashing labels through the real start-up at
// a fixed step (1/60 s): the start label holds the game paused on real
// time, sounds once, and ends after 1.5 s, the music only for a fresh run;
// the endless title stands still while paused; the flashing text settles
// and goes after 2.5 s.
#include <gtest/gtest.h>

#include <optional>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "tests/game/common/UndrawnFrames.h"
#include "tests/game/ui/HudTestSupport.h"

GAME_BUILTIN_VARIABLE(image_alpha)

namespace {

class RunLabelsTest : public hud_test::HudGame {
protected:
    void SetUp() override
    {
        HudGame::SetUp();
        // The labels are read from their objects, never from the screen
        // (their draw events only draw): their frames step undrawn.
        undrawn_.emplace();
    }

    std::optional<game_test::UndrawnFrames> undrawn_;
};

TEST_F(RunLabelsTest, TheStartLabelHoldsThePauseForOneAndAHalfSecondsAndSoundsOnce)
{
    NewVoices(snd::snd_14);
    CInstance* label = Create(obj::o_GameStartLabel);
    EXPECT_EQ(Text(label, gv::mStartLabelStr), "START QUORBLING!");
    int sounds = 0;
    int soundFrame = -1;
    int frames = 0;
    while (Exists(obj::o_GameStartLabel) && frames < 200) {
        Frame();
        ++frames;
        if (Exists(obj::o_GameStartLabel)) {
            EXPECT_TRUE(game::Global(gv::pause).Bool()) << "held paused in frame " << frames;
        }
        const int now = NewVoices(snd::snd_14);
        if (now > 0 && soundFrame < 0)
            soundFrame = frames;
        sounds += now;
        if (frames == 30) {
            EXPECT_EQ(Real(label, gv::h), 0) << "not bounced in before 0.6 s";
        }
    }
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(soundFrame, 37) << "the first step past 0.6 s";
    EXPECT_NEAR(frames, 90, 1) << "1.5 s of real time although the game stood still";
    EXPECT_FALSE(game::Global(gv::pause).Bool());
}

TEST_F(RunLabelsTest, TheStartLabelFlashesBetweenFullAndHalfAlpha)
{
    CInstance* label = Create(obj::o_GameStartLabel);
    double seen[6];
    for (double& alpha : seen) {
        Frames(3);  // 0.05 s: one toggle of 0.04 s each time, with the rest carried
        alpha = Real(label, bv::image_alpha);
    }
    EXPECT_EQ(seen[0], 0.5);
    EXPECT_EQ(seen[1], 1);
    EXPECT_EQ(seen[2], 0.5);
    game::Set(label, bv::image_alpha, 0.75);
    for (int frame = 0; frame < 4 && Real(label, bv::image_alpha) == 0.75; ++frame)
        Frame();
    EXPECT_EQ(Real(label, bv::image_alpha), 1) << "any other alpha toggles to full";
}

TEST_F(RunLabelsTest, AFreshRunStartsItsMusicWhenTheLabelEnds)
{
    struct Case {
        double score;
        bool music;
    };
    for (const Case& c : {Case{0, true}, Case{12, false}}) {
        while (CInstance* music = First(obj::o_MusicMan))
            Destroy(music);
        CInstance* logic = Create(obj::o_GameLogic);
        game::Set(logic, gv::playerScore, c.score);
        Create(obj::o_GameStartLabel);
        Frames(91);
        EXPECT_EQ(First(obj::o_MusicMan) != nullptr &&
                      game::Equal(game::GetOf(obj::o_MusicMan, gv::mMusicType), snd::mus_12),
                  c.music)
            << "score " << c.score;
        Destroy(logic);
    }
}

TEST_F(RunLabelsTest, TheEndlessTitleStandsStillWhilePaused)
{
    CInstance* title = Create(obj::o_EndlessModeLabel);
    EXPECT_EQ(Text(title, gv::mCaption), "ENDLESS MODE");
    Frames(6);
    const double wobble = Real(title, gv::mOffsetX);
    EXPECT_NE(wobble, 0);
    game::SetGlobal(gv::pause, 1);
    Frames(20);
    EXPECT_EQ(Real(title, gv::mOffsetX), wobble);
    game::SetGlobal(gv::pause, 0);
}

TEST_F(RunLabelsTest, TheFlashingTextSettlesUpwardAndGoesAfterTwoAndAHalfSeconds)
{
    CInstance* text = Create(obj::o_FlashingText);
    game::Set(text, gv::mCaption, "-120");
    Frame();
    const double step = game::Global(gv::dt2).Real();
    EXPECT_NEAR(step, 1.0 / 60, 1e-5);
    EXPECT_DOUBLE_EQ(Real(text, gv::mOffsetY), 5 - step * 5) << "settles by the step's share";
    int frames = 1;
    while (Exists(obj::o_FlashingText) && frames < 200) {
        Frame();
        ++frames;
    }
    EXPECT_NEAR(frames, 150, 1) << "gone in the step its age reaches 2.5 s";
}

}  // namespace
