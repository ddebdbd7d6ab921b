// PrepareGame: the fixed order of its steps, their log lines, and the
// message and early stop of a failing step.
#include <gmock/gmock.h>

#include "runner/data/PrepareGame.h"
#include "tests/data/LoaderTestSupport.h"

using namespace loader_test;
using ::testing::HasSubstr;

namespace {

std::vector<std::string> g_steps;
std::string g_failing;
std::string g_shown;

template <const char* Name>
bool Step()
{
    g_steps.push_back(Name);
    return g_failing != Name;
}

constexpr char kExtensions[] = "extensions";
constexpr char kConstants[] = "constants";
constexpr char kTimeLines[] = "timelines";
constexpr char kObjects[] = "objects";
constexpr char kRooms[] = "rooms";
constexpr char kSounds[] = "sounds";

class PrepareGameTest : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        g_steps.clear();
        g_failing.clear();
        g_shown.clear();
        DataServices.Extension_Prepare = Step<kExtensions>;
        DataServices.Code_Constant_Prepare = Step<kConstants>;
        DataServices.TimeLine_Prepare = Step<kTimeLines>;
        DataServices.Object_Prepare = Step<kObjects>;
        DataServices.Room_Prepare = Step<kRooms>;
        DataServices.Sound_Prepare = Step<kSounds>;
        DataServices.Audio_PrepareGroups = [] { g_steps.push_back("audio groups"); };
        DataServices.ShowMessageBox = [](const char* text) { g_shown = text; };
    }
};

TEST_F(PrepareGameTest, StepsRunInTheirOrder)
{
    ASSERT_TRUE(PrepareGame());
    EXPECT_EQ(g_steps, (std::vector<std::string>{"extensions", "constants", "timelines", "objects", "rooms",
                                                 "sounds", "audio groups"}));
    EXPECT_EQ(DebugText(), "Extension_Prepare() \nCode_Constant_Prepare() \nScript_Prepare() \n"
                           "TimeLine_Prepare() \nObject_Prepare() \nRoom_Prepare() \nSound_Prepare() \n"
                           "InitGraphics() \nFinished PrepareGame() \n");
    EXPECT_EQ(g_shown, "");
}

TEST_F(PrepareGameTest, AFailingStepShowsItsMessageAndStops)
{
    struct {
        const char* step;
        const char* message;
        size_t stepsRun;
    } const cases[] = {
        {kExtensions, "Failed to prepare extension packages.", 1},
        {kConstants, "Failed to define the constants.", 2},
        {kTimeLines, "Failed to compile the actions in the time lines.", 3},
        {kObjects, "Failed to compile the actions in the objects.", 4},
        {kRooms, "Failed to compile the actions in the objects.", 5},
        {kSounds, "Failed to prepare the sounds.", 6},
    };
    for (const auto& c : cases) {
        g_steps.clear();
        g_failing = c.step;
        EXPECT_FALSE(PrepareGame()) << c.step;
        EXPECT_EQ(g_shown, c.message);
        EXPECT_EQ(g_steps.size(), c.stepsRun) << c.step;
    }
    EXPECT_THAT(DebugText(), ::testing::Not(HasSubstr("Finished PrepareGame()")));
}

}  // namespace
