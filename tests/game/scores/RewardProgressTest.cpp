// The reward counter on the built game: the requirement ladder, the size of
// the present, the counter kept in the save across a restart, and what a
// damaged, missing or impossible stored counter loads as.
#include <gtest/gtest.h>

#include <string>

#include "game/foundation/RewardProgress.h"
#include "runner/core/MainState.h"
#include "tests/game/scores/ScoresGame.h"

namespace scores_test {
namespace {

using RewardProgressTest = ScoresGame;

TEST_F(RewardProgressTest, EachVisitCountsOneAndTheRequirementClimbs)
{
    // Traced, a visit below the requirement counts one (2/5 to 3/5). The visit that would reach
    // the requirement resets the progress to 0 and climbs the ladder: 1 becomes 5, and after that
    // each step adds five (4/5 to 0/10, 19/20 to 0/25).
    const struct {
        double progress, requirement, progressAfter, requirementAfter;
    } cases[] = {
        {0, 1, 0, 5}, {2, 5, 3, 5}, {4, 5, 0, 10}, {9, 10, 0, 15}, {19, 20, 0, 25}, {0, 15, 1, 15},
    };
    for (const auto& c : cases) {
        // Both values are set before each case, so no case depends on the one before it.
        SetReward(c.progress, c.requirement);
        game::Run(kwl_Script_increment_reward, nullptr, nullptr);
        EXPECT_EQ(Progress(), c.progressAfter) << c.progress << "/" << c.requirement;
        EXPECT_EQ(Requirement(), c.requirementAfter) << c.progress << "/" << c.requirement;
        EXPECT_EQ(game_test::Answer(kwl_Script_get_reward_requirement), c.requirementAfter);
    }
}

TEST_F(RewardProgressTest, ThePresentHoldsAHundredCoinsOnceTheRequirementPassesFifteen)
{
    GoTo(rm::title);
    const struct {
        double requirement, coins;
    } cases[] = {{1, 50}, {15, 50}, {16, 100}, {25, 100}};
    for (const auto& c : cases) {
        SetReward(0, c.requirement);
        CInstance* bar = Create(obj::o_RewardsBar);
        EXPECT_EQ(Real(bar, gv::mRewardAmt), c.coins) << c.requirement;
        EXPECT_EQ(Real(bar, gv::mTotal), c.requirement);
    }
}

TEST_F(RewardProgressTest, TheCounterIsSavedAndReadBackAfterARestart)
{
    SetReward(3, 10);
    game::CallScript(scr::save_data, nullptr, nullptr);
    // The restart drops the in-memory values, so 3/10 can only come back from the written save.
    Restart();
    EXPECT_EQ(Progress(), 3);
    EXPECT_EQ(Requirement(), 10);
}

TEST_F(RewardProgressTest, AMissingOrDamagedCounterLoadsAsTheDefaultsAndIsLogged)
{
    const struct {
        std::vector<std::pair<std::string, std::string>> keys;
        const char* logged;
    } cases[] = {
        {{{"data00", "12"}}, nullptr},
        {{{"data07", "lots"}, {"data08", ""}}, "not a number"},
    };
    for (const auto& c : cases) {
        RestartWithSave(c.keys);
        EXPECT_EQ(Progress(), 0);
        EXPECT_EQ(Requirement(), 1);
        EXPECT_EQ(Run_Running, 1) << "the game goes on";
        bool logged = false;
        for (const std::string& line : main_.lines)
            logged = logged || (c.logged != nullptr && line.find(c.logged) != std::string::npos);
        EXPECT_EQ(logged, c.logged != nullptr);
        // Cleared so the next case's log check sees only its own start-up.
        main_.lines.clear();
    }
}

// The holder made afresh reads the save as the start-up's does (the test
// above goes through the start-up itself), without a restart per case.
TEST_F(RewardProgressTest, ImpossibleStoredCountersAreHeldToWhatTheRulesGive)
{
    const struct {
        const char *progress, *requirement;
        double progressLoaded, requirementLoaded;
    } cases[] = {
        {"-3", "5", 0, 5},      {"7", "5", 4, 5},      {"2", "1e300", 2, reward_progress::kMaxRequirement},
        {"0", "-2", 0, 1},      {"2.5", "5.5", 2, 5},  {"3", "10", 3, 10},
    };
    for (const auto& c : cases) {
        main_.lines.clear();
        CInstance* save = ReloadWithSave({{"data07", c.progress}, {"data08", c.requirement}});
        EXPECT_EQ(Real(save, gv::rewardProgress), c.progressLoaded) << c.progress << "/" << c.requirement;
        EXPECT_EQ(Real(save, gv::rewardTarget), c.requirementLoaded) << c.progress << "/" << c.requirement;
        bool logged = false;
        for (const std::string& line : main_.lines)
            logged = logged || line.find("reward progress") != std::string::npos;
        // A log is expected exactly when a loaded value differs from the stored text, so the
        // untouched 3/10 case must log nothing.
        EXPECT_EQ(logged, c.progressLoaded != std::stod(c.progress) || c.requirementLoaded != std::stod(c.requirement))
            << c.progress << "/" << c.requirement;
    }
}

}  // namespace
}  // namespace scores_test
