#pragma once
// The built game in the room `temp` (an idle player on a platform in the
// middle of the view) for the effects' tests, with the clock in fixed
// steps of the room speed, and the helpers those tests share.

#include "tests/game/common/PlayingGame.h"

namespace effect_room {

class EffectRoom : public game_test::PlayingGame {
protected:
    void SetUp() override;

    // The frame-time updater goes: every later step lasts exactly `dt`
    // seconds of game time and of real time.
    void HoldTime(double dt);
    void Frames(int count);
    // An instance of the object made at (x, y) as the game makes effects
    // (its Create event sees the place).
    CInstance* Put(int object, double px, double py);

    static void At(CInstance* instance, double px, double py);
    static double Id(CInstance* instance);
    static bool Exists(const game::Value& instance);
    // Live instances of the object (deactivated ones are not counted).
    static int Count(int object);
    static CInstance* Nth(int object, int n);
    static void Seed(double seed);
};

}  // namespace effect_room
