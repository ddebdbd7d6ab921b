// The score and achievement glue on the built game: the overall score of a
// run, both availability tests off, the achievement hook inert, and the
// high-score manager's maps and its report of the score post it waits for.
#include <gtest/gtest.h>

#include "game/scores/Achievements.h"
#include "tests/game/scores/ScoresGame.h"

// Makes the runner's builtins reachable as bi::ds_exists and bi::instance_destroy for the map test
// at the end.
GAME_BUILTIN(ds_exists)
GAME_BUILTIN(instance_destroy)

namespace scores_test {
namespace {

// The type argument that ds_exists is asked about, so both checks below look for maps.
constexpr double kDsMap = 1;
// The event number the leaderboard results are posted as.
constexpr int kSteamEvent = 69;

using AchievementsTest = ScoresGame;

// Each case is traced as the rounded score plus 100 per shell: 1234.4 rounds to 1234, plus 2 ×
// 100, gives 1434; 99.6 rounds to 100 with no shells.
TEST_F(AchievementsTest, OverallScoreIsTheRoundedScorePlusAHundredPerBossShell)
{
    EXPECT_EQ(game_test::Answer(kwl_Script_get_overall_score), 0) << "no run controller";
    const struct {
        double score, shells, overall;
    } cases[] = {{1234.4, 2, 1434}, {0, 3, 300}, {99.6, 0, 100}};
    // One run controller serves all cases: each case overwrites both variables on it before asking
    // again.
    CInstance* logic = Create(obj::o_GameLogic);
    for (const auto& c : cases) {
        game::Set(logic, gv::playerScore, c.score);
        game::Set(logic, gv::destroyedBossShells, c.shells);
        EXPECT_EQ(game_test::Answer(kwl_Script_get_overall_score), c.overall) << c.score << " + " << c.shells;
    }
}

TEST_F(AchievementsTest, LeaderboardsAndAchievementsAreOffAndTheHookChangesNothing)
{
    EXPECT_EQ(game_test::Answer(kwl_Script_is_highscore_available), 0);
    EXPECT_EQ(game_test::Answer(kwl_Script_is_achievement_available), 0);
    CInstance* manager = First(obj::o_HighscoreManager);
    ASSERT_NE(manager, nullptr) << "the first room makes the manager and it stays";
    // Ten calls, so an effect that only shows after a streak of calls would also show in the
    // count.
    for (int i = 0; i < 10; ++i)
        game::Run(kwl_Script_update_achievements, manager, manager, {0});
    EXPECT_EQ(Real(manager, gv::mConsecutiveEnemyCount), 0);
}

TEST_F(AchievementsTest, OnlyAnUploadResultForTheAwaitedPostIsReported)
{
    // Only post -4 is reported: a foreign post id or a download gives no line, a failed upload
    // gives the report alone, and a successful one adds the show line.
    const struct {
        const char* type;
        double post, success;
        size_t lines;
    } cases[] = {
        {"leaderboard_upload", 7, 1, 0},
        {"leaderboard_download", -4, 1, 0},
        {"leaderboard_upload", -4, 0, 1},
        {"leaderboard_upload", -4, 1, 2},
    };
    for (const auto& c : cases) {
        // Cleared per case, so each case counts only the lines its own event printed.
        debug_.lines.clear();
        PostEvent(kSteamEvent, {{"event_type", c.type}, {"lb_name", "endless"}},
                  {{"post_id", c.post}, {"success", c.success}, {"score", 250}});
        std::vector<std::string> reports;
        for (const std::string& line : debug_.lines)
            if (line.find("leaderboard") != std::string::npos)
                reports.push_back(line);
        ASSERT_EQ(reports.size(), c.lines) << c.type << " " << c.post << " " << c.success;
        if (c.lines > 0) {
            // Failed and successful uploads print the same report line; only the second line tells
            // them apart.
            EXPECT_EQ(reports[0], "leaderboard post id:-4 to lb:endless with score:250 updated=undefined\n");
        }
        if (c.lines > 1) {
            EXPECT_EQ(reports[1], ">>>Show leaderboard\n");
        }
    }
}

TEST_F(AchievementsTest, TheManagersMapsGoWithIt)
{
    // A fresh manager, so the map ids read here belong to this instance alone.
    CInstance* manager = Create(obj::o_HighscoreManager);
    const double achievements = Real(manager, gv::mAchievementIDs);
    const double stats = Real(manager, gv::mStatIDs);
    ASSERT_TRUE(game::Call(bi::ds_exists, manager, manager, {achievements, kDsMap}).Bool());
    game::Call(bi::instance_destroy, manager, manager);
    // One frame passes after the destroy, so the maps are checked once the instance is gone.
    Frame();
    // Self and other are null because the manager no longer exists.
    EXPECT_FALSE(game::Call(bi::ds_exists, nullptr, nullptr, {achievements, kDsMap}).Bool());
    EXPECT_FALSE(game::Call(bi::ds_exists, nullptr, nullptr, {stats, kDsMap}).Bool());
}

}  // namespace
}  // namespace scores_test
