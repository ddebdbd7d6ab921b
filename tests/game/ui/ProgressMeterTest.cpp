// The game-over progress meters through the real start-up at a fixed
// step: the story meter waits 2.5 s of game time, fills its 121-pixel bar
// to the run's share of the level in that many seconds with the number
// riding on the fill, and shows the finished flag only on a full bar; a run
// over at 0 m shows 0; the endless meter counts up in the middle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/ui/ProgressMeter.h"
#include "runner/room/CommandInstance.h"
#include "tests/game/common/UndrawnFrames.h"
#include "tests/game/ui/HudTestSupport.h"

GAME_BUILTIN(surface_create)
GAME_BUILTIN(surface_exists)
GAME_BUILTIN(surface_free)
GAME_BUILTIN(surface_getpixel)
GAME_BUILTIN_VARIABLE(y)

namespace {

// 2.5 s at 60 steps a second; the step's time is whole microseconds, so
// the sum may fall a step either side.
constexpr int kStartFrame = 150;

class ProgressMeterTest : public hud_test::HudGame {
protected:
    // The screen of a story run over at `metres` of a 100 m level, with the
    // distance number the dead player's counter made.
    CInstance* StoryMeter(double metres)
    {
        game::SetOf(obj::o_GlobalVars, gv::levelMaxDist, 100);
        CInstance* logic = First(obj::o_GameLogic) != nullptr ? First(obj::o_GameLogic) : Create(obj::o_GameLogic);
        game::Set(logic, gv::playerScore, metres);
        number_ = Create(obj::o_DistanceCounterGUI);
        game::Set(number_, gv::mPlayerMeters, metres);
        CInstance* meter = Command_InstanceCreate(obj::o_ProgressMeter, 0, 60);
        return meter;
    }

    // The pre-processing surface the meter draws into: the colour pass's
    // own when it makes one, else one made here.
    int32_t Surface()
    {
        CInstance* pre = First(obj::o_GfxPreprocessing) != nullptr ? First(obj::o_GfxPreprocessing)
                                                                  : Create(obj::o_GfxPreprocessing);
        const game::Value own = game::Get(pre, gv::mSurface2);
        if (!own.IsUndefined() && game::Call(bi::surface_exists, nullptr, nullptr, {own}).Bool())
            return own.Int();
        const int32_t made = game::Call(bi::surface_create, nullptr, nullptr, {569, 320}).Int();
        game::Set(pre, gv::mSurface2, made);
        return made;
    }

    // Red, green and blue of a surface pixel.
    static void Pixel(int32_t surface, double x, double y, int rgb[3])
    {
        const uint32_t v = uint32_t(game::Call(bi::surface_getpixel, nullptr, nullptr, {surface, x, y}).Real());
        rgb[0] = int(v & 255);
        rgb[1] = int(v >> 8 & 255);
        rgb[2] = int(v >> 16 & 255);
    }

    // Steps until the fill starts; answers how many it took.
    int UntilFilling(CInstance* meter)
    {
        int frames = 0;
        while (!game::Get(meter, gv::mStartAnim).Bool() && frames < kStartFrame + 60) {
            Frame();
            ++frames;
        }
        return frames;
    }

