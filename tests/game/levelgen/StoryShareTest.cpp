// Shares of the kinds a story state makes over many seeded spawns, with the
// fire, flyer and spike-run limits kept out of reach, against the state's
// chances: a chi-square test at p = 0.001 per state.
#include <gtest/gtest.h>

#include "tests/game/levelgen/CourseGame.h"

namespace story_share_test {
namespace {

using course_game::LevelScript;

// The fixture adds nothing; Ready, Seed, Count, DestroyAll and spawner_ are used as CourseGame
// provides them.
class StoryShareTest : public course_game::CourseGame {};

TEST_F(StoryShareTest, KindsComeAtTheStatesChances)
{
    const struct {
        int level;
        double state;
        double spike, fire, flyer, plain;
    } cases[] = {
        {3, 2, 0.5, 0, 0, 0.5},        {5, 2, 0.25, 0.5, 0, 0.25},   {7, 1, 0.2, 0.25, 0.25, 0.3},
        {9, 1, 0.25, 0, 0, 0.75},      {11, 0, 0.1, 0.25, 0, 0.65},  {13, 0, 0, 0.25, 0.5, 0.25},
        {18, 2, 0.25, 0.2, 0.5, 0.05}, {22, 4, 0.3, 0.4, 0.25, 0.05}, {25, 1, 0.2, 0.25, 0.2, 0.35},
    };
    // Critical values of chi-square at p = 0.001 for 1 to 3 degrees of freedom.
    const double kCritical[] = {0, 10.828, 13.816, 16.266};
    constexpr int kSpawns = 2000;
    const int objects[] = {obj::o_SpikePlatform, obj::o_FirePlatform, obj::o_BaseFlyEnemy, obj::o_Platform};
    for (const auto& c : cases) {
        Ready(c.level, c.state);
        // Each case gets its own seed, so a failure repeats exactly; level 7 in state 1 seeds 7 *
        // 100 + 1 = 701.
        Seed(c.level * 100 + c.state);
        int seen[4] = {};
        for (int n = 0; n < kSpawns; ++n) {
            // These values are reset before every call, so each spawn starts from the same
            // distance with zeroed spike and fire runs and the case's state, and every draw comes
            // from the same chances.
            game::Set(spawner_, gv::mDistElapsed, 55.11);
            game::Set(spawner_, gv::mConsecutiveSpawnedSpikes, 0);
            game::Set(spawner_, gv::mConsecutiveSpawnedFire, 0);
            game::Set(spawner_, gv::mSpawnState, c.state);
            // Counting before and after the call charges each kind only with what this one call
            // made, whatever stays alive from earlier calls.
            int before[4];
            for (int k = 0; k < 4; ++k)
                before[k] = Count(objects[k]);
            game::CallScript(LevelScript(c.level), spawner_, spawner_);
            for (int k = 0; k < 4; ++k)
                seen[k] += Count(objects[k]) - before[k];
            // Fire platforms and flyers are cleared after every call so their live numbers never
            // build up; spikes and plain platforms stay, which the before/after difference already
            // allows for.
            DestroyAll(obj::o_FirePlatform);
            DestroyAll(obj::o_BaseFlyEnemy);
        }
        const double shares[] = {c.spike, c.fire, c.flyer, c.plain};
        double chi = 0;
        int bands = 0;
        for (int k = 0; k < 4; ++k) {
            const double expected = shares[k] * kSpawns;
            // A kind with no chance must never appear and adds no band; with b bands the test has
            // b - 1 degrees of freedom, so level 3 (spike and plain) uses 10.828 and level 7 (all
            // four) uses 16.266.
            if (expected == 0) {
                EXPECT_EQ(seen[k], 0) << "level " << c.level << " state " << c.state << " kind " << k;
                continue;
            }
            // Pearson's term; with expected 1000 and 1040 seen it adds 40 * 40 / 1000 = 1.6.
            chi += (seen[k] - expected) * (seen[k] - expected) / expected;
            ++bands;
        }
        EXPECT_LT(chi, kCritical[bands - 1]) << "level " << c.level << " state " << c.state << ": " << seen[0]
                                             << " spike, " << seen[1] << " fire, " << seen[2] << " flyer, "
                                             << seen[3] << " plain";
    }
}

}  // namespace
}  // namespace story_share_test
