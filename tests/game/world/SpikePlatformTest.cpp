// Spike platforms on the built game: the row of spike tiles from the
// spawner's spike tile count, each tile's hidden spikes kept 10 pixels
// above it, the touch arming every spike of its own platform and sounding
// the trap once, the spikes waiting the spike delay of game time before
// they rise, the player killed only by risen spikes, and the spikes going
// with their tiles and platform.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/world/TileRowGame.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(event_perform)
GAME_BUILTIN_VARIABLE(object_index)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(image_speed)
GAME_BUILTIN_VARIABLE(image_index)
GAME_BUILTIN_VARIABLE(visible)

namespace tile_row_test {
namespace {

// Each test starts in room `game` with the scroll held and the room's own course cleared, so only
// the instances a test makes are present.
class SpikePlatformTest : public TileRowGame {
protected:
    void SetUp() override
    {
        TileRowGame::SetUp();
        Start();
        Enter(rm::game);
    }

    // Follows the tile's `mSpike` id to its spikes instance, giving null once that instance no
    // longer exists.
    static CInstance* Spikes(CInstance* tile) { return Live(Real(tile, gv::mSpike)); }

    // Runs the platform's event (7, 10) directly, as the player's landing does; the tests treat
    // this as the touch.
    static void Touch(CInstance* platform) { game::Call(bi::event_perform, platform, platform, {7, 10}); }

    // Reads entry `i` of a delay object's `mParams` array as a number.
    static double Param(CInstance* delay, int i) { return game::Get(delay, gv::mParams, i).Real(); }
};

TEST_F(SpikePlatformTest, TheRowTakesTheSpawnersSpikeTileCount)
{
    // `tiles` is the whole row, both end tiles included, so 2 is the least a platform gets.
    const struct {
        int spawner;  // -1: none
        double spikeCount, count;
        size_t tiles;
    } cases[] = {
        {obj::o_PlatformSpawner, 2, 7, 4},
        {obj::o_PlatformSpawner, 0, 7, 2},
        {obj::o_BossPlatformSpawner, 9, 1, 3},  // the boss's plain count
        {-1, 0, 0, 2},                          // no spawner: no centre tiles
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.spawner) + " " + std::to_string(c.spikeCount));
        // Entering again clears the spawner made by the previous case, so each case reads only its
        // own.
        Enter(rm::game);
        if (c.spawner >= 0) {
            CInstance* spawner = Create(c.spawner);
            game::Set(spawner, gv::mSpikePlatformTileCount, c.spikeCount);
            game::Set(spawner, gv::mPlatformTileCount, c.count);
        }
        CInstance* platform = Make(obj::o_SpikePlatform, 60, 220);
        // Each end tile is 11 wide and each centre tile 10 wide. For example, 4 tiles give 22 + 10
        // * 2 = 42.
        EXPECT_EQ(Real(platform, gv::platformWidth), 22 + 10 * (double(c.tiles) - 2));
        EXPECT_EQ(Real(platform, gv::mTriggered), 0);
        const std::vector<CInstance*> row = Tiles(platform);
        ASSERT_EQ(row.size(), c.tiles);
        for (size_t k = 0; k < row.size(); ++k) {
            const bool left = k == 0, right = k + 1 == row.size();
            const int32_t object = left ? obj::o_SpikeTileL : right ? obj::o_SpikeTileR : obj::o_SpikeTileC;
            const int32_t down = left ? spr::spr_021 : right ? spr::spr_023 : spr::spr_025;
            const int32_t up = left ? spr::spr_022 : right ? spr::spr_024 : spr::spr_026;
            ASSERT_NE(row[k], nullptr) << k;
            EXPECT_EQ(game::Get(row[k], bv::object_index).Int(), object) << k;
            // The left tile sits at the platform's x and tile k sits at 11 + 10 * (k - 1) past it.
            // With the platform at 60, tiles 1 and 3 are at 71 and 91.
            EXPECT_EQ(X(row[k]), 60 + (left ? 0 : 11 + 10 * (double(k) - 1))) << k;
            EXPECT_EQ(Real(row[k], gv::mPlatform), Id(platform)) << k;
            CInstance* spikes = Spikes(row[k]);
            ASSERT_NE(spikes, nullptr) << k;
            EXPECT_EQ(Real(spikes, gv::mDownSprite), down) << k;
            // Until a touch, the spikes hold their up sprite but stay hidden and unarmed;
            // `mDownSprite` keeps the other frame.
            EXPECT_EQ(Real(spikes, bv::sprite_index), up) << k;
            EXPECT_FALSE(game::Get(spikes, bv::visible).Bool()) << k;
            EXPECT_EQ(Real(spikes, gv::mActivated), 0) << k;
        }
    }
}

