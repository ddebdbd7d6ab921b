#pragma once
// The built game at a fixed step for the screen-flow tests: instances
// made and read by id, the room the game is in, the step's real time, and
// the screen as the last frame left it.

#include <cstdint>
#include <vector>

#include "tests/game/common/PlayingGame.h"

namespace screen_flow_test {

class ScreenFlowGame : public game_test::PlayingGame {
protected:
    void SetUp() override;

    // Enters the room and waits until its opening wipe has gone.
    void Enter(int room);
    // The play room as a bare stage: its run controller held still, and
    // the course, players, start label and spawner it made gone, so that
    // the tests build their own scene.
    void EnterPlayRoom();

    static CInstance* Make(int object, double x = 0, double y = 0);
    static double Id(CInstance* instance);
    static CInstance* Live(double id);
    static bool Exists(double id) { return Live(id) != nullptr; }
    static int Count(int object);
    static std::vector<CInstance*> All(int object);
    static void Destroy(int object);
    static int Room();
    // The real time of the last step (global `dt2`) and its game time (`dt`).
    static double Step();
    static double GameStep();
    // A script by its generated index, run by the global-values instance.
    static double Script(int script, std::initializer_list<game::Value> args = {});

    // Pixels of the screen's rectangle (inclusive) that are not black,
    // or -1 when the screen cannot be read.
    static int NotBlack(int left, int top, int right, int bottom);
    static int ScreenWidth();
    static int ScreenHeight();
};

}  // namespace screen_flow_test
