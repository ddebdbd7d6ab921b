// Can a generated course be played to its end? Courses laid from several
// seeds through the main loop are searched for a way from the opening
// platform to the goal (or last) platform, standing only on platforms and
// only falling from one to a lower one, in this model of the player:
//   - it runs at 130 px/s, on a platform and in the air, and falls with a
//     gravity of 600 px/s^2 (the 19.2 px/s^2 of air steering is not needed
//     at full running speed);
//   - the play area wraps at 180 px, so no platform lies more than 90 px
//     away sideways;
//   - both platforms scroll together, so the fall is the rows' gap;
//   - it must leave a platform before its own head meets the ceiling row
//     (the platform 316 px of scroll above its spawn line), and a spike
//     platform within 0.35 s of landing on it;
//   - it can land only on a platform that has risen 30 px above its spawn
//     line (the view's bottom edge) and has not met the ceiling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runner/object/InstanceList.h"
#include "tests/game/common/UndrawnFrames.h"
#include "tests/game/levelgen/CourseGame.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(instance_number)
GAME_BUILTIN_VARIABLE(object_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace completable_course_test {
namespace {

constexpr double kStep = 0.05;
constexpr double kRun = 130;           // px/s
constexpr double kGravity = 600;       // px/s^2
constexpr double kWrap = 180;          // px
constexpr double kHeadroom = 316;      // px of scroll a platform carries the player
constexpr double kRisenToLand = 30;    // px above the spawn line
constexpr double kSpikeHold = 0.35;    // s
constexpr double kSpawnLine = 340;     // px below the top band

struct Platform {
    int id;
    double spawned;  // px scrolled when it stood on the spawn line
    double left, width;
    bool spike;
    bool last;       // the goal's platform, or the closing one
};

class CompletableCourseTest : public course_game::CourseGame {
protected:
    // The course up to 10 m past the level's length.
    std::vector<Platform> Lay(double level, double seed)
    {
        Enter(level, seed);
        const double metres = Real(First(obj::o_GlobalVars), gv::levelMaxDist) + 10;
        game::Set(logic_, gv::pauseScrolling, 0);
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_Player});
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_DtUpdater});
        CInstance* counter = First(obj::o_DistanceCounter);
        game::Set(counter, gv::mBottomMeters, 0);
        std::vector<Platform> course;
        int known = 0;
        double scrolled = 0;
        Collect(course, known, scrolled);
        // The course is read from the instances its steps make: no pixel.
        const game_test::UndrawnFrames undrawn;
        while (scrolled * 0.1 < metres && First(obj::o_PlatformSpawner) != nullptr) {
            game::SetGlobal(gv::dt, kStep);
            Frame();
            scrolled += std::fabs(Real(logic_, gv::dY));
            game::Set(counter, gv::mBottomMeters, scrolled * 0.1);
            Collect(course, known, scrolled);
        }
        std::sort(course.begin(), course.end(), [](const Platform& a, const Platform& b) {
            return a.spawned < b.spawned || (a.spawned == b.spawned && a.id < b.id);
        });
        return course;
    }

    // Platforms are told apart by their ids, which only grow.
    void Collect(std::vector<Platform>& course, int& known, double scrolled)
    {
        int newest = known;
        const int n = game::Call(bi::instance_number, nullptr, nullptr, {-3}).Int();
        for (int i = 0; i < n; ++i) {
            const int id = game::Call(bi::instance_find, nullptr, nullptr, {-3, i}).Int();
            if (id <= known)
                continue;
            newest = std::max(newest, id);
            CInstance* made = Instance_FindById(id);
            const int object = game::Get(made, bv::object_index).Int();
            if (object == obj::o_Flag) {
                lastFlagPlatform_ = int(Real(made, gv::mPlatformRef));
                continue;
            }
            if (object != obj::o_Platform && object != obj::o_SpikePlatform && object != obj::o_FirePlatform)
                continue;
            // How far it has risen tells when it stood on the spawn line
            // (the pre-scroll's platforms before the first frame).
            const double risen = Real(logic_, gv::topOffset) + kSpawnLine - Real(made, bv::y);
            course.push_back({id, scrolled - risen, Real(made, bv::x), Real(made, gv::platformWidth),
                              object == obj::o_SpikePlatform, false});
        }
        known = newest;
    }

    void MarkLast(std::vector<Platform>& course, double level)
    {
        if (level == 19 || level == 26) {
            // The closing platform is the last one made.
            double latest = -1;
            Platform* last = nullptr;
            for (Platform& p : course)
                if (p.spawned >= latest) {
                    latest = p.spawned;
                    last = &p;
                }
            if (last != nullptr)
                last->last = true;
            return;
        }
        for (Platform& p : course)
            p.last = p.id == lastFlagPlatform_;
    }

    // The sideways gap between two platforms on the wrapping play area.
    static double Gap(const Platform& a, const Platform& b)
    {
        double best = std::numeric_limits<double>::infinity();
        for (double shift : {-kWrap, 0.0, kWrap}) {
            const double bl = b.left + shift;
            const double gap = std::max({0.0, bl - (a.left + a.width), a.left - (bl + b.width)});
            best = std::min(best, gap);
        }
        return best;
    }

    // The earliest scroll at which the player can stand on each platform,
    // from the first; whether the last one is reached.
    static bool Reachable(const std::vector<Platform>& course, double speed)
    {
        const double never = std::numeric_limits<double>::infinity();
        std::vector<double> arrive(course.size(), never);
        arrive[0] = course[0].spawned + kRisenToLand;
        for (size_t a = 0; a < course.size(); ++a) {
            if (arrive[a] == never)
                continue;
            if (course[a].last)
                return true;
            double deadline = course[a].spawned + kHeadroom;
            if (course[a].spike)
                deadline = std::min(deadline, arrive[a] + speed * kSpikeHold);
            for (size_t b = a + 1; b < course.size(); ++b) {
                const double drop = course[b].spawned - course[a].spawned;
                if (drop <= 0)
                    continue;
                const double fall = std::sqrt(2 * drop / kGravity);
                const double run = std::max(0.0, Gap(course[a], course[b]) / kRun - fall);
                const double leave = std::max(arrive[a] + speed * run, course[b].spawned + kRisenToLand - speed * fall);
                const double land = leave + speed * fall;
                if (leave <= deadline && land <= course[b].spawned + kHeadroom)
                    arrive[b] = std::min(arrive[b], land);
            }
        }
        return false;
    }

    int lastFlagPlatform_ = -1;
};

TEST_F(CompletableCourseTest, CoursesCanBePlayedToTheirEnd)
{
    const struct {
        double level;
        double speed;  // px/s of full scroll: 100 times the level's factor
        bool completable;
    } cases[] = {
        {1, 60, true}, {5, 60, true}, {9, 80, true}, {15, 80, true}, {19, 80, true}, {24, 100, true},
        // From 200 m to 250 m level 13 sends flyers in place of platforms
        // (all but a roll within 0.00001 of 0 or 1): 50 m without a
        // platform to stand on, so no course of it completes standing only
        // on platforms; its player has to bounce off the flyers.
        {13, 80, false},
    };
    for (const auto& c : cases) {
        for (double seed : {1.0, 2.0}) {
            lastFlagPlatform_ = -1;
            std::vector<Platform> course = Lay(c.level, seed);
            MarkLast(course, c.level);
            ASSERT_GT(course.size(), 10u) << "level " << c.level;
            EXPECT_EQ(Reachable(course, c.speed), c.completable) << "level " << c.level << " seed " << seed;
        }
    }
}

}  // namespace
}  // namespace completable_course_test
