// The run controller in room `game` on the built game: the world's scroll
// per step (level factor, both modifiers, the start-up ramp raised after
// use, the background at 35 %), the held and paused world, story level 0's
// opening hold, the bullet volleys, the coin count and the end of a run,
// and its small scripts. The view's camera is read, never moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "game/world/RunController.h"
#include "runner/object/Collision.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/AudioRecords.h"
#include "tests/game/common/UndrawnFrames.h"
#include "tests/game/world/LevelRun.h"

// These macros make the camera, surface and destroy builtins callable as bi::… and the listed
// variables readable as bv::…, as the helpers and tests below use them.
GAME_BUILTIN(camera_get_view_x)
GAME_BUILTIN(camera_get_view_y)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(surface_create)
GAME_BUILTIN(surface_exists)
GAME_BUILTIN(surface_free)
GAME_BUILTIN_VARIABLE(view_camera)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace run_controller_test {
namespace {

// Fixture for controller tests. logic_ holds the controller instance that the level-run helpers
// find, and tests reassign it when they create a controller themselves.
class RunControllerTest : public level_run::LevelRun {
protected:
    // The base set-up must run first. The undrawn-frame guard is built afterwards and lives as
    // long as the fixture.
    void SetUp() override
    {
        LevelRun::SetUp();
        // The run is read from its objects, never from the screen: its
        // frames step undrawn.
        undrawn_.emplace();
    }

    // The scroll the begin step must give for a step of `dt`.
    double Expected(double dt, double ramp, double factor) const
    {
        // dt * -100, times the controller's own modifier, the ramp, the run modifier on GlobalVars
        // and the level factor. For example, dt 0.0167 with both modifiers at 1, ramp 0.5 and
        // factor 0.6 gives -0.501. The tests compare it with EXPECT_EQ, so it must match the
        // game's value bit for bit.
        return dt * -100 * Real(logic_, gv::scrollSpeedModifier) * ramp *
               Real(First(obj::o_GlobalVars), gv::scrollSpeedModifier) * factor;
    }

    double CameraX() const { return Camera(bi::camera_get_view_x); }
    double CameraY() const { return Camera(bi::camera_get_view_y); }
    double Camera(const game::Builtin& read) const
    {
        // Reads through the controller's view_camera[0]; nothing here moves the camera.
        return game::Call(read, logic_, logic_, {game::Get(logic_, bv::view_camera, 0)}).Real();
    }

    // Passing an object index to instance_destroy removes every instance of that object.
    void DestroyAll(int object) { game::Call(bi::instance_destroy, nullptr, nullptr, {object}); }

    // Voices of the sound started since the last look.
    int NewVoices(int sound)
    {
        // Counts only voices with ids above the last seen. seenVoice_ then moves to the newest id
        // of any sound, so each voice is counted once, and a call also discards whatever came
        // before it.
        int count = 0;
        int32_t newest = seenVoice_;
        for (int32_t i = 0; i < Audio_GetVoiceCount(); ++i) {
            const CAudioVoice* voice = Audio_GetVoice(i);
            if (voice == nullptr || voice->voiceId <= seenVoice_)
                continue;
            newest = std::max(newest, voice->voiceId);
            count += voice->soundId == sound ? 1 : 0;
        }
        seenVoice_ = newest;
        return count;
    }

    // -1, so that the first call counts every voice present.
    int32_t seenVoice_ = -1;
    std::optional<game_test::UndrawnFrames> undrawn_;
};

TEST_F(RunControllerTest, ScrollStartsAtHalfSpeedAndReachesFullSpeedAfterOneSecond)
{
    // Level 3, whose level factor is 0.6.
    Enter(3);
    EXPECT_EQ(Real(logic_, gv::initialScrollSpeedModifier), 0.5);
    const double cameraX = CameraX(), cameraY = CameraY();
    double ramp = 0.5;
    double scrolled = 0;
    int fullSpeed = 0;
    // Runs until two steps have been taken at full speed. fullSpeed counts the ramp as it stood
    // before the step.
    for (int steps = 0; fullSpeed < 2; ++steps) {
        fullSpeed += ramp == 1 ? 1 : 0;
        const double dt = Step();
        ASSERT_GT(dt, 0);
        // This step's scroll uses the ramp from before the step; only then is the ramp raised, by
        // dt * 0.5 and capped at 1. With dt 1/60 that is 0.5, then about 0.5083, and so on.
        EXPECT_EQ(Real(logic_, gv::dY), Expected(dt, ramp, 0.6)) << "step " << steps;
        // The background moves at 35 % of dY, compared at float precision.
        EXPECT_FLOAT_EQ(BackgroundSpeed(), Real(logic_, gv::dY) * 0.35) << "step " << steps;
        scrolled += dt;
        ramp = std::min(ramp + dt * 0.5, 1.0);
        EXPECT_EQ(Real(logic_, gv::initialScrollSpeedModifier), ramp) << "step " << steps;
        if (ramp < 1) {
            // While the ramp is below 1, less than a second of frame time has passed.
            EXPECT_LT(scrolled, 1 + 1e-9);
        }
    }
    EXPECT_GE(scrolled, 1 - 1e-9) << "full speed after a second of scrolling, not before";
    EXPECT_EQ(CameraX(), cameraX);
    EXPECT_EQ(CameraY(), cameraY);
}

TEST_F(RunControllerTest, LevelFactorAndBothModifiersScaleTheScroll)
{
    // The level factor is 0.6 up to level 7, 0.8 from 8 to 19, and 1.0 from 20 on, for 26, for -1
    // and for 90. The two modifiers multiply in as well.
    const struct {
        double level, own, run, factor;
    } cases[] = {
        {5, 1, 1, 0.6},   {7, 1, 1, 0.6},   {8, 1, 1, 0.8},   {19, 1, 1, 0.8},  {20, 1, 1, 1.0},
        {25, 1, 1, 1.0},  {26, 1, 1, 1.0},  {-1, 1, 1, 1.0},  {90, 1, 1, 1.0},  {12, 0.5, 1.5, 0.8},
        {2, 1.25, 0.75, 0.6},
    };
    for (const auto& c : cases) {
        Enter(c.level);
        game::Set(logic_, gv::scrollSpeedModifier, c.own);
        game::Set(First(obj::o_GlobalVars), gv::scrollSpeedModifier, c.run);
        const double dt = Step();
        // This is the room's first step, so the ramp is still 0.5.
        EXPECT_EQ(Real(logic_, gv::dY), Expected(dt, 0.5, c.factor)) << "level " << c.level;
        // The spawner holds the same factor that the scroll used.
        EXPECT_EQ(Real(First(obj::o_PlatformSpawner), gv::mScrollSpeedMod), c.factor) << "level " << c.level;
    }
}

TEST_F(RunControllerTest, WithoutSpawnerABossStageScrollsAtItsOwnFactor)
{
    const struct {
        double boss, finalBoss, factor;
    } cases[] = {{1, 0, 0.8}, {1, 1, 1}, {0, 0, 1}, {0, 1, 1}};
    for (const auto& c : cases) {
        Enter(14);
        // With no spawner, the factor comes from the boss globals: 0.8 only for a boss that is not
        // the final one, otherwise 1.
        DestroyAll(obj::o_PlatformSpawner);
        game::SetGlobal(gv::hasBossThisLevel, c.boss);
        game::SetGlobal(gv::isFinalBoss, c.finalBoss);
        const double dt = Step();
        EXPECT_EQ(Real(logic_, gv::dY), Expected(dt, 0.5, c.factor)) << c.boss << " " << c.finalBoss;
    }
}

TEST_F(RunControllerTest, AHeldOrPausedWorldStandsStillAndItsRampWaits)
{
    Enter(4);
    Step();
    ASSERT_LT(Real(logic_, gv::dY), 0);
    const double ramp = Real(logic_, gv::initialScrollSpeedModifier);
    // Kept to show that a held world still runs the volley clock.
    const double volleyClock = Real(logic_, gv::bulletElapsed);

    // A hold sets dY and the background speed to 0 and keeps the ramp where it was.
    game::Run(kwl_Script_pause_scrolling, nullptr, nullptr, {1});
    Step();
    EXPECT_EQ(Real(logic_, gv::dY), 0);
    EXPECT_EQ(BackgroundSpeed(), 0);
    EXPECT_EQ(Real(logic_, gv::initialScrollSpeedModifier), ramp);

    game::Run(kwl_Script_pause_scrolling, nullptr, nullptr, {0});
    // A global pause gives the step no frame time, so the scroll, the ramp and the volley clock
    // all stand still.
    game::SetGlobal(gv::pause, 1);
    const double before = Real(logic_, gv::bulletElapsed);
    EXPECT_EQ(Step(), 0) << "a paused game has no frame time";
    EXPECT_EQ(Real(logic_, gv::dY), 0);
    EXPECT_EQ(BackgroundSpeed(), 0);
    EXPECT_EQ(Real(logic_, gv::initialScrollSpeedModifier), ramp);
    EXPECT_EQ(Real(logic_, gv::bulletElapsed), before) << "the volley clock stands too";
    EXPECT_GT(before, volleyClock);

    game::SetGlobal(gv::pause, 0);
    const double dt = Step();
    // After the pause the ramp goes on from the value it had before the hold.
    EXPECT_EQ(Real(logic_, gv::dY), Expected(dt, ramp, 0.6));
}

TEST_F(RunControllerTest, StoryLevelZeroHoldsTheWorldUntilThePlayerPassesThreeMetres)
{
    // The player the opening spawn makes, there before the controller's
    // Create ends.
    Prepare(0);
    // The room's own controller goes first, so the new one's creation finds the player that is
    // already standing there.
    DestroyAll(obj::o_GameLogic);
    CInstance* player = PlayerOnFloor(284, 200);
    logic_ = Create(obj::o_GameLogic);
    // On story level 0 the world starts held, with the player's arrows on.
    EXPECT_EQ(Real(logic_, gv::pauseScrolling), 1);
    EXPECT_EQ(Real(player, gv::mDrawArrows), 1);
    CInstance* counter = First(obj::o_DistanceCounter);
    ASSERT_NE(counter, nullptr);

    // 3.000005 still counts as three metres and not past them, so the hold stays.
    for (const double metres : {0.0, 2.9, 3.000005}) {
        game::Set(counter, gv::mPlayerMeters, metres);
        Step();
        // The score copies the counter's player distance each step.
        EXPECT_EQ(Real(logic_, gv::playerScore), metres);
        EXPECT_EQ(Real(logic_, gv::pauseScrolling), 1) << metres;
        EXPECT_EQ(Real(logic_, gv::dY), 0) << metres;
        EXPECT_EQ(Real(logic_, gv::initialScrollSpeedModifier), 0.5) << "the ramp waits for the release";
        EXPECT_EQ(Real(player, gv::mDrawArrows), 1) << metres;
    }
    game::Set(counter, gv::mPlayerMeters, 3.5);
    Step();
    // Past three metres the hold is released once: mTutorialPaused records the release and the
    // arrows go off.
    EXPECT_EQ(Real(logic_, gv::pauseScrolling), 0);
    EXPECT_EQ(Real(logic_, gv::mTutorialPaused), 1);
    EXPECT_EQ(Real(player, gv::mDrawArrows), 0);
    const double dt = Step();
    // The ramp waited, so the first scrolling step runs at half speed.
    EXPECT_EQ(Real(logic_, gv::dY), Expected(dt, 0.5, 0.6)) << "the first scrolling step at half speed";

    // Released once: a later hold by someone else stays.
    game::Run(kwl_Script_pause_scrolling, nullptr, nullptr, {1});
    game::Set(counter, gv::mPlayerMeters, 9);
    Step();
    Step();
    EXPECT_EQ(Real(logic_, gv::pauseScrolling), 1);
    EXPECT_EQ(Real(logic_, gv::dY), 0);
}

TEST_F(RunControllerTest, OtherLevelsStartScrollingAtOnce)
{
    // Levels other than 0, including 26, start with no hold and scroll on their first step.
    for (const double level : {1.0, 26.0}) {
        Enter(level);
        EXPECT_EQ(Real(logic_, gv::pauseScrolling), 0) << level;
        EXPECT_EQ(Real(logic_, gv::mTutorialPaused), 0) << level;
        Step();
        EXPECT_LT(Real(logic_, gv::dY), 0) << level;
    }
}

TEST_F(RunControllerTest, ThePauseKeyOpensAndClosesThePauseMenu)
{
    Enter(5);
    Step();
    // The key goes down for one step and up for the next, so each call is one press.
    auto press = [this] {
        KeyDown(SDLK_ESCAPE);
        Step();
        KeyUp(SDLK_ESCAPE);
        Step();
    };
    press();
    EXPECT_NE(First(obj::o_UIPauseContainer), nullptr) << "opened";
    press();
    EXPECT_EQ(First(obj::o_UIPauseContainer), nullptr) << "closed";

    // While a desaturation fade runs the key does nothing.
    CInstance* fade = Create(obj::o_DoDesaturation);
    press();
    EXPECT_EQ(First(obj::o_UIPauseContainer), nullptr);
    game::Call(bi::instance_destroy, fade, fade);

    // Paused by another screen, without a menu: not the controller's to answer.
    game::SetGlobal(gv::pause, 1);
    press();
    EXPECT_EQ(First(obj::o_UIPauseContainer), nullptr);
}

TEST_F(RunControllerTest, VolleysFallOnTheFirstStepThenEveryOneAndAQuarterSeconds)
{
    Enter(21);
    // A platform of the course would carry a player standing still into
    // the ceiling spikes before the third volley: this one stands alone on
    // a floor that stays.
    QuietCourse();
    CInstance* player = PlayerOnFloor(284, 200);
    // Discards any earlier voices of the volley sound.
    NewVoices(snd::snd_16);
    // Two spawners, yet each volley plays its sound only once.
    Create(obj::o_BulletSpawner);
    Create(obj::o_BulletSpawner);
    // The clock starts at 1.25, so the first step's dt makes a volley due at once.
    EXPECT_EQ(Real(logic_, gv::bulletElapsed), 1.25);
    double clock = 1.25;
    int volleys = 0;
    for (int step = 0; volleys < 3; ++step) {
        const double dt = Step();
        clock += dt;
        int due = 0;
        // Mirrors the clock: each 1.25 seconds gathered is one volley, with a margin of 1e-5 for a
        // clock that rounds just under 1.25. For example, 1.25 + 0.0167 gives one volley and
        // leaves 0.0167.
        for (; clock >= 1.25 - 1e-5; clock -= 1.25)
            ++due;
        EXPECT_DOUBLE_EQ(Real(logic_, gv::bulletElapsed), clock) << "step " << step;
        if (step == 0) {
            EXPECT_EQ(due, 1) << "the first volley falls in the first step";
        }
        EXPECT_EQ(NewVoices(snd::snd_16), due) << "one sound a volley, step " << step;
        volleys += due;
    }
    EXPECT_GE(clock, 0);

    // A dead player hears no volley; without bullet spawners none falls.
    for (const bool dead : {true, false}) {
        // State 3 is the one this test calls dead.
        game::Set(player, gv::mState, dead ? 3 : 0);
        if (!dead)
            DestroyAll(obj::o_BulletSpawner);
        // Reset to 1.25 so that a volley is due on the next step.
        game::Set(logic_, gv::bulletElapsed, 1.25);
        NewVoices(snd::snd_16);
        Step();
        // Below 0.03 means the clock passed 1.25 and wrapped, even with no sound played.
        EXPECT_LT(Real(logic_, gv::bulletElapsed), 0.03) << "the clock runs on";
        EXPECT_EQ(NewVoices(snd::snd_16), 0) << (dead ? "dead player" : "no spawner");
    }
}

TEST_F(RunControllerTest, CoinsAreCountedAndAStoryRunKeepsTheHighscore)
{
    Enter(6);
    CInstance* save = First(obj::o_SaveData);
    game::Set(save, gv::highscore, 40);
    game::Set(logic_, gv::playerScore, 75);
    for (int i = 1; i <= 3; ++i) {
        // Each run of this event adds one coin.
        kwl_Object_o_GameLogic_Other_10(logic_, logic_);
        EXPECT_EQ(Real(logic_, gv::collectedCoins), i);
    }
    testing::internal::CaptureStdout();
    // The run's end on a story level prints no upload, and it leaves the saved highscore at 40
    // even though the score is 75.
    kwl_Object_o_GameLogic_Other_11(logic_, logic_);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Upload Score"), std::string::npos);
    EXPECT_EQ(Real(save, gv::highscore), 40);
}

TEST_F(RunControllerTest, ScriptsAnswerForTheRunOrItsAbsence)
{
    // With no controller, get_dY answers 0 and the game mode reads "NULL".
    EXPECT_EQ(game_test::Answer(kwl_Script_get_dY), 0) << "no controller outside a run";
    CInstance* globals = First(obj::o_GlobalVars);
    EXPECT_EQ(game::Run(kwl_Script_get_game_mode, globals, globals).Text(), std::string("NULL"));
    Enter(9);
    Step();
    EXPECT_EQ(game_test::Answer(kwl_Script_get_dY), Real(logic_, gv::dY));
    EXPECT_EQ(game::Run(kwl_Script_get_game_mode, globals, globals).Text(), std::string("NormalMode"));
    EXPECT_EQ(game_test::Answer(kwl_Script_remove_ingame_buttons), 0);

    // With two controllers present, pause_scrolling holds both.
    CInstance* second = Create(obj::o_GameLogic);
    EXPECT_EQ(game_test::Answer(kwl_Script_pause_scrolling), 0);
    game::Run(kwl_Script_pause_scrolling, nullptr, nullptr, {1});
    EXPECT_EQ(Real(logic_, gv::pauseScrolling), 1);
    EXPECT_EQ(Real(second, gv::pauseScrolling), 1);
}

TEST_F(RunControllerTest, OutsideThePlayRoomItMakesNothingAndFreesNoSurfaceOnDestroy)
{
    // Created without Enter, outside the play room: it makes no spawner, spikes or counter.
    CInstance* logic = Create(obj::o_GameLogic);
    EXPECT_EQ(First(obj::o_PlatformSpawner), nullptr);
    EXPECT_EQ(First(obj::o_SpikeDown), nullptr);
    EXPECT_EQ(First(obj::o_DistanceCounter), nullptr);
    // A surface someone else holds must survive the controller.
    const game::Value surface = game::Call(bi::surface_create, nullptr, nullptr, {8, 8});
    // Destroying this controller must leave alone a surface it never held.
    game::Call(bi::instance_destroy, logic, logic);
    EXPECT_TRUE(game::Call(bi::surface_exists, nullptr, nullptr, {surface}).Bool());
    game::Call(bi::surface_free, nullptr, nullptr, {surface});
}

TEST_F(RunControllerTest, TheEndOfTheRunFreesTheSharePicture)
{
    Enter(8);
    const game::Value surface = game::Call(bi::surface_create, nullptr, nullptr, {8, 8});
    // A run's end frees the surface held in mScreenShotSurface.
    game::Set(logic_, gv::mScreenShotSurface, surface);
    game::Call(bi::instance_destroy, logic_, logic_);
    EXPECT_FALSE(game::Call(bi::surface_exists, nullptr, nullptr, {surface}).Bool());
}

TEST_F(RunControllerTest, ARunBeforeTheViewportSetUpHasNoBandAboveThePlayArea)
{
    Prepare(2);
    // With a default Value in place of the band's height, the controller takes 0 and the top
    // spikes sit at y 0.
    game::SetGlobal(gv::topOffset, game::Value());
    logic_ = Create(obj::o_GameLogic);
    EXPECT_EQ(Real(logic_, gv::topOffset), 0);
    EXPECT_EQ(Real(First(obj::o_SpikeDown), bv::y), 0);
}

TEST_F(RunControllerTest, ARunSetsUpSpikeRowsCounterAndLabel)
{
    Enter(2);
    // A fresh controller in the entered room: the scene's set-up took away
    // the start label the room's own controller made.
    ClearRun();
    logic_ = Create(obj::o_GameLogic);
    // The band above the play area is what the room's viewport set-up left.
    const double top = Global(gv::topOffset);
    EXPECT_EQ(Real(logic_, gv::topOffset), top);
    // 284.5, the x of both spike rows.
    const double centre = 569 / 2.0;
    EXPECT_EQ(Real(First(obj::o_SpikeDown), bv::x), centre);
    EXPECT_EQ(Real(First(obj::o_SpikeDown), bv::y), top);
    EXPECT_EQ(Real(First(obj::o_SpikeUp), bv::x), centre);
    // The bottom spikes lie 320 + 35 below the band.
    EXPECT_EQ(Real(First(obj::o_SpikeUp), bv::y), top + 320 + 35);
    EXPECT_NE(First(obj::o_DistanceCounter), nullptr);
    EXPECT_NE(First(obj::o_GameStartLabel), nullptr);
    EXPECT_NE(First(obj::o_PlatformSpawner), nullptr);
    // With no share picture yet the field holds -4.
    EXPECT_EQ(Real(logic_, gv::mScreenShotSurface), -4);
    EXPECT_EQ(Real(logic_, gv::spikeDelay), 0.35);
}

// One step's stages in the runner's order, with what the world changed in
// each: the scroll comes first, everything that moves by it in the step,
// the score from the distance counter last.
TEST_F(RunControllerTest, OneStepRunsBeginStepStepCollisionEndStepInOrder)
{
    Enter(1);
    CInstance* spawner = First(obj::o_PlatformSpawner);
    CInstance* path = First(obj::o_PlayerPath);
    CInstance* counter = First(obj::o_DistanceCounter);
    // One step first, so the run is already under way.
    Step();
    // Seeded values make each stage's change visible: 30 metres passes level 1's first stage at
    // 25.
    game::Set(path, gv::mPlayerPosY, 100, 0);
    game::Set(counter, gv::mBottomMeters, 30);
    game::Set(counter, gv::mPlayerMeters, 12);
    const double ramp = Real(logic_, gv::initialScrollSpeedModifier);

    // What each stage may change, read afresh after it.
    const char* const names[] = {"dY", "bulletElapsed", "mSpawnState", "mPlayerPosY", "playerScore"};
    const auto snapshot = [&] {
        return std::array<double, 5>{Real(logic_, gv::dY), Real(logic_, gv::bulletElapsed),
                                     Real(spawner, gv::mSpawnState), game::Get(path, gv::mPlayerPosY, 0).Real(),
                                     Real(logic_, gv::playerScore)};
    };
    std::array<double, 5> last = snapshot();
    std::vector<std::string> log;
    // Runs one event stage and logs which of the five values changed since the previous snapshot.
    auto stage = [&](const char* name, auto&& run) {
        run();
        std::string line = name;
        const std::array<double, 5> now = snapshot();
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] != last[i])
                line += std::string(" ") + names[i];
        last = now;
        log.push_back(line);
    };
    stage("begin step:", [] { HandleStep(EVENT_STEP_BEGIN); });
    const double dY = Real(logic_, gv::dY);
    const double dt = Global(gv::dt);  // the frame-time updater's begin step set it
    stage("step:", [] { HandleStep(EVENT_STEP_NORMAL); });
    stage("collision:", [] { HandleCollision(); });
    stage("end step:", [] { HandleStep(EVENT_STEP_END); });

    // dY changes only in the begin step; the volley clock, the stage and the path change in the
    // step; collision changes none of them; and the score changes in the end step.
    EXPECT_EQ(log, (std::vector<std::string>{"begin step: dY", "step: bulletElapsed mSpawnState mPlayerPosY",
                                             "collision:", "end step: playerScore"}));
    // Both modifiers are 1 and level 1's factor is 0.6.
    EXPECT_EQ(dY, dt * -100 * 1 * ramp * 1 * 0.6);
    EXPECT_EQ(game::Get(path, gv::mPlayerPosY, 0).Real(), 100 + dY) << "moved by this step's scroll";
    // The counter measures in its own step (never less than it had); the
    // controller copies that in the end step.
    EXPECT_EQ(Real(logic_, gv::playerScore), Real(counter, gv::mPlayerMeters));
    EXPECT_GE(Real(logic_, gv::playerScore), 12);
}

}  // namespace
}  // namespace run_controller_test