TEST_F(SpikePlatformTest, SpikesStandTenPixelsAboveTheirTileFromTheFirstStep)
{
    CInstance* platform = Make(obj::o_SpikePlatform, 0, 200);
    CInstance* logic = Controller();
    // Only the platform moves here; its tiles and spikes keep their creation places until the next
    // step ends.
    Place(platform, 120.5, 180);
    const std::vector<CInstance*> row = Tiles(platform);
    EXPECT_EQ(X(Spikes(row[1])), 11) << "at the tile's creation place until the step ends";
    EXPECT_EQ(Y(Spikes(row[1])), 200);
    for (int step = 0; step < 3; ++step) {
        Frame();
        for (CInstance* tile : row) {
            EXPECT_EQ(X(Spikes(tile)), X(tile)) << step;
            EXPECT_EQ(Y(Spikes(tile)), Y(tile) - 10) << step;
        }
        // The controller's scroll is changed after every check, so the 10-pixel gap is held under
        // a moving world too.
        game::Set(logic, gv::dY, -2);
    }
    // The platform's x plus 11, the offset of the first centre tile (120.5 + 11).
    EXPECT_EQ(X(row[1]), 131.5);
}

TEST_F(SpikePlatformTest, ATouchArmsItsOwnRowAndSoundsTheTrapOnce)
{
    CInstance* touched = Make(obj::o_SpikePlatform, 100, 200);
    // A second platform checks that a touch arms only the tiles of its own row.
    CInstance* other = Make(obj::o_SpikePlatform, 100, 250);
    Touch(touched);
    for (CInstance* tile : Tiles(touched)) {
        EXPECT_EQ(Real(Spikes(tile), gv::mActivated), 1);
        EXPECT_EQ(Real(tile, gv::mFlashAlpha), 0.75);
    }
    for (CInstance* tile : Tiles(other)) {
        EXPECT_EQ(Real(Spikes(tile), gv::mActivated), 0);
        EXPECT_EQ(Real(tile, gv::mFlashAlpha), 0);
    }
    EXPECT_EQ(Real(touched, gv::mTriggered), 1);
    // Standing on it touches it every step: the warning sound is held once.
    for (int step = 0; step < 5; ++step) {
        Touch(touched);
        Frame();
    }
    // Only one delay object exists after six touches, so a platform already triggered starts no
    // second sound.
    const std::vector<CInstance*> delays = All(obj::o_DelayObj);
    ASSERT_EQ(delays.size(), 1u);
    EXPECT_EQ(Real(delays[0], gv::mOnFinishCallback), scr::play_audio);
    // The params are checked as they stand: the sound, then three numbers handed to `play_audio`.
    EXPECT_EQ(Real(delays[0], gv::mDuration), 0.225);
    EXPECT_EQ(Param(delays[0], 0), snd::snd_11);
    EXPECT_EQ(Param(delays[0], 1), 49);
    EXPECT_EQ(Param(delays[0], 2), 0);
    EXPECT_EQ(Param(delays[0], 3), 1);
    EXPECT_EQ(Real(other, gv::mTriggered), 0);
}