    CInstance* number_ = nullptr;
};

TEST_F(ProgressMeterTest, TheBarWaitsThenFillsToTheRunsShareWithTheNumberOnTheFill)
{
    const game_test::UndrawnFrames undrawn;  // the meter is read, not its pixels
    struct Case {
        double metres, share, seconds, filled;
        bool full;
    };
    const Case cases[] = {{50, 0.5, 0.5, 61, false}, {100, 1, 1, 121, true}};
    for (const Case& c : cases) {
        CInstance* meter = StoryMeter(c.metres);
        EXPECT_EQ(Real(meter, gv::mTargetPercentage), c.share);
        EXPECT_EQ(Real(meter, bv::y), 320 + 24) << "below the view";
        Frames(kStartFrame - 2);
        EXPECT_FALSE(game::Get(meter, gv::mStartAnim).Bool()) << c.metres;
        EXPECT_EQ(Real(meter, bv::y), 60) << "risen by now";
        EXPECT_EQ(Real(number_, gv::mPosX), -100) << "the number waits off screen";
        EXPECT_LE(UntilFilling(meter), 3) << "the fill starts 1 s after the rise began";
        Frames(int(c.seconds * 60 / 2));
        const double half = Real(meter, gv::mYellowBarLength);
        EXPECT_NEAR(half, c.filled / 2, 2) << "a whole bar a second";
        EXPECT_EQ(Real(number_, gv::mPosX), Real(meter, gv::mSX) + half) << "the number rides on the fill";
        EXPECT_EQ(Real(number_, gv::mPosY), 60 - 30);
        Frames(int(c.seconds * 60 / 2) + 2);
        EXPECT_EQ(Real(meter, gv::mYellowBarLength), c.filled) << c.metres;
        EXPECT_EQ(Real(number_, gv::mCurrMeters), c.metres);
        EXPECT_EQ(hud::MeterFull(Real(meter, gv::mCurrentPercentage), 0.00001), c.full);
        Destroy(meter);
        EXPECT_FALSE(Exists(obj::o_DistanceCounterGUI)) << "the meter takes the number with it";
    }
}

TEST(MeterFull, WithinThreeEpsilonsOfOne)
{
    struct Case {
        double share;
        bool full;
    };
    const Case cases[] = {{1, true}, {1 - 2.9e-5, true}, {1 + 2.9e-5, true}, {1 - 3.1e-5, false}, {0.5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(hud::MeterFull(c.share, 0.00001), c.full) << c.share;
}

// Regression: a run over at 0 m has a target share of 0, and the count-up
// divided 0 by 0.
TEST_F(ProgressMeterTest, ARunOverAtZeroMetresShowsZero)
{
    const game_test::UndrawnFrames undrawn;  // the meter is read, not its pixels
    CInstance* meter = StoryMeter(0);
    UntilFilling(meter);
    Frames(5);
    ASSERT_TRUE(game::Get(meter, gv::mStartAnim).Bool());
    const double shown = Real(number_, gv::mCurrMeters);
    EXPECT_FALSE(std::isnan(shown));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(Real(meter, gv::mYellowBarLength), 0);
}

TEST_F(ProgressMeterTest, ThePausedGameHoldsTheWait)
{
    const game_test::UndrawnFrames undrawn;  // the meter is read, not its pixels
    CInstance* meter = StoryMeter(50);
    Frames(60);
    game::SetGlobal(gv::pause, 1);
    Frames(120);
    game::SetGlobal(gv::pause, 0);
    EXPECT_NEAR(UntilFilling(meter), kStartFrame - 60, 1) << "game time stood still while paused";
}

TEST_F(ProgressMeterTest, TheEndlessMeterCountsTheNumberUpLargerInTheMiddle)
{
    const game_test::UndrawnFrames undrawn;  // the meter is read, not its pixels
    number_ = Create(obj::o_DistanceCounterGUI);
    game::Set(number_, gv::mPlayerMeters, 1234.5);
    CInstance* meter = Command_InstanceCreate(obj::o_EndlessProgressMeter, 0, 100);
    EXPECT_NEAR(UntilFilling(meter), 120, 1) << "2 s of game time";
    Frames(62);
    EXPECT_EQ(Real(number_, gv::mTextScale), 1.2);
    EXPECT_EQ(Real(number_, gv::mPosX), 284.5 + 5);
    EXPECT_EQ(Real(number_, gv::mPosY), 100 - 24);
    EXPECT_EQ(Real(number_, gv::mCurrMeters), 1234.5) << "counted up in a second";
}

// End to end: what the story meter leaves in the pre-processing surface.
TEST_F(ProgressMeterTest, TheFilledBarIsYellowTheRestRedAndTheFlagShowsTheFinish)
{
    struct Case {
        double metres;
        bool full;
    };
    // Surfaces do not outlive the display's settling after the start-up.
    Frames(20);
    for (const Case& c : {Case{50, false}, Case{100, true}}) {
        const int32_t surface = Surface();
        CInstance* meter = StoryMeter(c.metres);
        Frames(kStartFrame + 70);
        const double left = Real(meter, gv::mSX);
        int rgb[3];
        Pixel(surface, left + 10, 58, rgb);
        EXPECT_GT(rgb[0], 200) << c.metres << ": filled part";
        EXPECT_GT(rgb[1], 180) << c.metres << ": filled part is yellow";
        Pixel(surface, left + 110, 58, rgb);
        if (c.full) {
            EXPECT_GT(rgb[1], 180) << "a full bar is yellow to its end";
        } else {
            EXPECT_GT(rgb[0], 200) << "the rest is red";
            EXPECT_LT(rgb[1], 40) << "the rest is red";
        }
        Pixel(surface, left + 1, 61, rgb);
        EXPECT_LT(rgb[0], 200) << c.metres << ": the shade shows below the band";
        // The flag stands right of the bar: red while unfinished, green for
        // a finished level.
        Pixel(surface, Real(meter, gv::mEX) + 10, 56, rgb);
        EXPECT_EQ(rgb[1] > rgb[0], c.full) << "green for a finished level, else red";
        Destroy(meter);
    }
}

}  // namespace
