// Golden courses: a level laid from one seed through the real start-up and
// main loop, at a fixed step time (the frame-time updater removed, the
// player out of the way), row by row as the generator made them. The rows
// must match the kept files in golden/, so any change in what a seed lays
// (a draw added, moved or dropped) shows as a diff. The files are written
// anew only by golden/regenerate.sh, whose diff is reviewed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "runner/object/InstanceList.h"
#include "tests/game/common/UndrawnFrames.h"
#include "tests/game/levelgen/CourseGame.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(instance_number)
GAME_BUILTIN_VARIABLE(object_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(id)

namespace golden_course_test {
namespace {

constexpr double kStep = 0.05;  // s of game time a frame

std::filesystem::path GoldenFile(const std::string& name)
{
    return std::filesystem::path(__FILE__).parent_path() / "golden" / (name + ".txt");
}

class GoldenCourseTest : public course_game::CourseGame {
protected:
    // The course of `level` from `seed` up to `metres`, a line a row.
    std::string Lay(double level, bool endless, double seed, double metres)
    {
        Enter(level, seed, endless);
        game::Set(logic_, gv::pauseScrolling, 0);
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_Player});
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_DtUpdater});
        CInstance* counter = First(obj::o_DistanceCounter);
        game::Set(counter, gv::mBottomMeters, 0);
        // The rows the pre-scroll made come first, at 0 m.
        std::set<int> seen;
        std::ostringstream out;
        double bottom = 0;
        Record(out, bottom, seen);
        const game_test::UndrawnFrames undrawn;  // the course is read, not its pixels
        while (bottom < metres && First(obj::o_PlatformSpawner) != nullptr) {
            game::SetGlobal(gv::dt, kStep);
            Frame();
            bottom += std::fabs(Real(logic_, gv::dY)) * 0.1;
            game::Set(counter, gv::mBottomMeters, bottom);
            Record(out, bottom, seen);
        }
        return out.str();
    }

    static std::set<int> All()
    {
        std::set<int> ids;
        const int n = game::Call(bi::instance_number, nullptr, nullptr, {-3}).Int();
        for (int i = 0; i < n; ++i)
            ids.insert(game::Call(bi::instance_find, nullptr, nullptr, {-3, i}).Int());
        return ids;
    }

    // The rows made since the last frame: a platform (its kind, x, width,
    // and for fire its chain's orbs), a flyer (its kind and x), and what
    // came with them.
    void Record(std::ostringstream& out, double bottom, std::set<int>& seen)
    {
        std::string line;
        for (int id : All()) {
            if (!seen.insert(id).second)
                continue;
            CInstance* made = Instance_FindById(id);
            const int object = game::Get(made, bv::object_index).Int();
            char item[96] = "";
            const double x = Real(made, bv::x);
            if (object == obj::o_Platform || object == obj::o_SpikePlatform || object == obj::o_FirePlatform) {
                const char* kind = object == obj::o_Platform ? "plain" : object == obj::o_SpikePlatform ? "spike" : "fire";
                std::snprintf(item, sizeof item, " %s x=%.4f w=%g", kind, x, Real(made, gv::platformWidth));
                if (object == obj::o_FirePlatform)
                    std::snprintf(item + std::strlen(item), sizeof item - std::strlen(item), " orbs=%g",
                                  Real(First(obj::o_PlatformSpawner), gv::mFireChainCount));
            } else if (object == obj::o_FlyEnemy || object == obj::o_FlyEnemy2) {
                std::snprintf(item, sizeof item, " %s x=%.4f", object == obj::o_FlyEnemy ? "flyer" : "swayer", x);
            } else if (object == obj::o_Coin) {
                std::snprintf(item, sizeof item, " coin");
            } else if (object == obj::o_Enemy || object == obj::o_Enemy2) {
                std::snprintf(item, sizeof item, " %s", object == obj::o_Enemy ? "walker" : "heavy");
            } else if (object == obj::o_BulletSpawner) {
                std::snprintf(item, sizeof item, " bullets");
            } else if (object == obj::o_Flag) {
                std::snprintf(item, sizeof item, " flag");
            }
            line += item;
        }
        if (line.empty())
            return;
        char at[32];
        std::snprintf(at, sizeof at, "%.2f", bottom);
        out << at << line << '\n';
    }

    void Compare(const std::string& name, const std::string& course)
    {
        const std::filesystem::path file = GoldenFile(name);
        const char* mode = std::getenv("LEVELGEN_GOLDEN");
        if (mode != nullptr && std::string(mode) == "write") {
            std::ofstream(file) << course;
            return;
        }
        std::ifstream in(file);
        ASSERT_TRUE(in.good()) << file;
        std::stringstream kept;
        kept << in.rdbuf();
        EXPECT_EQ(course, kept.str()) << name << ": the course differs from " << file;
    }
};

TEST_F(GoldenCourseTest, LevelTwentyFiveFromOneSeed)
{
    const std::string course = Lay(25, false, 2525, 770);
    EXPECT_NE(course.find("flag"), std::string::npos);
    Compare("level25_seed2525", course);
}

TEST_F(GoldenCourseTest, EndlessToOneThousandMetresFromOneSeed)
{
    const std::string course = Lay(-1, true, 1000, 1000);
    EXPECT_NE(course.find("bullets"), std::string::npos);
    Compare("endless_seed1000", course);
}

// The same seed lays the same course twice in one process.
TEST_F(GoldenCourseTest, OneSeedLaysOneCourseThroughTheMainLoop)
{
    const std::string first = Lay(12, false, 77, 260);
    EXPECT_EQ(Lay(12, false, 77, 260), first);
}

}  // namespace
}  // namespace golden_course_test
