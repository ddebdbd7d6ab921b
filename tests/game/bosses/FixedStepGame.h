#pragma once
// The built game through the real start-up with its clock in fixed steps
// of the room speed (as `--fixed-step` runs it), so that the frame time
// the game reads is the same 1/60 s in every frame; and a boss body laid
// out as a straight column of segments with a head and its jaws.

#include <vector>

#include "tests/game/common/PlayingGame.h"

namespace boss_test {

class FixedStepGame : public game_test::PlayingGame {
protected:
    // Start() with the clock in fixed steps, on an ordinary boss level.
    void StartFixed();
    // `count` frames.
    void Frames(int count);
    // The play room as its run stands once the opening wipe and the start
    // label have gone: both hold the game paused at first (the wipe for
    // 0.6 s of real time, the label for 1.5 s).
    void EnterPlayRoom();

    // An `o_Boss` with `segments` spiked segments from (x, y) downwards,
    // 20 apart, the head and its jaws on the front one. A body that builds
    // its own chain keeps it; a body made before goes first; its controller is removed, so that nothing
    // but the test drives the boss.
    CInstance* Body(int segments, double x, double y);
    // The segment instances of the body, front first.
    std::vector<CInstance*> Segments() const;

    static double Global(const CodeVariableRef& variable);
    static bool Exists(int object);
    static int Count(int object);
};

}  // namespace boss_test
