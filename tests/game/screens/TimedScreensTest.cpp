// The screens that move on by themselves: the splash after 2.5 s of game
// time (to the intro only when it is due on a first pass), the instructions
// after 4 s, the hall of fame with its arrival at 1 s and its exit after 4 s;
// and every timer of these screens, the title and the intro standing still
// while the game is paused, where the entrance tweens go on in real time.
#include <gtest/gtest.h>

#include <optional>

#include "tests/game/common/UndrawnFrames.h"
#include "tests/game/screens/ScreenGame.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)
GAME_BUILTIN_VARIABLE(y)

namespace screens_test {
namespace {

constexpr double kStep = 1.0 / 60;

class TimedScreensTest : public ScreenGame {
protected:
    void SetUp() override
    {
        ScreenGame::SetUp();
        StartFixed();
        // The timers are read from their objects, never from the screen:
        // their frames step undrawn.
        undrawn_.emplace();
    }

    // The controller's timer put `before` seconds short of its limit.
    static void ShortOf(CInstance* controller, double limit, double before)
    {
        game::Set(controller, gv::mElapsed, limit - before);
    }

    std::optional<game_test::UndrawnFrames> undrawn_;
};

TEST_F(TimedScreensTest, SplashShowsTwoAndAHalfSecondsThenTheIntroOnlyWhenDueOnAFirstPass)
{
    const struct {
        int playCutscene, firstPlay, room;
    } cases[] = {{1, 1, rm::intro}, {0, 1, rm::title}, {1, 0, rm::title}, {0, 0, rm::title}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.playCutscene << k.firstPlay);
        game::SetOf(obj::o_SaveData, gv::playCutscene, k.playCutscene);
        game::SetOf(obj::o_GlobalVars, gv::firstPlay, k.firstPlay);
        GoTo(rm::splash);
        CInstance* logo = First(obj::o_SplashLogo);
        ASSERT_NE(logo, nullptr);
        EXPECT_DOUBLE_EQ(Real(logo, bv::image_xscale), 1.25);
        EXPECT_DOUBLE_EQ(Real(logo, bv::y), 320 / 2 - 20);
        // Counted in game time, frame by frame: 2.5 s is 150 steps and the
        // screen changes in the first step past it. The first case counts
        // them all; the others, which differ only in where the screen
        // leads, count the last ten.
        int due = 150;
        if (&k != cases) {
            due = 10;
            ShortOf(logo, 2.5, due * kStep);
        }
        const int frames = FramesUntil([] { return Room() != rm::splash; }, 200);
        EXPECT_GE(frames, due);
        EXPECT_LE(frames, due + 1);
        EXPECT_EQ(Room(), k.room);
    }
}

TEST_F(TimedScreensTest, TheLimitsAreStrictAndTheArrivalComesAtOneSecondOrMore)
{
    GoTo(rm::splash);
    ShortOf(First(obj::o_SplashLogo), 2.5, kStep);
    Frame();
    EXPECT_EQ(Room(), rm::splash) << "exactly 2.5 s is not past it";
    Frame();
    EXPECT_NE(Room(), rm::splash);

    GoTo(rm::halloffame);
    CInstance* fame = First(obj::o_HallOfFameLogic);
    ShortOf(fame, 1, kStep + 0.001);
    Frame();
    EXPECT_EQ(Real(fame, gv::mPlayedMusic), 0);
    const int32_t before = SoundMark();
    Frame();
    EXPECT_EQ(Real(fame, gv::mPlayedMusic), 1);
    EXPECT_EQ(SoundMark() - before, 3) << "sounds 34 and 8 (and the mark)";
    Frames(30);
    EXPECT_EQ(SoundMark() - before, 4) << "only once";
}

TEST_F(TimedScreensTest, InstructionsLeadToThePlayRoomAfterFourSeconds)
{
    GoTo(rm::instructions);
    CInstance* logic = First(obj::o_InstructionLogic);
    ASSERT_NE(logic, nullptr);
    EXPECT_EQ(Real(logic, bv::image_xscale), 0);
    // The caption grows after its half-second delay, on real time.
    Frames(29);
    EXPECT_EQ(Real(logic, bv::image_xscale), 0) << "a delayed tween leaves the start until its delay ends";
    Frames(20);
    EXPECT_NEAR(Real(logic, bv::image_xscale), 1, 1e-9);
    EXPECT_EQ(Real(logic, bv::image_yscale), Real(logic, bv::image_xscale));
    ShortOf(logic, 4, kStep * 0.5);
    Frame();
    EXPECT_EQ(Room(), rm::game);
}

TEST_F(TimedScreensTest, HallOfFameClearsThePauseAndLeavesAfterFourSecondsByTheFinalBoss)
{
    const struct {
        int finalBoss, room;
    } cases[] = {{0, rm::levelselect}, {1, rm::splash}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.finalBoss);
        game::SetGlobal(gv::isFinalBoss, k.finalBoss);
        game::SetGlobal(gv::pause, 1);
        GoTo(rm::halloffame);
        EXPECT_EQ(Global(gv::pause), 0);
        CInstance* fame = First(obj::o_HallOfFameLogic);
        ASSERT_NE(fame, nullptr);
        Frames(59);
        EXPECT_EQ(Real(fame, bv::image_xscale), 0);
        EXPECT_EQ(Real(fame, gv::mPlayedMusic), 0);
        // 4 s is 240 steps; as with the splash, the second case counts only
        // the last ten.
        int due = 240 - 59;
        if (&k != cases) {
            due = 10;
            ShortOf(fame, 4, due * kStep);
        }
        const int frames = FramesUntil([] { return Room() != rm::halloffame; }, 250);
        EXPECT_GE(frames, due);
        EXPECT_LE(frames, due + 1);
        EXPECT_EQ(Room(), k.room);
    }
}

