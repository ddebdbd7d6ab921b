#pragma once
// A run in room `game` through the built game's real start-up: the level
// chosen as the level map chooses it (`selectedLevelIndex`, `isEndless` of
// o_GlobalVars), the seed pinned, the room entered, and the run controller
// and path recorder the room's creation code makes (made here while that
// code is still to come). Every step lasts a 60th of a second of game time
// (--fixed-step), so the frame time is that of play.

#include "tests/game/common/PlayingGame.h"

namespace level_run {

class LevelRun : public game_test::PlayingGame {
protected:
    void SetUp() override;

    // Chooses the level and enters the room.
    void Prepare(double level, bool endless = false);
    // Prepares the level; answers the run controller.
    CInstance* Enter(double level, bool endless = false);
    // One frame; answers the `dt` of its step.
    double Step();
    // Nothing of the run the room set up is left (its controller, spawner,
    // course, player, spike rows, counter and label), for a test that sets
    // up its own.
    void ClearRun();
    // The level's course goes and the spawner lays no more: the scene is
    // the test's own, with the room's run controller still scrolling it.
    void QuietCourse();
    // A row of o_Wall blocks with its top at `top`, and a player standing
    // on it at `x` (the only player).
    CInstance* PlayerOnFloor(double x, double top);

    static double Global(const CodeVariableRef& variable);
    // The "Background" layer's vertical speed and its element's sprite.
    static double BackgroundSpeed();
    static double BackgroundSprite();

    CInstance* logic_ = nullptr;
};

}  // namespace level_run
