#pragma once
// The built game in room `temp` (a 569 x 320 view at the room's origin) for
// the enemies and bullets: stand-in platforms (an o_Wall offering `x`, `y`
// and `platformWidth`, as every platform does), counts of instances, the
// random generator pinned, and the step time of the frame just run.

#include "tests/game/common/PlayingGame.h"

namespace world_test {

class EnemyGame : public game_test::PlayingGame {
protected:
    void SetUp() override;

    static constexpr double kMiddle = 284.5;  // half the view's width

    CInstance* Platform(double px, double py, double width);
    CInstance* At(int object, double px, double py);
    static double Id(CInstance* instance);
    // By id: an instance pointer is not to be touched once it is gone.
    static bool Exists(double id);
    static int Count(int object);
    static void Seed(double seed);
    static double Dt();
    // The instance of that id, if it is still there.
    static void Destroy(double id);
    static void Perform(CInstance* instance, int userEvent);
    // The instance of the object created last, or null.
    static CInstance* Newest(int object);
};

}  // namespace world_test
