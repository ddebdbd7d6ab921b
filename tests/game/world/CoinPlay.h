#pragma once
// The built game for the coins' and orbs' tests: a held step time (the
// frame-time updater removed, so every step lasts exactly what the test
// says), a player that stands still, and seeds picked by their first draw.

#include "tests/game/common/PlayingGame.h"

namespace coin_test {

class CoinPlay : public game_test::PlayingGame {
protected:
    void SetUp() override;

    // Every later step lasts `dt` seconds (0: the game stands still).
    void HoldTime(double dt);
    // An idle player at (x, y), its hit box with it; x within the 180-px
    // play area around the view's middle, or the player wraps into it.
    CInstance* MakePlayer(double px, double py);
    // An instance of the object at (x, y).
    CInstance* Put(int object, double px, double py);

    static void At(CInstance* instance, double px, double py);
    static double Id(CInstance* instance);
    static bool Exists(const game::Value& instance);
    static int Count(int object);
    // Seeds the generator with the first seed whose first `random (1)`
    // lies in [low, high); answers that draw.
    static double SeedDrawingIn(double low, double high);
};

}  // namespace coin_test
