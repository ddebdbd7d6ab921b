// Perk flags turned into a new player's values and the level's factors,
// on the built game: each flag that takes effect logs one line, only the
// first flag of a group counts, and the level's factors change only while
// a level is being made (an o_PlatformSpawner exists).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/player/CharStats.h"
#include "tests/game/common/PlayingGame.h"

namespace player_test {
namespace {

using ::testing::ElementsAreArray;

// The player's and the level's values before the perks apply.
struct Values {
    // Cases list only the fields a perk changes, through designated initializers, so Values{}
    // expects every value left as it started.
    double reduction = 30, maxSpeed = 130, gravity = 600, bounce = 1, immune = 0, coinBoost = 1, shakes = 0,
           stops = 0, spikes = 1, coins = 1, scroll = 1;
};

// perks is the sum of the flags under test, level says whether a spawner exists, and log holds the
// expected ">>>>" lines in the order the script writes them.
struct Case {
    const char* what;
    double perks;
    bool level;
    Values expected;
    std::vector<std::string> log;
};

class CharStatsTest : public game_test::PlayingGame {
protected:
    // A player with the create event's defaults, in a level or not, after
    // the perks applied; answers the log lines the script wrote.
    std::vector<std::string> Apply(double perks, bool level)
    {
        // The coin, scroll and spike factors start at 1, so a factor the script applies shows as
        // its own value, as in spikes 1.5 or coins 4.
        globals_ = Create(obj::o_GlobalVars);
        game::Set(globals_, gv::coinModifier, 1);
        game::Set(globals_, gv::scrollSpeedModifier, 1);
        // Without a level no spawner is made, and Read then reports spikes as 1, so level-only
        // perks must leave every value at its default.
        spawner_ = level ? Create(obj::o_PlatformSpawner) : nullptr;
        if (spawner_ != nullptr)
            game::Set(spawner_, gv::mSpikeModifier, 1);
        player_ = Create(obj::o_Player);
        // Each default is written from Values, so an expected Values differs from the start only
        // in the fields a case names.
        const Values defaults;
        game::Set(player_, gv::mASpeedReductionSpeed, defaults.reduction);
        game::Set(player_, gv::mMaxSpeed, defaults.maxSpeed);
        game::Set(player_, gv::mGravity, defaults.gravity);
        game::Set(player_, gv::mBounceModifier, defaults.bounce);
        game::Set(player_, gv::mIsImmuneToBullet, defaults.immune);
        game::Set(player_, gv::mCoinSpeedBoostModifier, defaults.coinBoost);
        game::Set(player_, gv::mShakesEarth, defaults.shakes);
        game::Set(player_, gv::mStopsTime, defaults.stops);
        game::Set(player_, gv::mModifier, perks);
        // Output is captured only around the script call, and GetCapturedStdout ends the capture
        // before the next case starts another.
        testing::internal::CaptureStdout();
        const double answer = game_test::Answer(kwl_Script_char_stats_adjustments, player_);
        std::istringstream out(testing::internal::GetCapturedStdout());
        EXPECT_EQ(answer, 0);
        std::vector<std::string> lines;
        // rfind with position 0 checks for a prefix, so only lines that begin with ">>>>" count
        // and any other output the script writes is ignored.
        for (std::string line; std::getline(out, line);)
            if (line.rfind(">>>>", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    Values Read() const
    {
        Values v;
        v.reduction = Real(player_, gv::mASpeedReductionSpeed);
        v.maxSpeed = Real(player_, gv::mMaxSpeed);
        v.gravity = Real(player_, gv::mGravity);
        v.bounce = Real(player_, gv::mBounceModifier);
        v.immune = Real(player_, gv::mIsImmuneToBullet);
        v.coinBoost = Real(player_, gv::mCoinSpeedBoostModifier);
        v.shakes = Real(player_, gv::mShakesEarth);
        v.stops = Real(player_, gv::mStopsTime);
        // With no spawner it reports 1, the same as the default, so Values{} matches in cases with
        // level false.
        v.spikes = spawner_ != nullptr ? Real(spawner_, gv::mSpikeModifier) : 1;
        v.coins = Real(globals_, gv::coinModifier);
        v.scroll = Real(globals_, gv::scrollSpeedModifier);
        return v;
    }

    CInstance* globals_ = nullptr;
    CInstance* spawner_ = nullptr;
    CInstance* player_ = nullptr;
};

TEST_F(CharStatsTest, EachPerkSetsItsValueAndLogsItsNameOnce)
{
    // In "the permanent boost wins its group", 1 + 2 + 4 = 7 sets three flags of one group, yet
    // only the permanent boost's value (reduction 0) and its single line result.
    const Case cases[] = {
        {"no perks", 0, true, Values{}, {}},
        {"long boost and more spikes", 2 + 8, true, Values{.reduction = 15, .spikes = 1.5},
         {">>>>SPEEDBOOST_LONG", ">>>>SPIKE_MORE"}},
        {"the permanent boost wins its group", 1 + 2 + 4, true, Values{.reduction = 0},
         {">>>>SPEEDBOOST_PERMANENT"}},
        {"short boost, fewer spikes, more coins", 4 + 16 + 32 + 64 + 128, true,
         Values{.reduction = 60, .spikes = 0.5, .coins = 4},
         {">>>>SPEEDBOOST_SHORT", ">>>>SPIKE_LESS", ">>>>COINS_MORE"}},
        {"no spikes, fewer coins", 32 + 128, true, Values{.spikes = 0, .coins = 0.25},
         {">>>>SPIKE_NONE", ">>>>COINS_LESS"}},
        {"level perks outside a level", 8 + 64, false, Values{}, {}},
        {"fast and heavy", 256 + 1024, true, Values{.maxSpeed = 156, .gravity = 720},
         {">>>>SPEED_HIGH", ">>>>GRAVITY_HIGH"}},
        {"slow and light, high wins", 512 + 2048 + 256, true,
         Values{.maxSpeed = 156, .gravity = 480}, {">>>>SPEED_HIGH", ">>>>GRAVITY_LOW"}},
        {"slow", 512, true, Values{.maxSpeed = 104}, {">>>>SPEED_LOW"}},
        {"bounce, then immunity", 4096 + 8192, true, Values{.bounce = 0.6, .immune = 1},
         {">>>>SHORT_BOUNCE", ">>>>BULLET_IMMUNITY"}},
        {"coin slow overrides the boost group", 2 + 32768, true,
         Values{.reduction = -30, .coinBoost = -0.5}, {">>>>SPEEDBOOST_LONG", ">>>>COIN_SLOW"}},
        {"stop time wins the scroll factor", 65536 + 262144, true,
         Values{.stops = 1, .scroll = 1.35}, {">>>>SCROLL_FASTER", ">>>>STOP TIME"}},
        {"faster scrolling", 65536, true, Values{.scroll = 1.2}, {">>>>SCROLL_FASTER"}},
        {"earthquake", 131072, true, Values{.shakes = 1}, {">>>>EARTHQUAKE"}},
        {"unused bits", 16384 + 524288 + 1048576, true, Values{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh game, and StopGame closes it at the end of the loop, so no
        // instance or global carries over into the next case.
        Start();
        EXPECT_THAT(Apply(c.perks, c.level), ElementsAreArray(c.log));
        const Values v = Read();
        // Exact checks hold where a value is set or multiplied exactly; maxSpeed and gravity are
        // scaled (130 to 156 is a factor of 1.2, 600 to 480 is 0.8), so they are compared only to
        // within a few units in the last place.
        EXPECT_EQ(v.reduction, c.expected.reduction);
        EXPECT_DOUBLE_EQ(v.maxSpeed, c.expected.maxSpeed);
        EXPECT_DOUBLE_EQ(v.gravity, c.expected.gravity);
        EXPECT_EQ(v.bounce, c.expected.bounce);
        EXPECT_EQ(v.immune, c.expected.immune);
        EXPECT_EQ(v.coinBoost, c.expected.coinBoost);
        EXPECT_EQ(v.shakes, c.expected.shakes);
        EXPECT_EQ(v.stops, c.expected.stops);
        EXPECT_EQ(v.spikes, c.expected.spikes);
        EXPECT_EQ(v.coins, c.expected.coins);
        EXPECT_EQ(v.scroll, c.expected.scroll);
        StopGame();
    }
}

}  // namespace
}  // namespace player_test
