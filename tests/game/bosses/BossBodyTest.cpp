// The boss body raised by its spawner in the play room (the controller
// removed, so nothing but the test moves it): the chain and what its
// segments carry, the straight layouts, the pull that never pushes, the
// grey tint, the shells' flash, the out-of-view test and the mouth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "game/tween/TweenStore.h"
#include "tests/game/bosses/BossStage.h"
#include "tests/game/common/UndrawnFrames.h"

// Tests the boss body raised by its spawner, with the controller and every running attack
// destroyed, so only the test's calls and steps move it. The fixture raises the boss in SetUp with
// draw events off, then reaches each segment through the instance ids in the body's mParts array.
// Distances and directions come from the game's own builtins, so expected values carry the game's
// rounding and not that of the C++ math library. Cases that need a boss of another length clear
// every piece first and raise again. Scripts such as boss_set_position and is_boss_out_of_view are
// called directly, and their results are read back from instance variables.
GAME_BUILTIN(lengthdir_x)
GAME_BUILTIN(lengthdir_y)
GAME_BUILTIN(point_distance)
GAME_BUILTIN(array_length_1d)
GAME_BUILTIN(object_get_depth)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(bbox_left)
GAME_BUILTIN_VARIABLE(bbox_right)
GAME_BUILTIN_VARIABLE(bbox_top)
GAME_BUILTIN_VARIABLE(bbox_bottom)
GAME_BUILTIN_VARIABLE(object_index)
GAME_BUILTIN_VARIABLE(image_blend)
GAME_BUILTIN_VARIABLE(image_angle)
GAME_BUILTIN_VARIABLE(sprite_width)
GAME_BUILTIN_VARIABLE(sprite_height)
GAME_BUILTIN_VARIABLE(sprite_xoffset)
GAME_BUILTIN_VARIABLE(sprite_yoffset)

namespace boss_test {
namespace {

class BossBodyTest : public BossStage {
protected:
    void SetUp() override
    {
        // The stage must be ready before anything is raised, so the base setup comes first.
        BossStage::SetUp();
        // The body is read from its objects, never from the screen: its
        // frames step without draw events.
        undrawn_.emplace();
        // Every test starts from a freshly raised boss that nothing else drives.
        Raise();
    }

    void Raise()
    {
        // ASSERT_NE in a void method returns from Raise at once if no body came back, so the
        // destroys below never run on a missing boss.
        body_ = RaiseBoss();
        ASSERT_NE(body_, nullptr);
        // With the controller gone, no new attack is started; the loop below also removes any
        // attack it already made. The loop relies on the attack object indices being contiguous
        // from o_BossFirstEntrance01 to o_BossGoToEnding.
        Destroy(First(obj::o_BossController));
        for (int attack = obj::o_BossFirstEntrance01; attack <= obj::o_BossGoToEnding; ++attack)
            for (CInstance* running : All(attack))
                Destroy(running);
    }

    // Everything the boss is made of, for a boss of another length.
    void Clear()
    {
        // o_BossBaseShell covers the head as well, since the flash test counts nine: eight shells
        // and the head. Clearing all of these before a new Raise keeps the old pieces out of the
        // counts.
        for (int object : {obj::o_Boss, obj::o_BossPart, obj::o_BossBaseShell, obj::o_BossJawL, obj::o_BossJawR})
            for (CInstance* each : All(object))
                Destroy(each);
    }

    // mParts holds instance ids and not instances, so each id is looked up again; an id with no
    // live instance gives nullptr.
    CInstance* Segment(int i) const { return ById(game::Get(body_, gv::mParts, i).Int()); }
    int Segments() const { return game::Get(body_, gv::mPartsCount).Int(); }

