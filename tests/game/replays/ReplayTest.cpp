// Every story level, the final boss to the credits, the endless mode and a
// run with coins, each won by a recorded session: the readable script of
// the recordings folder made into records and played back by the runner
// (`-playback`, `--fixed-step`) from a save that opens the level, until the
// goal is reached or the recording's steps run out. The outcome is read in
// the game and in the save file it wrote.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/game/replays/RecordingMaker.h"
#include "tests/game/replays/ReplayCases.h"
#include "tests/game/replays/ReplayRun.h"
#include "tools/inputscript/InputScript.h"

GAME_BUILTIN(audio_is_playing)

namespace replays {
namespace {

constexpr int kCoinSound = 3;  // the pick-up
constexpr double kBeaten = 7;  // the boss controller's state once the boss is beaten

std::string ReadScript(const std::string& name)
{
    std::ifstream file(RecordingFolder() / (name + ".txt"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// What the coin run does with coins, step by step: the run's counter going
// up with the pick-up sound playing, and the save's coins going down.
struct CoinWatch {
    int pickedUp = 0;
    int heard = 0;
    std::vector<double> paid;
    double counter = 0;
    double saved = -1;

    void Watch()
    {
        const double now = ReplayRun::Vars(gv::currCoins);
        if (ReplayRun::Room() == rm::game && now > counter) {
            pickedUp += int(now - counter);
            heard += game::Call(bi::audio_is_playing, nullptr, nullptr, {kCoinSound}).Bool() ? int(now - counter) : 0;
        }
        counter = now;
        const double coins = ReplayRun::Save(gv::coins);
        if (saved >= 0 && coins < saved)
            paid.push_back(saved - coins);
        saved = coins;
    }
};

class ReplayTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ReplayTest, RecordedPlayReachesTheGoal)
{
    const ReplayCase* c = FindCase(GetParam());
    ASSERT_NE(c, nullptr);
    const std::string script = ReadScript(c->name);
    ASSERT_FALSE(script.empty()) << "no recording " << c->name << ".txt";
    ReplayRun run;
    const std::string records = (run.Folder() / "session.rec").string();
    std::string error;
    ASSERT_TRUE(inputscript::InputScript_WriteFile(script, records, &error)) << error;
    ASSERT_TRUE(run.Start(c->save, records, {}, std::getenv("REPLAY_DRAW") != nullptr));
    CoinWatch coins;
    bool bossBeaten = false;
    while (run.Steps() < c->budget && ReplayRun::Running() && !Reached(*c)) {
        run.Frame();
        if (c->goal == Goal::kCoins)
            coins.Watch();
        if (CInstance* controller = ReplayRun::First(obj::o_BossController))
            bossBeaten = bossBeaten || game::Get(controller, gv::mState).Real() == kBeaten;
    }
    ASSERT_TRUE(Reached(*c)) << c->name << ": room " << ReplayRun::Room() << " after " << run.Steps() << " steps";
    std::printf("%s reached after %d steps\n", c->name.c_str(), run.Steps());
    const std::string saved = run.SavedFile();
    switch (c->goal) {
    case Goal::kLevelWon:
        EXPECT_TRUE(SavedFieldIs(saved, "data09", std::to_string(c->save.level + 1)))
            << "the save holds the next level open:\n" << saved;
        EXPECT_EQ(bossBeaten, c->save.level == 19) << "the level's boss beaten, where it has one";
        break;
    case Goal::kEnding:
        // The credits show only once the ending's sequence has saved.
        EXPECT_TRUE(bossBeaten) << "the final boss beaten";
        EXPECT_TRUE(SavedFieldIs(saved, "data09", std::to_string(c->save.level + 1)))
            << "the save holds the final level won:\n" << saved;
        EXPECT_TRUE(SavedFieldIs(saved, "data04", c->save.character))
            << "the save holds the character that beat the final boss:\n" << saved;
        break;
    case Goal::kEndless:
        EXPECT_EQ(ReplayRun::Vars(gv::isEndless), 1);
        EXPECT_TRUE(SavedFieldIs(saved, "data13", "1")) << "the save knows endless mode was played:\n" << saved;
        break;
    case Goal::kCoins:
        EXPECT_GT(coins.pickedUp, 0) << "coins picked up in the run";
        EXPECT_EQ(coins.heard, coins.pickedUp) << "each with its sound";
        EXPECT_EQ(coins.paid, (std::vector<double>{50, 50})) << "a continue, then the unlock";
        EXPECT_EQ(ReplayRun::Save(gv::coins), c->save.coins - 100 + coins.pickedUp);
        EXPECT_TRUE(SavedFieldIs(saved, "data00", std::to_string(int(ReplayRun::Save(gv::coins))))) << saved;
        EXPECT_TRUE(SavedFieldIs(saved, "data01", std::string("Player,") + kUnlocked)) << saved;
        break;
    }
}

std::string CaseName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

// One suite a world of the level map, so that the worlds replay side by side.
INSTANTIATE_TEST_SUITE_P(World1, ReplayTest,
                         ::testing::Values("level00", "level01", "level02", "level03", "level04", "level05", "level06",
                                           "level07"),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(World2, ReplayTest,
                         ::testing::Values("level08", "level09", "level10", "level11", "level12", "level13"), CaseName);
INSTANTIATE_TEST_SUITE_P(World3, ReplayTest, ::testing::Values("level14", "level15", "level16", "level17", "level18", "level19"),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(World4, ReplayTest, ::testing::Values("level20", "level21", "level22", "level23"),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(World5, ReplayTest, ::testing::Values("level24", "level25"), CaseName);
INSTANTIATE_TEST_SUITE_P(Final, ReplayTest, ::testing::Values("level26"), CaseName);
INSTANTIATE_TEST_SUITE_P(Endless, ReplayTest, ::testing::Values("endless"), CaseName);
INSTANTIATE_TEST_SUITE_P(Coins, ReplayTest, ::testing::Values("coins"), CaseName);

}  // namespace
}  // namespace replays
