// The speed-up on the built game: it replaces the bonus on every player and
// restarts the trail, and the trail draws its samples in the trail colour
// at falling opacity (rainbow for "Unicorn"), oldest first.
#include <gtest/gtest.h>

#include "game/player/SpeedTrail.h"
#include "tests/game/common/PlayingGame.h"

GAME_BUILTIN(draw_set_alpha)
GAME_BUILTIN(draw_clear)
GAME_BUILTIN(draw_getpixel)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(image_blend)

namespace player_test {
namespace {

// The game is started once for each test; every test then builds its own players.
class SpeedTrailTest : public game_test::PlayingGame {
protected:
    void SetUp() override
    {
        PlayingGame::SetUp();
        Start();
    }

    // The trail has 6 slots, one sample every 0.05 s. An end index of -1, below the start of 0,
    // means the trail is empty, and every sample sits at (0, 0).
    CInstance* Player()
    {
        CInstance* player = Create(obj::o_Player);
        game::Set(player, gv::mTrailInterval, 0.05);
        game::Set(player, gv::mTrailMaxCount, 6);
        game::Set(player, gv::mTrailStartIndex, 0);
        game::Set(player, gv::mTrailEndIndex, -1);
        for (int i = 0; i < 6; ++i) {
            game::Set(player, gv::mTrailX, 0, i);
            game::Set(player, gv::mTrailY, 0, i);
        }
        return player;
    }
};

// The first player already has a bonus of 20 and trail indices 3 to 5. After a speed-up of 50 both
// players have exactly 50, not 20 + 50 = 70, and a restarted trail from 0 to 0.
TEST_F(SpeedTrailTest, ASpeedUpReplacesTheBonusOnEveryPlayer)
{
    CInstance* players[] = {Player(), Player()};
    game::Set(players[0], gv::mAdditionalSpeed, 20);
    game::Set(players[0], gv::mTrailStartIndex, 3);
    game::Set(players[0], gv::mTrailEndIndex, 5);
    game::Run(kwl_Script_start_player_speedup, nullptr, nullptr, {50});
    for (CInstance* p : players) {
        EXPECT_EQ(Real(p, gv::mAdditionalSpeed), 50);
        // mTrailElapsed starts equal to the interval of 0.05.
        EXPECT_EQ(Real(p, gv::mTrailElapsed), 0.05);
        EXPECT_EQ(Real(p, gv::mTrailStartIndex), 0);
        EXPECT_EQ(Real(p, gv::mTrailEndIndex), 0);
        EXPECT_EQ(Real(p, gv::mStartTrail), 1);
        EXPECT_EQ(Real(p, gv::mFlashAlpha), 0.75);
    }
    // The stop only clears mStartTrail.
    game::Run(kwl_Script_stop_player_speedupfx, nullptr, nullptr);
    for (CInstance* p : players) {
        EXPECT_EQ(Real(p, gv::mStartTrail), 0);
        EXPECT_EQ(Real(p, gv::mAdditionalSpeed), 50) << "stopping the trail keeps the bonus";
    }
}

TEST_F(SpeedTrailTest, TrailLeavesTheOldestSampleColours)
{
    // The last drawn sample leaves its own blend and opacity behind: the
    // loop runs from the oldest to the newest.
    const struct {
        // The character name selects the trail colour: "Player" has one fixed blend, "Unicorn" a
        // different one.
        const char* character;
        double startIndex, endIndex;
        double alpha;
        double blend;
    } cases[] = {
        {"Player", 0, 5, 0.6, 168 + 205 * 256 + 255 * 65536},
        {"Player", 2, 4, 0.4, 168 + 205 * 256 + 255 * 65536},
        {"Unicorn", 0, 5, 0.35, 4235519},
        {"Unicorn", 3, 4, 0.35, 16776960},
    };
    for (const auto& c : cases) {
        CInstance* p = Player();
        game::Set(p, gv::mCharacterName, c.character);
        game::Set(p, bv::sprite_index, spr::s_Player_idle);
        game::Set(p, gv::mTrailStartIndex, c.startIndex);
        game::Set(p, gv::mTrailEndIndex, c.endIndex);
        // The script runs directly with the player as self and other; no frame is needed.
        game::Run(kwl_Script_draw_player_trail, p, p);
        EXPECT_FLOAT_EQ(float(Real(p, bv::image_alpha)), float(c.alpha)) << c.character;  // kept in single precision
        EXPECT_EQ(Real(p, bv::image_blend), c.blend) << c.character;
    }
}

TEST_F(SpeedTrailTest, AnEmptyTrailDrawsNothing)
{
    // Trail indices 0 and -1 mean no samples.
    CInstance* p = Player();
    game::Set(p, gv::mCharacterName, "Player");
    game::Set(p, bv::image_alpha, 1);
    game::Set(p, bv::image_blend, 0xFFFFFF);
    game::Run(kwl_Script_draw_player_trail, p, p);
    // With nothing drawn, the alpha of 1 set before the script must stay unchanged.
    EXPECT_EQ(Real(p, bv::image_alpha), 1);
}

}  // namespace
}  // namespace player_test