TEST_F(TimedScreensTest, CaptionsFlickerEveryFiftiethOfASecondAtMostOncePerStep)
{
    GoTo(rm::instructions);
    CInstance* logic = First(obj::o_InstructionLogic);
    int changes = 0;
    double last = Real(logic, bv::image_alpha);
    for (int i = 0; i < 60; ++i) {
        Frame();
        const double now = Real(logic, bv::image_alpha);
        ASSERT_TRUE(now == 0.5 || now == 0.75) << now;
        changes += now != last;
        last = now;
    }
    EXPECT_GE(changes, 49) << "a second holds 50 fiftieths";
    EXPECT_LE(changes, 50);
    // A long wait is worked off one change per step.
    game::Set(logic, gv::mFlashElapsed, 0.1);
    Frame();
    EXPECT_NEAR(Real(logic, gv::mFlashElapsed), 0.1 + kStep - 0.02, 1e-5) << "one fiftieth taken off";
}

// What counts game time stands still while the game is paused; the
// entrance tweens run on the real clock.
TEST_F(TimedScreensTest, PausedGameTimeHoldsEveryScreenTimer)
{
    struct Timer {
        int room;
        int object;
        const CodeVariableRef* variable;
    };
    const Timer timers[] = {
        {rm::splash, obj::o_SplashLogo, &gv::mElapsed},
        {rm::instructions, obj::o_InstructionLogic, &gv::mElapsed},
        {rm::instructions, obj::o_InstructionLogic, &gv::mFlashElapsed},
        {rm::halloffame, obj::o_HallOfFameLogic, &gv::mElapsed},
        {rm::title, obj::o_Title, &gv::mElapsed},
        {rm::intro, obj::o_IntroBG, &gv::mElapsed},
        {rm::intro, obj::o_IntroRumble, &gv::mElapsed},
        {rm::intro, obj::o_IntroTunnelGradient, &gv::mElapsed},
        {rm::intro, obj::o_IntroTransition, &gv::mElapsed},
        {rm::intro, obj::o_IntroDebris, &gv::mVelY},
    };
    // The timers of one room are looked at in one visit to it.
    int entered = -1;
    for (const Timer& t : timers) {
        SCOPED_TRACE(t.object);
        if (t.room != entered) {
            if (t.room == rm::title)
                EnterTitle();
            else
                GoTo(t.room);
            entered = t.room;
        }
        // The intro's character keeps its own frame time while it lives;
        // the scenery counts the game's once it has fallen out.
        if (t.room == rm::intro)
            game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_CutscenePlayer});
        CInstance* it = First(t.object);
        if (it == nullptr)
            it = Create(t.object);
        Frames(2);
        game::SetGlobal(gv::pause, 1);
        Frame();
        const double held = Real(it, *t.variable);
        Frames(10);
        EXPECT_EQ(Real(it, *t.variable), held);
        game::SetGlobal(gv::pause, 0);
        Frames(2);
        EXPECT_NE(Real(it, *t.variable), held) << "runs again";
    }
    // The instructions' caption grows on real time through a pause.
    GoTo(rm::instructions);
    game::SetGlobal(gv::pause, 1);
    Frames(50);
    EXPECT_NEAR(Real(First(obj::o_InstructionLogic), bv::image_xscale), 1, 1e-9);
    EXPECT_EQ(Real(First(obj::o_InstructionLogic), gv::mElapsed), 0);
}

}  // namespace
}  // namespace screens_test
