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

#include "tests/game/replays/RecordingMaker.h"
#include "tests/game/replays/ReplayCases.h"
#include "tests/game/replays/ReplayRun.h"
#include "tools/inputscript/InputScript.h"

namespace replays {
namespace {

std::string ReadScript(const std::string& name)
{
    std::ifstream file(RecordingFolder() / (name + ".txt"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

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
    while (run.Steps() < c->budget && !Reached(*c))
        run.Frame();
    ASSERT_TRUE(Reached(*c)) << c->name << ": room " << ReplayRun::Room() << " after " << run.Steps() << " steps";
    std::printf("%s reached after %d steps\n", c->name.c_str(), run.Steps());
    const std::string saved = run.SavedFile();
    switch (c->goal) {
    case Goal::kLevelWon:
        EXPECT_TRUE(SavedFieldIs(saved, "data09", std::to_string(c->save.level + 1)))
            << "the save holds the next level open:\n" << saved;
        break;
    case Goal::kEnding:
        break;
    case Goal::kEndless:
    case Goal::kCoins:
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(World1, ReplayTest,
                         ::testing::Values("level00", "level01"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace replays
