// The screens' texts by locale group, as the draw arguments they compute:
// the consent screen's agreement text and label, and the captions of the
// instructions and the hall of fame.
#include <gtest/gtest.h>

#include <utility>

#include "game/screens/ConsentTexts.h"
#include "game/screens/ScreenCaptions.h"

namespace screens_test {
namespace {

TEST(LocaleLayoutTest, TheAgreementTextByLocaleGroup)
{
    // Each row pairs a locale code and the latin flag passed with it with the layout expected
    // back; the unknown "xx" row expects exactly the "en" layout, and "fr" with the flag set
    // differs from "en" only in y (40 against 50).
    const struct {
        const char* locale;
        bool latin;
        screens::TextLayout expected;
    } rows[] = {
        {"en", false, {0.5, 50, 306, 14}},  {"ru", false, {0.4, 50, 382.5, 14}},
        {"kr", false, {0.45, 47, 340, 18}}, {"jp", false, {0.4, 47, 9000, 14}},
        {"cn", false, {0.5, 50, 9000, 14}}, {"tw", false, {0.5, 50, 9000, 14}},
        {"fr", true, {0.5, 40, 306, 14}},   {"xx", false, {0.5, 50, 306, 14}},
    };
    for (const auto& row : rows) {
        // Tags any failure below with the row's locale, so the row at fault shows in the output.
        SCOPED_TRACE(row.locale);
        const screens::TextLayout at = screens::AgreementTextLayout(row.locale, row.latin);
        EXPECT_DOUBLE_EQ(at.scale, row.expected.scale);
        EXPECT_DOUBLE_EQ(at.y, row.expected.y);
        // The width alone gets an absolute tolerance, so a width that differs from the table only
        // by floating-point rounding still passes.
        EXPECT_NEAR(at.width, row.expected.width, 1e-9);
        EXPECT_DOUBLE_EQ(at.separation, row.expected.separation);
    }
}

TEST(LocaleLayoutTest, TheAgreeLabelByLocaleGroup)
{
    // The same row shape as the agreement text; "de" and "fr" both carry the latin flag and share
    // scale 0.6 and width 150 yet differ in y (8 against 12), so the flag alone does not fix y.
    const struct {
        const char* locale;
        bool latin;
        screens::TextLayout expected;
    } rows[] = {
        {"en", false, {0.5, 12, 180, 14}}, {"cn", false, {0.5, 12, 180, 14}}, {"ru", false, {0.5, 8, 180, 14}},
        {"kr", false, {0.5, 8, 180, 20}},  {"jp", false, {0.4, 4, 225, 14}},  {"de", true, {0.6, 8, 150, 14}},
        {"fr", true, {0.6, 12, 150, 14}},  {"xx", false, {0.5, 12, 180, 14}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale);
        const screens::TextLayout at = screens::AgreeLabelLayout(row.locale, row.latin);
        EXPECT_DOUBLE_EQ(at.scale, row.expected.scale);
        EXPECT_DOUBLE_EQ(at.y, row.expected.y);
        EXPECT_NEAR(at.width, row.expected.width, 1e-9);
        EXPECT_DOUBLE_EQ(at.separation, row.expected.separation);
    }
}

TEST(LocaleLayoutTest, TheCaptionsOfTheInstructionsAndTheHallOfFame)
{
    // The braces fill each placement's fields in declaration order; the non-English rows all
    // expect one and the same pair of placements.
    const struct {
        const char* locale;
        screens::CaptionPlacement getReady, hallOfFame;
    } rows[] = {
        {"en", {47, 45, 24, 0.65}, {0, -2, 24, 0.65}},
        {"fr", {47, 46, 24, 1}, {-5, -6, 18, 1}},
        {"ru", {47, 46, 24, 1}, {-5, -6, 18, 1}},
        {"jp", {47, 46, 24, 1}, {-5, -6, 18, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale);
        // Both captions are placed at a factor of 1 and paired with their expected rows, so one
        // loop checks both.
        for (const auto& [at, expected] :
             {std::pair{screens::GetReadyPlacement(row.locale, 1), row.getReady},
              std::pair{screens::HallOfFamePlacement(row.locale, 1), row.hallOfFame}}) {
            EXPECT_EQ(at.shadowDy, expected.shadowDy);
            EXPECT_EQ(at.textDy, expected.textDy);
            EXPECT_EQ(at.separation, expected.separation);
            EXPECT_DOUBLE_EQ(at.scale, expected.scale);
        }
    }
    // At a factor of 0.5 the English scale is 0.65 × 0.5 = 0.325, half its value at 1.
    EXPECT_DOUBLE_EQ(screens::HallOfFamePlacement("en", 0.5).scale, 0.325) << "grows with the caption";
}

}  // namespace
}  // namespace screens_test