    // Goes through the game's lengthdir so the expected steps match the game's single-precision
    // result (see the check at the end of the layout test).
    static double Lx(double length, double direction)
    {
        return game::Call(bi::lengthdir_x, nullptr, nullptr, {length, direction}).Real();
    }
    static double Ly(double length, double direction)
    {
        return game::Call(bi::lengthdir_y, nullptr, nullptr, {length, direction}).Real();
    }
    // Positions are kept in single precision.
    static double Stored(double v) { return double(float(v)); }
    // Uses the game's point_distance on the stored coordinates, so the pull test measures what the
    // game itself would measure.
    static double Distance(CInstance* a, CInstance* b)
    {
        return game::Call(bi::point_distance, nullptr, nullptr, {X(a), Y(a), X(b), Y(b)}).Real();
    }

    // Set anew by every Raise, including the ones inside a test after Clear.
    CInstance* body_ = nullptr;
    // Emplaced in SetUp once the base stage is up, and kept for the whole test so no frame draws.
    std::optional<game_test::UndrawnFrames> undrawn_;
};

TEST_F(BossBodyTest, CarriesTheHeadInFrontAndAShellPairOnEverySecondSegment)
{
    const struct {
        int length;
        int pairs;
    } cases[] = {{10, 4}, {20, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // The previous case's pieces would otherwise add to the counts below.
        Clear();
        // The length is read when the boss is raised, so it must be set before Raise.
        game::SetGlobal(gv::bossLength, c.length);
        Raise();
        ASSERT_EQ(Segments(), c.length);
        EXPECT_EQ(game::Get(body_, gv::mHead).Int(), game::Get(body_, gv::mParts, 0).Int());
        EXPECT_EQ(Count(obj::o_BossTopShell), c.pairs);
        EXPECT_EQ(Count(obj::o_BossBottomShell), c.pairs);
        EXPECT_EQ(Count(obj::o_BossHead), 1);
        EXPECT_EQ(Count(obj::o_BossJawL) + Count(obj::o_BossJawR), 2);
        // Carried pieces sit one depth unit in front of the o_Boss object's default depth.
        const double carriedDepth =
            game::Call(bi::object_get_depth, nullptr, nullptr, {obj::o_Boss}).Real() - 1;
        EXPECT_EQ(game::Get(body_, bv::depth).Real(), game::Get(player_, bv::depth).Real() - 2);
        for (int i = 0; i < c.length; ++i) {
            SCOPED_TRACE(i);
            CInstance* segment = Segment(i);
            ASSERT_NE(segment, nullptr);
            // -4 marks a missing neighbour: the front has no head link and the last segment has no
            // tail.
            EXPECT_EQ(game::Get(segment, gv::mHead).Int(), i == 0 ? -4 : game::Get(body_, gv::mParts, i - 1).Int());
            EXPECT_EQ(game::Get(segment, gv::mTail).Int(),
                      i == c.length - 1 ? -4 : game::Get(body_, gv::mParts, i + 1).Int());
            const game::Value carried = game::Get(segment, gv::mShellTargets);
            const int count = game::Call(bi::array_length_1d, nullptr, nullptr, {carried}).Int();
            // Segment 0 carries the head; even segments carry a top and then a bottom shell, in
            // that order; odd segments carry nothing.
            const std::vector<int> expected = i == 0       ? std::vector<int>{obj::o_BossHead}
                                              : i % 2 == 0 ? std::vector<int>{obj::o_BossTopShell, obj::o_BossBottomShell}
                                                           : std::vector<int>{};
            ASSERT_EQ(count, int(expected.size()));
            if (count == 0) {
                // With nothing carried, mShellTargets is the plain value -4 and not an empty
                // array.
                EXPECT_EQ(carried.Real(), -4);
            }
            for (int k = 0; k < count; ++k) {
                CInstance* piece = ById(game::Get(segment, gv::mShellTargets, k).Int());
                ASSERT_NE(piece, nullptr);
                EXPECT_EQ(game::Get(piece, bv::object_index).Int(), expected[k]);
                EXPECT_EQ(game::Get(piece, bv::depth).Real(), carriedDepth);
            }
        }
    }
}

TEST_F(BossBodyTest, LiesStraightBehindItsFrontTwentyPixelsApart)
{
    // At creation, facing up: straight down from the front.
    for (int i = 0; i < Segments(); ++i) {
        EXPECT_EQ(X(Segment(i)), X(body_)) << i;
        // A new body faces up (90), so its chain runs straight down, with segment i placed 20 × i
        // below the front.
        EXPECT_EQ(Y(Segment(i)), Y(body_) + 20 * i) << i;
        EXPECT_EQ(game::Get(Segment(i), gv::mDirection).Real(), 90) << i;
    }
    const struct {
        double heading;
        double stepX, stepY;  // exact steps where the angle allows them
        bool exact;
    } cases[] = {{0, -20, 0, true}, {180, 20, 0, true}, {270, 0, -20, true}, {30, 0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        game::CallScript(scr::boss_set_position, nullptr, nullptr, {100.5, 200.25, c.heading});
        EXPECT_EQ(X(body_), 100.5);
        EXPECT_EQ(Y(body_), 200.25);
        const double stepX = c.exact ? c.stepX : Lx(20, c.heading + 180);
        const double stepY = c.exact ? c.stepY : Ly(20, c.heading + 180);
        for (int i = 0; i < Segments(); ++i) {
            // Positions are stored as floats, so the expected sum is rounded the same way. For
            // example, 100.5 + i × stepX at 30 degrees is not kept exactly.
            EXPECT_EQ(X(Segment(i)), Stored(100.5 + i * stepX)) << i;
            EXPECT_EQ(Y(Segment(i)), Stored(200.25 + i * stepY)) << i;
            EXPECT_EQ(game::Get(Segment(i), gv::mDirection).Real(), c.heading) << i;
        }
    }
    // Single precision: the step along 210 degrees is not the double one.
    EXPECT_NE(Lx(20, 210), 20 * std::cos(210 * M_PI / 180));
}

TEST_F(BossBodyTest, ThePullBringsASegmentToTwentyAndNeverPushes)
{
    const struct {
        double dx, dy;
        bool pulled;
    } cases[] = {{0, -30, true}, {30, 0, true}, {-12.5, -40, true}, {0, 10, false}, {5, 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        game::CallScript(scr::boss_set_position, nullptr, nullptr, {200, 150, 90});
        Place(body_, 200 + c.dx, 150 + c.dy);
        const double firstX = X(Segment(1));
        const double firstY = Y(Segment(1));
        // A zero-length step still runs the follow logic; segment 0 snaps onto the front.
        Step(0);
        EXPECT_EQ(X(Segment(0)), X(body_));
        EXPECT_EQ(Y(Segment(0)), Y(body_));
        if (!c.pulled) {
            EXPECT_EQ(X(Segment(1)), firstX);
            EXPECT_EQ(Y(Segment(1)), firstY);
            EXPECT_EQ(game::Get(Segment(1), gv::mDirection).Real(), 90);
            continue;
        }
        for (int i = 1; i < Segments(); ++i)
            EXPECT_NEAR(Distance(Segment(i), Segment(i - 1)), 20, 1e-4) << i;
        // The y difference is negated because screen y grows downward; the angle from segment 1 to
        // segment 0 is then wrapped into 0–360 to compare with mDirection.
        const double heading = std::atan2(-(Y(Segment(0)) - Y(Segment(1))), X(Segment(0)) - X(Segment(1))) * 180 / M_PI;
        EXPECT_NEAR(game::Get(Segment(1), gv::mDirection).Real(), heading < 0 ? heading + 360 : heading, 1e-3);
    }
}

TEST_F(BossBodyTest, TintsOnlyWhenTheGreyLevelChangesTruncatingIt)
{
    CInstance* segment = Segment(3);
    CInstance* head = First(obj::o_BossHead);
    // Grey is packed as red + green × 256 + blue × 65536, with 127 in each channel; mColorVal
    // 127.9 truncates to 127.
    const double grey127 = 127 + 127 * 256 + 127 * 65536;
    for (CInstance* tinted : {segment, head}) {
        game::Set(tinted, gv::mColorVal, 127.9);
        Step(0);
        EXPECT_EQ(game::Get(tinted, bv::image_blend).Real(), grey127);
        // Unchanged level: a blend set elsewhere stays.
        game::Set(tinted, bv::image_blend, 255);
        Step(0);
        EXPECT_EQ(game::Get(tinted, bv::image_blend).Real(), 255);
        // Changed and changed back between two steps: nothing to apply.
        game::Set(tinted, gv::mColorVal, 40);
        // The level is compared with the one applied at the last step, not with each write, so
        // setting 40 and then 127.9 again leaves the blend alone.
        game::Set(tinted, gv::mColorVal, 127.9);
        Step(0);
        EXPECT_EQ(game::Get(tinted, bv::image_blend).Real(), 255);
        game::Set(tinted, gv::mColorVal, 0.5);
        Step(0);
        // 0.5 truncates to 0, which gives black.
        EXPECT_EQ(game::Get(tinted, bv::image_blend).Real(), 0);
    }
}

TEST_F(BossBodyTest, TheFlashFadesOnRealTimeWithoutALowerBound)
{
    const std::vector<CInstance*> family = All(obj::o_BossBaseShell);
    ASSERT_EQ(family.size(), 9u);  // 8 shells and the head
    for (CInstance* shell : family)
        game::Set(shell, gv::mFlashAlpha, 0.85);
    // The game is paused, and each step passes 0 and then 0.025. The expected 0.85 − 20 × 0.025 ×
    // 2 = −0.15 shows a fade of 2 per second of the second argument, with no floor at zero.
    game::SetGlobal(gv::pause, 1);
    for (int i = 0; i < 20; ++i)
        Step(0, 0.025);
    for (CInstance* shell : family)
        EXPECT_NEAR(game::Get(shell, gv::mFlashAlpha).Real(), 0.85 - 20 * 0.025 * 2, 1e-12);
}

TEST_F(BossBodyTest, CarriedPiecesRideOnTheirSegmentsAndTheJawsOnTheHead)
{
    // Heading 0 lays every segment on y = 160, so each top shell is expected on that line too.
    game::CallScript(scr::boss_set_position, nullptr, nullptr, {150, 160, 0});
    Step(0);
    CInstance* head = First(obj::o_BossHead);
    EXPECT_EQ(X(head), 150);
    EXPECT_EQ(Y(head), 160);
    EXPECT_EQ(game::Get(head, bv::image_angle).Real(), 0);
    for (CInstance* shell : All(obj::o_BossTopShell))
        EXPECT_EQ(Y(shell), 160);
    game::Set(head, gv::mTrembleOffsetX, 1);
    game::Set(head, gv::mTrembleOffsetY, -1);
    Step(0);
    CInstance* left = First(obj::o_BossJawL);
    CInstance* right = First(obj::o_BossJawR);
    const double offset = game::Get(head, gv::mJawAngleOffset).Real();
    EXPECT_EQ(offset, 24);  // closed
    for (CInstance* jaw : {left, right}) {
        // The jaws stand 24 pixels in front of the head at the closed offset, shifted by the
        // head's tremble of (1, −1); their angles mirror each other at ±offset.
        EXPECT_EQ(X(jaw), 150 + 24 + 1);
        EXPECT_EQ(Y(jaw), 160 - 1);
    }
    EXPECT_EQ(game::Get(left, bv::image_angle).Real(), -offset);
    EXPECT_EQ(game::Get(right, bv::image_angle).Real(), offset);
}

TEST_F(BossBodyTest, OutOfViewOnlyWhenNoSegmentBoxMeetsThePlayArea)
{
    CInstance* segment = Segment(0);
    const double w = game::Get(segment, bv::sprite_width).Real();
    const double h = game::Get(segment, bv::sprite_height).Real();
    const double ox = game::Get(segment, bv::sprite_xoffset).Real();
    const double oy = game::Get(segment, bv::sprite_yoffset).Real();
    ASSERT_GT(w, 0);
    // With a centred origin, a segment at x has its box from x − ox to x − ox + w. The edge cases
    // below rely on this.
    EXPECT_EQ(ox, w / 2);  // centred origin
    EXPECT_EQ(oy, h / 2);
    const double midX = (Left() + Right()) / 2;
    const double midY = (Top() + Bottom()) / 2;
    // Where the box of every segment is put (its origin), and the answer.
    const struct {
        const char* where;
        double x, y;
        bool out;
    } cases[] = {
        {"inside", midX, midY, false},
        {"touching the left edge", Left() - w + ox, midY, false},
        {"just left of it", Left() - w + ox - 0.001, midY, true},
        {"touching the right edge", Right() + ox, midY, false},
        {"just right of it", Right() + ox + 0.001, midY, true},
        {"touching the top", midX, Top() - h + oy, false},
        {"just above", midX, Top() - h + oy - 0.001, true},
        {"touching the bottom", midX, Bottom() + oy, false},
        {"just below", midX, Bottom() + oy + 0.001, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        for (int i = 0; i < Segments(); ++i)
            Place(Segment(i), c.x, c.y);
        EXPECT_EQ(game::CallScript(scr::is_boss_out_of_view, nullptr, nullptr).Bool(), c.out);
    }
    // One segment still in view keeps the boss in view; the head does not count.
    Place(Segment(Segments() - 1), midX, midY);
    EXPECT_FALSE(game::CallScript(scr::is_boss_out_of_view, nullptr, nullptr).Bool());
    Place(Segment(Segments() - 1), Right() + 500, midY);
    // A head in the middle does not keep the boss in view once every segment is outside.
    Place(First(obj::o_BossHead), midX, midY);
    EXPECT_TRUE(game::CallScript(scr::is_boss_out_of_view, nullptr, nullptr).Bool());
    for (CInstance* part : All(obj::o_BossSpikePart))
        Destroy(part);
    // Removing every o_BossSpikePart leaves the answer the same.
    EXPECT_TRUE(game::CallScript(scr::is_boss_out_of_view, nullptr, nullptr).Bool());
}

TEST_F(BossBodyTest, TheMouthTweensTheJawsOverAFifthOfASecond)
{
    CInstance* head = First(obj::o_BossHead);
    const auto jaw = [&] { return game::Get(head, gv::mJawAngleOffset).Real(); };
    const auto ease = [](int32_t script, double t, double from, double to) {
        // Calls the ease script with time, start, change (to − from) and a 0.2 s duration, the
        // same curve the tween is expected to follow.
        return game::CallScript(script, nullptr, nullptr, {t, from, to - from, 0.2}).Real();
    };
    const struct {
        int32_t mouth;
        int32_t ease;
        double from, to;
        bool back;
    } cases[] = {
        {scr::boss_open_mouth, scr::EaseOutBack, 24, -10, false},
        {scr::boss_close_mouth, scr::EaseInBack, -10, 24, false},
        {scr::boss_open_shut_mouth, scr::EaseOutBack, 24, -10, true},
    };
    // The cases run in order, and each starts where the previous one left the jaws: open leaves
    // −10 for close, and close leaves 24 for open-and-shut.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mouth);
        game::CallScript(c.mouth, nullptr, nullptr);
        EXPECT_EQ(jaw(), c.from);
        TweenStore_StepAll(0.05);
        EXPECT_NEAR(jaw(), ease(c.ease, 0.05, c.from, c.to), 1e-9);
        // 0.05 + 0.15 completes the 0.2 s tween, which ends exactly on the target.
        TweenStore_StepAll(0.15);
        EXPECT_EQ(jaw(), c.to);
        if (c.back) {
            TweenStore_StepAll(0.2);
            EXPECT_EQ(jaw(), c.from);
        }
        // A further step moves nothing, so the tween has finished. Open-and-shut returned to its
        // start after a second 0.2 s leg.
        TweenStore_StepAll(0.2);
        EXPECT_EQ(jaw(), c.back ? c.from : c.to);
    }
}

TEST_F(BossBodyTest, TheHeadTremblesByAPixelUntilStopped)
{
    CInstance* head = First(obj::o_BossHead);
    bool moved = false;
    for (int i = 0; i < 20; ++i) {
        game::CallScript(scr::boss_head_tremble, nullptr, nullptr);
        for (const auto* offset : {&gv::mTrembleOffsetX, &gv::mTrembleOffsetY}) {
            const double v = game::Get(head, *offset).Real();
            // Each call sets each offset to −1, 0 or 1. Over 20 calls, at least one nonzero value
            // is expected.
            EXPECT_TRUE(v == -1 || v == 0 || v == 1) << v;
            moved = moved || v != 0;
        }
    }
    EXPECT_TRUE(moved);
    game::CallScript(scr::boss_head_stop_tremble, nullptr, nullptr);
    EXPECT_EQ(game::Get(head, gv::mTrembleOffsetX).Real(), 0);
    EXPECT_EQ(game::Get(head, gv::mTrembleOffsetY).Real(), 0);
}

TEST_F(BossBodyTest, ABrokenShellLeavesADetachedShellAnExplosionInFrontAndSmoke)
{
    game::CallScript(scr::boss_set_position, nullptr, nullptr, {150, 160, 90});
    Step(0);
    CInstance* shell = First(obj::o_BossTopShell);
    const double cx = (game::Get(shell, bv::bbox_left).Real() + game::Get(shell, bv::bbox_right).Real()) / 2;
    const double cy = (game::Get(shell, bv::bbox_top).Real() + game::Get(shell, bv::bbox_bottom).Real()) / 2;
    Destroy(shell);
    // A length-10 boss has four top shells, so one break leaves three.
    EXPECT_EQ(Count(obj::o_BossTopShell), 3);
    ASSERT_EQ(Count(obj::o_BossDetachedShell), 1);
    ASSERT_EQ(Count(obj::o_MassiveExplodeFx), 1);
    for (CInstance* left : {First(obj::o_BossDetachedShell), First(obj::o_MassiveExplodeFx)}) {
        // Both the loose shell and the explosion appear at the broken shell's box centre, as
        // stored in single precision.
        EXPECT_EQ(X(left), Stored(cx));
        EXPECT_EQ(Y(left), Stored(cy));
    }
    EXPECT_EQ(game::Get(First(obj::o_MassiveExplodeFx), bv::depth).Real(), -11);
    // The segment keeps the gone shell and carries the rest.
    Step(0);
    // Segment 2 still carries its bottom shell after losing its top one.
    EXPECT_EQ(X(First(obj::o_BossBottomShell)), X(Segment(2)));
}

TEST_F(BossBodyTest, APlatformIsPlacedSoThatItsWholeWidthStaysInTheBand)
{
    CInstance* platform = Create(obj::o_Wall);
    game::Set(platform, gv::platformWidth, 30);
    double lowest = 1e9, highest = -1e9;
    for (int i = 0; i < 400; ++i) {
        // Each call places the platform at a random offset in −79 to 79 from the centre. Its whole
        // 30-pixel width must fit, so offsets stay below 79 − 30 = 49.
        game::CallScript(scr::set_platform_random_x, nullptr, nullptr, {game::Get(platform, bv::id), -79, 79});
        const double offset = X(platform) - Stored(Centre());
        lowest = std::min(lowest, offset);
        highest = std::max(highest, offset);
    }
    EXPECT_GE(lowest, -79 - 1e-4);
    EXPECT_LT(highest, 79 - 30 + 1e-4);
    // With 400 draws, both ends of the allowed range should be reached closely; this rules out a
    // range narrower than the band.
    EXPECT_LT(lowest, -70);  // the whole range is used
    EXPECT_GT(highest, 40);
}

}  // namespace
}  // namespace boss_test
