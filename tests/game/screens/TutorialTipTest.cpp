// The tips' flicker on the built game: three steps at full opacity, three
// at 0.85, for ever, while the text's own alpha stays 1.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/screens/EndingRun.h"

GAME_BUILTIN_VARIABLE(image_alpha)

namespace ending_test {
namespace {

class TutorialTipTest : public EndingRun {};

TEST_F(TutorialTipTest, PictureFlickersEveryThreeStepsTheTextNever)
{
    Start();
    for (const int room : {rm::tutorial, rm::wrappingtutorial}) {
        SCOPED_TRACE(room);
        GoTo(room);
        CInstance* tip = First(room == rm::tutorial ? obj::o_Tutorial : obj::o_WrappingTutorial);
        ASSERT_NE(tip, nullptr);
        std::vector<double> seen;
        for (int i = 0; i < 24; ++i) {
            Frame();
            seen.push_back(Real(tip, gv::mAlpha));
            EXPECT_EQ(Real(tip, bv::image_alpha), 1);
        }
        // After the first change, runs of exactly three steps alternate.
        size_t first = 1;
        while (first < seen.size() && seen[first] == seen[first - 1])
            ++first;
        ASSERT_LE(first, 3u);
        for (size_t i = first; i < seen.size(); ++i) {
            const double expected = ((i - first) / 3) % 2 == 0 ? seen[first] : seen[first - 1];
            EXPECT_EQ(seen[i], expected) << i;
        }
        EXPECT_TRUE((seen[first] == 0.85 && seen[first - 1] == 1) || (seen[first] == 1 && seen[first - 1] == 0.85));
    }
}

}  // namespace
}  // namespace ending_test
