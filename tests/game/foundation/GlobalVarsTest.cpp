// The run values of `o_GlobalVars` and the frame-rate list of `o_Debug` in a
// running game.
#include <gtest/gtest.h>

#include "tests/game/foundation/FoundationGame.h"

namespace foundation_test {
namespace {

// The fixture adds nothing to FoundationGame; it only gives these tests their suite name.
class GlobalVarsTest : public FoundationGame {};

TEST_F(GlobalVarsTest, StartValuesAreThoseOfAFreshProgram)
{
    ASSERT_TRUE(Start(InRoom({kGlobalVars})));
    CInstance* globals = First(kGlobalVars);
    ASSERT_NE(globals, nullptr);
    // Each name is read as a real from the one o_GlobalVars instance and must match exactly. The
    // name goes into the failure message, so a wrong start value shows which variable it was.
    const std::pair<const char*, double> numbers[] = {
        {"firstPlay", 1},          {"currCoins", 0},          {"startScrollingOnContinue", 0},
        {"coinContinued", 0},      {"videoContinued", 0},     {"coinModifier", 1},
        {"scrollSpeedModifier", 1}, {"macroRewardTargetRoom", 11}, {"selectedLevelIndex", 0},
        {"isEndless", 0},          {"freeBossContinue", 0},   {"countinueCount", 0},
        {"levelMaxDist", 0},       {"lostGame", 0},           {"toShowHallOFFameMessage", 0},
        {"flashPosX", -100000},    {"flashPosY", -100000},    {"continueCostPercentage", 0.2}};
    for (const auto& [name, value] : numbers)
        EXPECT_EQ(Real(globals, name), value) << name;
    EXPECT_EQ(Text(globals, "leaderboardID"), "");
}

TEST_F(GlobalVarsTest, TheDebugListKeepsTheRatesOfTheLastThirtySteps)
{
    ASSERT_TRUE(Start(InRoom({kDebug})));
    CInstance* debug = First(kDebug);
    // mFPSes holds the id of a list, stored as a real; List reads its entries back as text.
    const double list = Real(debug, "mFPSes");
    // Step takes the step's time in microseconds: 1000000 / 16667 is about 59.998, which reads as
    // "60", and 1000000 / 33333 reads as "30".
    Step(16667);
    Step(33333);
    EXPECT_EQ(List(list), (std::vector<std::string>{"60", "30"}));
    // 29 more steps make 31 entries in all, one over thirty, so the first entry "60" is dropped.
    // The last step, i = 28, lasts 1000000 / 128 = 7812 microseconds (7812.5 cut to an integer),
    // which reads back as "128".
    for (int i = 0; i < 29; ++i)
        Step(int64_t(1000000 / (i + 100)));
    const std::vector<std::string> kept = List(list);
    ASSERT_EQ(kept.size(), 30u);
    EXPECT_EQ(kept.front(), "30") << "the oldest value went";
    EXPECT_EQ(kept.back(), "128");
}

TEST_F(GlobalVarsTest, AStepWithoutMeasuredTimeAddsNoRate)
{
    ASSERT_TRUE(Start(InRoom({kDebug})));
    const double list = Real(First(kDebug), "mFPSes");
    Step(0);
    EXPECT_TRUE(List(list).empty());
}

}  // namespace
}  // namespace foundation_test