TEST_F(SpikePlatformTest, SpikesShowAtOnceAndRiseAfterTheDelayOfGameTime)
{
    Controller();
    CInstance* platform = Make(obj::o_SpikePlatform, 100, 200);
    CInstance* spikes = Spikes(Tiles(platform)[1]);
    Touch(platform);
    // Paused: shown, but no time passes.
    game::SetGlobal(gv::pause, 1);
    for (int step = 0; step < 3; ++step)
        Frame();
    EXPECT_TRUE(game::Get(spikes, bv::visible).Bool());
    EXPECT_EQ(Real(spikes, gv::mElapsed), 0);
    game::SetGlobal(gv::pause, 0);

    double waited = 0;
    int steps = 0;
    // Game time is summed step by step until the 0.35 s spike delay set by `Controller`. The 1e-5
    // slack covers rounding in that sum, and the 2000-step guard stops the loop if the delay is
    // never reached.
    while (waited < 0.35 - 1e-5 && steps++ < 2000) {
        EXPECT_EQ(Real(spikes, bv::image_speed), 0) << waited;
        EXPECT_EQ(Real(spikes, bv::image_index), 0) << waited;
        Frame();
        waited += Dt();
        // `mElapsed` must follow the summed `Dt` exactly, so the count advances by game time and
        // not by step count.
        EXPECT_DOUBLE_EQ(Real(spikes, gv::mElapsed), waited);
    }
    EXPECT_EQ(Real(spikes, bv::image_speed), 0.5) << "rising in the step the delay was reached";
    // Up at the end of the animation, and up for good.
    for (int step = 0; step < 12; ++step)
        Frame();
    // After 12 more steps at speed 0.5, the animation has reached at least frame 3 and stays up.
    EXPECT_GE(Real(spikes, bv::image_index), 3);
}

TEST_F(SpikePlatformTest, ThePlayerLandingOnTheRowDiesOnlyOnceTheSpikesRise)
{
    // The world stands still (the scroll stays held): the landing and the
    // rise alone decide.
    CInstance* platform = Make(obj::o_SpikePlatform, 270, 200);
    // Starts 3 pixels above the platform's y, so falling lands it on the left tile without any
    // scroll.
    CInstance* player = Make(obj::o_Player, 281, 197);
    CInstance* spikes = Spikes(Tiles(platform)[0]);
    // `steps` is shared by both loops, so the second guard of 4000 counts the steps of the first
    // as well.
    int steps = 0;
    while (Real(spikes, gv::mActivated) == 0 && steps++ < 2000)
        Frame();
    ASSERT_EQ(Real(spikes, gv::mActivated), 1) << "the landing touched the platform";
    EXPECT_EQ(Real(Spikes(Tiles(platform)[1]), gv::mActivated), 1);
    while (Real(spikes, bv::image_speed) == 0 && steps++ < 4000) {
        // State 3 is the death this test waits for; it must not come before the spikes start
        // rising.
        EXPECT_NE(Real(player, gv::mState), 3) << Real(spikes, gv::mElapsed);
        Frame();
    }
    // The player is given up to 10 steps after the rise for the risen spikes to kill it.
    for (int step = 0; step < 10 && Real(player, gv::mState) != 3; ++step)
        Frame();
    EXPECT_EQ(Real(player, gv::mState), 3);
}

TEST_F(SpikePlatformTest, SpikesGoWithTheirTilesAndTheTilesWithThePlatform)
{
    // Ceiling spikes at y 0, so the platform made at y 3 meets them.
    Make(obj::o_SpikeDown, 284, 0);
    CInstance* atCeiling = Make(obj::o_SpikePlatform, 250, 3);
    CInstance* removed = Make(obj::o_SpikePlatform, 250, 200);
    CInstance* headless = Make(obj::o_SpikePlatform, 250, 250);
    CInstance* lone = Make(obj::o_SpikeTileC, 100, 100);
    // The ids are kept as numbers, because `Exists` must be asked about them after the instances
    // have gone.
    std::vector<double> spikes, tiles = {Id(atCeiling), Id(removed), Id(headless), Id(lone)};
    for (CInstance* platform : {atCeiling, removed, headless})
        for (CInstance* tile : Tiles(platform)) {
            tiles.push_back(Id(tile));
            spikes.push_back(Real(tile, gv::mSpike));
        }
    spikes.push_back(Real(lone, gv::mSpike));
    game::Call(bi::instance_destroy, nullptr, nullptr, {Id(lone)});
    game::Call(bi::instance_destroy, nullptr, nullptr, {Id(removed)});
    // Destroying only the first tile of `headless` must also remove its platform, its other tiles
    // and all their spikes.
    game::Call(bi::instance_destroy, nullptr, nullptr, {Id(Tiles(headless)[0])});
    // The removals, including the ceiling's, are checked only after one step has run.
    Frame();
    for (double id : tiles)
        EXPECT_FALSE(Exists(id)) << id;
    for (double id : spikes)
        EXPECT_FALSE(Exists(id)) << id;
    EXPECT_EQ(Count(obj::o_PlatformSpikes), 0);
}

}  // namespace
}  // namespace tile_row_test
