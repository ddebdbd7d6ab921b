// The attack objects one by one on a raised boss in the play room (the
// controller removed, so the test starts each attack): how long each
// lasts, the smoke and rumble cadence, the arrival, the wind-up's sink, the
// three kinds of charge with their speeds, the layouts they ask of the
// platform spawner, and the hit-stop that freezes all but the entrance.
// The boss is put inside the play area that the game's own scripts answer,
// so that the charges run until the test has seen what it looks for.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "tests/game/bosses/BossStage.h"
#include "tests/game/common/UndrawnFrames.h"

GAME_BUILTIN(audio_is_playing)
GAME_BUILTIN(audio_sound_get_pitch)
GAME_BUILTIN(lengthdir_x)
GAME_BUILTIN(lengthdir_y)
GAME_BUILTIN(point_direction)
GAME_BUILTIN(camera_get_view_x)
GAME_BUILTIN(camera_get_view_y)
GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(camera_get_view_height)
GAME_BUILTIN_VARIABLE(view_camera)

namespace boss_test {
namespace {

double Stored(double v) { return double(float(v)); }

class AttackPatternsTest : public BossStage {
protected:
    void SetUp() override
    {
        BossStage::SetUp();
        // The attacks are read from their objects, never from the screen:
        // their frames step without draw events.
        undrawn_.emplace();
        body_ = RaiseBoss();
        ASSERT_NE(body_, nullptr);
        Destroy(First(obj::o_BossController));
        Clear();
        spawner_ = First(obj::o_BossPlatformSpawner);
        ASSERT_NE(spawner_, nullptr);
        Centred();
    }

    void Clear()
    {
        for (int attack = obj::o_BossFirstEntrance01; attack <= obj::o_BossChargeSideLeft; ++attack)
            for (CInstance* running : All(attack))
                Destroy(running);
    }

    // The boss facing up in the middle of the play area, its chain straight.
    void Centred()
    {
        game::CallScript(scr::boss_set_position, nullptr, nullptr, {MidX(), MidY(), 90});
    }

    static double MidX() { return (Left() + Right()) / 2; }
    static double MidY() { return (Top() + Bottom()) / 2; }

    // Frames until no instance of the object is left.
    int FramesToEnd(int object, double dt, int limit = 400)
    {
        for (int frame = 1; frame <= limit; ++frame) {
            Step(dt);
            if (Count(object) == 0)
                return frame;
        }
        return -1;
    }

