// The credits on the built game: they scroll 12 pixels a second of real
// time, a heading 32 pixels above the next line and 16 between the others,
// and leave when the last line is more than 32 pixels above the play area;
// a file written with CR LF reads as one with LF; a missing file ends the
// credits at once, with no error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "game/effects/Viewport.h"
#include "runner/core/Error.h"
#include "tests/game/screens/EndingRun.h"
#include "tests/game/GamePaths.h"

GAME_BUILTIN(array_length_1d)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(y)

namespace ending_test {
namespace {

class CreditsTest : public EndingRun {
protected:
    void TearDown() override
    {
        EndingRun::TearDown();
        if (!copyFolder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(copyFolder_, ignored);
        }
    }

    // The ending room with nothing of the ending running in it.
    void Quiet()
    {
        GoTo(rm::ending);
        for (const int object : {obj::o_WhiteScreenIn, obj::o_FallingCoinSpawner})
            game::Call(bi::instance_destroy, nullptr, nullptr, {object});
    }

    CInstance* Credits(double y)
    {
        CInstance* credits = Create(obj::o_Credits);
        game::Set(credits, bv::y, y);
        return credits;
    }

    // The built data file alone in a folder: nothing beside it.
    std::string LoneDataFile()
    {
        char folder[] = "/tmp/credits-test-XXXXXX";
        EXPECT_NE(mkdtemp(folder), nullptr);
        copyFolder_ = folder;
        const std::string copy = copyFolder_ + "/data.win";
        std::filesystem::copy_file(GAME_DATA_FILE, copy);
        return copy;
    }

    std::string copyFolder_;
};

TEST_F(CreditsTest, LastLineLeavesThirtyTwoPixelsAboveThePlayArea)
{
    const struct {
        const char* file;
        int lines;
        double lastBelowFirst;  // where the last line stands below the first
    } cases[] = {{"Only\n", 1, 0}, {"Heading\nOne\n", 2, 32}, {"Heading\nA\nB\n\nC\n", 5, 32 + 3 * 16}};
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteCredits(c.file);
        Quiet();
        // A second of scrolling (12 pixels) short of the mark: a wrong
        // layout or rate still moves the leaving frame off the expected one.
        const double top = Answer(kwl_Script_get_gamespace_top), start = top - c.lastBelowFirst - 32 + 12;
        CInstance* credits = Credits(start);
        const game::Value lines = game::Get(credits, gv::mStrings);
        EXPECT_EQ(game::Call(bi::array_length_1d, nullptr, nullptr, {lines}).Int(), c.lines);
        int frames = 0;
        double scrolled = 0;
        for (; frames < 200 && Exists(obj::o_Credits); ++frames) {
            Frame();
            scrolled += Step() * 12;
        }
        ASSERT_FALSE(Exists(obj::o_Credits));
        // Gone in the first drawn frame past the mark, not before.
        const double needed = start + c.lastBelowFirst + 32 - top;
        EXPECT_GT(scrolled, needed);
        EXPECT_LE(scrolled - Step() * 12, needed + 1e-9);
        ASSERT_TRUE(Exists(obj::o_TransitionOut));
        EXPECT_EQ(Real(First(obj::o_TransitionOut), gv::mTargetRoom), rm::splash);
    }
}

TEST_F(CreditsTest, HallOfFameFollowsWhenItIsDue)
{
    Start();
    WriteCredits("Only\n");
    Quiet();
    game::Set(First(obj::o_GlobalVars), gv::toShowHallOFFameMessage, 1);
    Credits(Answer(kwl_Script_get_gamespace_top) - 33);
    Frame();
    ASSERT_TRUE(Exists(obj::o_TransitionOut));
    EXPECT_EQ(Real(First(obj::o_TransitionOut), gv::mTargetRoom), rm::halloffame);
}

TEST_F(CreditsTest, LineEndsAreNotKept)
{
    Start();
    for (const char* file : {"Heading\nOne\n", "Heading\r\nOne\r\n", "Heading\r\nOne"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(file)));
        WriteCredits(file);
        Quiet();
        CInstance* credits = Credits(300);
        const game::Value lines = game::Get(credits, gv::mStrings);
        ASSERT_EQ(game::Call(bi::array_length_1d, nullptr, nullptr, {lines}).Int(), 2);
        EXPECT_STREQ(game::Get(credits, gv::mStrings, 0).Text(), "Heading");
        EXPECT_STREQ(game::Get(credits, gv::mStrings, 1).Text(), "One");
    }
}

// A missing file used to spin in the reading loop, reporting the unopened
// file on every turn.
TEST_F(CreditsTest, MissingFileEndsTheCreditsAtOnceWithoutAnError)
{
    StartFrom(LoneDataFile());
    Quiet();
    Error_Occurred = false;
    Credits(300);
    Frame();
    EXPECT_FALSE(Exists(obj::o_Credits));
    ASSERT_TRUE(Exists(obj::o_TransitionOut));
    EXPECT_EQ(Real(First(obj::o_TransitionOut), gv::mTargetRoom), rm::splash);
    EXPECT_FALSE(Error_Occurred);
}

TEST_F(CreditsTest, TheGamesOwnFileLiesBesideTheDataFile)
{
    std::FILE* file = std::fopen((std::filesystem::path(GAME_DATA_FILE).parent_path() / "credits.txt").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    Start();
    Quiet();
    CInstance* credits = Credits(300);
    EXPECT_GT(game::Call(bi::array_length_1d, nullptr, nullptr, {game::Get(credits, gv::mStrings)}).Int(), 10);
}

}  // namespace
}  // namespace ending_test
