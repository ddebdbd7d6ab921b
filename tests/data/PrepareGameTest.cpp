// PrepareGame: the fixed order of its steps and their log lines, each step
// the real one of this build.
#include <gmock/gmock.h>

#include "runner/run/PrepareGame.h"
#include "tests/data/LoaderTestSupport.h"

using namespace loader_test;

namespace {

TEST_F(LoaderTest, PrepareStepsRunInTheirOrder)
{
    ASSERT_TRUE(Load(datafile::DataFile_Build(SampleDesc()))) << Wad_LoadError();
    const size_t before = DebugText().size();
    ASSERT_TRUE(PrepareGame());
    EXPECT_EQ(DebugText().substr(before), "Extension_Prepare() \nCode_Constant_Prepare() \nScript_Prepare() \n"
                           "TimeLine_Prepare() \nObject_Prepare() \nPreparing 0 objects:\nRoom_Prepare() \nSound_Prepare() \n"
                           "InitGraphics() \nFinished PrepareGame() \n");
    ExpectQuietMainConsole();
}

}  // namespace