    CInstance* body_ = nullptr;
    CInstance* spawner_ = nullptr;
    std::optional<game_test::UndrawnFrames> undrawn_;
};

TEST_F(AttackPatternsTest, EachTimedAttackLastsItsDuration)
{
    const struct {
        int object;
        int frames;  // of a tenth of a second
    } cases[] = {
        {obj::o_BossFirstEntrance01, 30},       {obj::o_BossFirstCharge01, 23},
        {obj::o_BossBottomCenterAppearance, 20}, {obj::o_BossBottomLeftAppearance, 20},
        {obj::o_BossBottomRightAppearance, 20},  {obj::o_BossLeftAppearance, 20},
        {obj::o_BossRightAppearance, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        Create(c.object);
        EXPECT_EQ(FramesToEnd(c.object, 0.1), c.frames);
        Centred();
    }
}

TEST_F(AttackPatternsTest, SmokePairsComeEveryFifthOfASecondEachRestartingTheRumble)
{
    // 0.15 s frames: the remainder carries, so pairs come in frames 1-4
    // (bottom and side warnings start with one due), not in 5, again in 6.
    const struct {
        int object;
        double startElapsed;
        std::vector<bool> pairs;
    } cases[] = {
        {obj::o_BossBottomCenterAppearance, 0.2, {true, true, true, true, false, true, true}},
        {obj::o_BossLeftAppearance, 0.2, {true, true, true, true, false, true, true}},
        {obj::o_BossFirstEntrance01, 0, {false, true, true, true, false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        CInstance* warning = Create(c.object);
        double elapsed = c.startElapsed;
        double rumble = Real(warning, gv::mRumbleSnd);
        EXPECT_EQ(rumble >= 0, c.object == obj::o_BossFirstEntrance01);  // only the first starts one at once
        for (size_t i = 0; i < c.pairs.size(); ++i) {
            SCOPED_TRACE(i);
            Step(0.15);
            elapsed += 0.15;
            if (c.pairs[i])
                elapsed -= 0.2;
            EXPECT_NEAR(Real(warning, gv::mSmokeElapsed), elapsed, 1e-9);
            const double now = Real(warning, gv::mRumbleSnd);
            EXPECT_EQ(now != rumble, c.pairs[i]);
            if (c.pairs[i]) {
                EXPECT_GE(now, 0);
                if (rumble >= 0) {
                    EXPECT_FALSE(game::Call(bi::audio_is_playing, nullptr, nullptr, {rumble}).Bool());
                }
            }
            rumble = now;
        }
        Destroy(warning);
    }
}

TEST_F(AttackPatternsTest, WithSoundOffNoRumbleIsKept)
{
    game::SetOf(obj::o_SaveData, gv::playSound, 0);
    for (int object : {obj::o_BossFirstEntrance01, obj::o_BossBottomCenterAppearance}) {
        CInstance* warning = Create(object);
        for (int i = 0; i < 4; ++i) {
            Step(0.15);
            EXPECT_EQ(Real(warning, gv::mRumbleSnd), -4);
        }
        Destroy(warning);
    }
}

TEST_F(AttackPatternsTest, PlayAudioHonoursTheSoundSwitchAndSetsAPitchOtherThanOne)
{
    const double plain = game::CallScript(scr::play_audio, nullptr, nullptr, {snd::snd_17, 10, false, 1}).Real();
    ASSERT_GE(plain, 0);
    EXPECT_EQ(game::Call(bi::audio_sound_get_pitch, nullptr, nullptr, {plain}).Real(), 1);
    const double pitched = game::CallScript(scr::play_audio, nullptr, nullptr, {snd::snd_17, 10, false, 0.85}).Real();
    EXPECT_NEAR(game::Call(bi::audio_sound_get_pitch, nullptr, nullptr, {pitched}).Real(), 0.85, 1e-6);
    game::SetOf(obj::o_SaveData, gv::playSound, 0);
    EXPECT_EQ(game::CallScript(scr::play_audio, nullptr, nullptr, {snd::snd_17, 10, false, 1}).Real(), -4);
}

// The arrival shakes the camera, and its target follows the view: each
// step is measured against the view as that step found it, so that the
// test holds whatever the shake's offsets.
TEST_F(AttackPatternsTest, TheArrivalClosesTenTimesTheStepOfTheGapAndEndsWithinAPixel)
{
    game::SetGlobal(gv::topOffset, 12);
    const game::Value camera = game::Get(player_, bv::view_camera, 0);
    // The arrival shakes the camera: its target is the view as it stands
    // when the step begins (the camera moves at the end of the frame).
    double tx = 0;
    double ty = 0;
    const auto aim = [&] {
        tx = game::Call(bi::camera_get_view_x, nullptr, nullptr, {camera}).Real() +
             game::Call(bi::camera_get_view_width, nullptr, nullptr, {camera}).Real() / 2;
        ty = game::Call(bi::camera_get_view_y, nullptr, nullptr, {camera}).Real() +
             game::Call(bi::camera_get_view_height, nullptr, nullptr, {camera}).Real() - 70 - 12;
    };
    aim();
    Place(body_, tx + 40, ty + 200);
    Create(obj::o_BossFirstEntrance02);
    CInstance* head = First(obj::o_BossHead);
    EXPECT_EQ(game::Get(head, gv::mJawAngleOffset).Real(), 24);  // opening from closed
    Step(0);
    EXPECT_EQ(X(body_), tx + 40);  // no game time, no movement
    int frames = 0;
    bool arriving = true;
    while (arriving && frames < 100) {
        aim();
        const double bx = X(body_);
        const double by = Y(body_);
        Step(0.02);
        ++frames;
        SCOPED_TRACE(frames);
        EXPECT_EQ(X(body_), Stored(bx + (tx - bx) * 10 * 0.02));
        EXPECT_EQ(Y(body_), Stored(by + (ty - by) * 10 * 0.02));
        // It ends in the step that brings the body within a pixel, and only then.
        arriving = Count(obj::o_BossFirstEntrance02) > 0;
        EXPECT_EQ(std::hypot(X(body_) - tx, Y(body_) - ty) < 1, !arriving);
    }
    EXPECT_FALSE(arriving);
    EXPECT_EQ(game::Get(head, gv::mJawAngleOffset).Real(), -10);  // the closing tween starts from open
}

TEST_F(AttackPatternsTest, TheWindUpOpensTheMouthAtOnePointFiveSecondsAndSinksWhileAtMostFour)
{
    const double y0 = Y(body_);
    CInstance* windUp = Create(obj::o_BossFirstCharge01);
    CInstance* head = First(obj::o_BossHead);
    // Frame by frame (0.1 s): the sinking so far, and whether the mouth is open.
    for (int frame = 1; frame <= 22; ++frame) {
        SCOPED_TRACE(frame);
        Step(0.1);
        const int sinks = frame < 16 ? 0 : std::min(frame - 15, 3);
        EXPECT_EQ(Real(windUp, gv::mMouthState), frame >= 15 ? 1 : 0);
        EXPECT_NEAR(Real(windUp, gv::mHeadLoweredAmt), 1.5 * sinks, 1e-9);
        EXPECT_NEAR(Y(body_), y0 + 1.5 * sinks, 1e-4);
    }
    Step(0.1);
    EXPECT_EQ(Count(obj::o_BossFirstCharge01), 0);
    EXPECT_EQ(game::Get(head, gv::mTrembleOffsetX).Real(), 0);
    EXPECT_EQ(game::Get(head, gv::mTrembleOffsetY).Real(), 0);
}

TEST_F(AttackPatternsTest, TheFirstChargeTurnsAwayAtTwoHundredTwentyAndStartsTheFightAfterASecond)
{
    CInstance* charge = Create(obj::o_BossFirstCharge02);
    const double target = Real(charge, gv::mTargetDir);
    ASSERT_TRUE(target == 0 || target == 180);
    EXPECT_EQ(Real(spawner_, gv::mTargetState), target == 180 ? 5 : 4);
    EXPECT_EQ(Real(spawner_, gv::mInnerState), 2);
    const double bx = X(body_);
    const double by = Y(body_);
    Step(0.05);
    const double heading = 90 + (target - 90) * 4 * 0.05;
    EXPECT_EQ(Real(body_, gv::mDirection), heading);
    EXPECT_EQ(X(body_), Stored(bx + game::Call(bi::lengthdir_x, nullptr, nullptr, {220, heading}).Real() * 0.05));
    EXPECT_EQ(Y(body_), Stored(by + game::Call(bi::lengthdir_y, nullptr, nullptr, {220, heading}).Real() * 0.05));
    // Kept in view, the charge reaches its one-second mark.
    const struct {
        bool dead;
    } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dead);
        Destroy(charge);
        charge = Create(obj::o_BossFirstCharge02);
        game::SetOf(obj::o_GlobalVars, gv::startScrollingOnContinue, false);
        if (c.dead)
            KillPlayer();
        for (int frame = 1; frame <= 5; ++frame) {
            Centred();
            Step(0.25);
            ASSERT_EQ(Count(obj::o_BossFirstCharge02), 1);
            EXPECT_EQ(Real(charge, gv::mPlayingMusic), frame == 5 ? 1 : 0) << frame;
        }
        EXPECT_EQ(game::GetOf(obj::o_GlobalVars, gv::startScrollingOnContinue).Bool(), c.dead);
        RevivePlayer();
    }
}

TEST_F(AttackPatternsTest, StraightChargesRiseAtTheAttackSpeedSwayingEightPixels)
{
    const struct {
        int object;
        double offset;
    } cases[] = {{obj::o_BossChargeStraight, 0}, {obj::o_BossChargeStraightLeft, -60}, {obj::o_BossChargeStraightRight, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        CInstance* charge = Create(c.object);
        const double startX = Centre() + c.offset;
        EXPECT_EQ(X(body_), Stored(startX));
        EXPECT_EQ(Y(body_), Stored(Bottom()));
        EXPECT_EQ(Real(body_, gv::mDirection), 90);
        EXPECT_EQ(Real(charge, gv::mBossInitialX), Stored(startX));
        // The rise, from the middle of the play area so that it stays in view.
        Centred();
        game::Set(charge, gv::mBossInitialX, X(body_));
        const double x0 = X(body_);
        double y = Y(body_);
        for (int frame = 1; frame <= 2; ++frame) {
            Step(0.05);
            ASSERT_EQ(Count(c.object), 1);
            y = Stored(y - 0.05 * 200);
            EXPECT_NEAR(Real(charge, gv::mWaveElapsed), 0.5 * frame, 1e-12);
            EXPECT_EQ(X(body_), Stored(x0 + std::sin(0.5 * frame) * 8));
            EXPECT_EQ(Y(body_), y);
        }
        Destroy(charge);
    }
}

TEST_F(AttackPatternsTest, SideChargesCrossAtPointFourFiveOfTheSpeedBendingUpAndSlowTheScroll)
{
    const struct {
        int object;
        double dir, heading;
    } cases[] = {{obj::o_BossChargeSideRight, -1, 180}, {obj::o_BossChargeSideLeft, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        game::Set(body_, gv::mSideChargePosY, MidY());
        CInstance* charge = Create(c.object);
        EXPECT_EQ(Real(logic_, gv::scrollSpeedModifier), 0.25);
        EXPECT_EQ(X(body_), Stored(c.dir < 0 ? Right() : Left()));
        EXPECT_EQ(Y(body_), Stored(MidY()));
        EXPECT_EQ(Real(body_, gv::mDirection), c.heading);
        double x = X(body_), y = Y(body_), rise = 0;
        for (int frame = 1; frame <= 3; ++frame) {
            SCOPED_TRACE(frame);
            Step(0.1);
            ASSERT_EQ(Count(c.object), 1);
            const double px = x, py = y;
            y = Stored(y + 0.1 * -200 * rise);
            x = Stored(x + 0.1 * 200 * 0.45 * c.dir);
            rise += 0.1 * 0.25;
            EXPECT_EQ(X(body_), x);
            EXPECT_EQ(Y(body_), y);
            EXPECT_NEAR(Real(charge, gv::mYModifier), rise, 1e-12);
            EXPECT_EQ(Real(body_, gv::mDirection),
                      game::Call(bi::point_direction, nullptr, nullptr, {px, py, x, y}).Real());
        }
        // Stands still while paused, even with game time given.
        game::SetGlobal(gv::pause, 1);
        Step(0.1);
        game::SetGlobal(gv::pause, 0);
        Step(0);
        EXPECT_EQ(X(body_), x);
        EXPECT_NEAR(Real(charge, gv::mYModifier), rise, 1e-12);
        Destroy(charge);
        EXPECT_EQ(Real(logic_, gv::scrollSpeedModifier), 1);
        Centred();
    }
}

TEST_F(AttackPatternsTest, WarningsAskThePlatformSpawnerForALayoutClearOfThePath)
{
    const struct {
        int object;
        int layout;
        bool atCreation;
    } cases[] = {
        {obj::o_BossBottomCenterAppearance, 0, false}, {obj::o_BossBottomLeftAppearance, 3, false},
        {obj::o_BossBottomRightAppearance, 2, false},  {obj::o_BossLeftAppearance, 1, true},
        {obj::o_BossRightAppearance, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        game::Set(spawner_, gv::mState, 6);
        game::Set(spawner_, gv::mTargetState, -4);
        game::Set(spawner_, gv::mInnerState, 0);
        CInstance* warning = Create(c.object);
        EXPECT_EQ(Real(spawner_, gv::mTargetState), c.atCreation ? c.layout : -4);
        if (c.atCreation) {
            Destroy(warning);
            continue;
        }
        for (int frame = 1; frame <= 14; ++frame) {  // at 1.5 s, half a second before the end, it is due
            Step(0.1);
            ASSERT_EQ(Real(spawner_, gv::mTargetState), -4) << frame;
        }
        Step(0.1);
        EXPECT_EQ(Real(spawner_, gv::mTargetState), c.layout);
        EXPECT_EQ(Real(spawner_, gv::mInnerState), 2);
        // Once the spawner shows the layout, no more requests.
        game::Set(spawner_, gv::mState, c.layout);
        game::Set(spawner_, gv::mInnerState, 1);
        game::Set(spawner_, gv::mTargetState, -4);
        Step(0.1);
        EXPECT_EQ(Real(spawner_, gv::mTargetState), -4);
        Destroy(warning);
    }
}

TEST_F(AttackPatternsTest, TheHitStopFreezesEveryAttackButTheEntrance)
{
    // What moves in a step of each attack when nothing holds it.
    const struct {
        int object;
        bool carriesOn;
    } cases[] = {
        {obj::o_BossFirstEntrance01, true},          {obj::o_BossFirstEntrance02, true},
        {obj::o_BossFirstCharge01, false},           {obj::o_BossFirstCharge02, false},
        {obj::o_BossBottomCenterAppearance, false},  {obj::o_BossBottomLeftAppearance, false},
        {obj::o_BossBottomRightAppearance, false},   {obj::o_BossChargeStraight, false},
        {obj::o_BossChargeStraightLeft, false},      {obj::o_BossChargeStraightRight, false},
        {obj::o_BossLeftAppearance, false},          {obj::o_BossRightAppearance, false},
        {obj::o_BossChargeSideLeft, false},          {obj::o_BossChargeSideRight, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        game::Set(body_, gv::mSideChargePosY, MidY());
        Place(body_, MidX() + 30, MidY() + 30);  // away from the entrance's target
        CInstance* attack = Create(c.object);
        CInstance* pause = Create(obj::o_DamagePause);
        // The attack's timers (those it has; 0 for the others) and the body.
        const auto timer = [&](const CodeVariableRef& variable) {
            const game::Value value = game::Get(attack, variable);
            return value.IsUndefined() ? 0.0 : value.Real();
        };
        const auto snapshot = [&] {
            return std::vector<double>{X(body_),
                                       Y(body_),
                                       timer(gv::mDuration),
                                       timer(gv::mSmokeElapsed),
                                       timer(gv::mWaveElapsed),
                                       timer(gv::mYModifier),
                                       timer(gv::mElapsed)};
        };
        const std::vector<double> before = snapshot();
        Step(0.05);  // the arrival covers half its way
        ASSERT_EQ(Count(c.object), 1);
        EXPECT_EQ(snapshot() != before, c.carriesOn);
        Destroy(pause);
        Destroy(attack);
        Centred();
    }
}

}  // namespace
}  // namespace boss_test
