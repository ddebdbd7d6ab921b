// The closing lines' layout by locale group: separation, wrapping width,
// scale and the lift of the face over its shadow, one row per group.
#include <gtest/gtest.h>

#include "game/screens/EndingText.h"

namespace ending_test {
namespace {

TEST(EndingTextLayoutTest, OneLayoutPerLocaleGroup)
{
    const struct {
        const char* locale;
        ending_text::Layout layout;
    } cases[] = {
        {"en", {24, 360, 0.5, 2}}, {"ru", {16, 300, 0.6, 1}}, {"jp", {24, 360, 0.7, 1}},
        {"tw", {24, 360, 0.7, 1}}, {"de", {10, 180, 1, 1}},   {"", {10, 180, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const ending_text::Layout got = ending_text::LayoutFor(c.locale);
        EXPECT_EQ(got.separation, c.layout.separation);
        EXPECT_NEAR(got.width, c.layout.width, 1e-9);
        EXPECT_EQ(got.scale, c.layout.scale);
        EXPECT_EQ(got.lift, c.layout.lift);
    }
}

}  // namespace
}  // namespace ending_test
