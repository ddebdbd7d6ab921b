#pragma once
// The built game in the play room, past its opening wipe and start label,
// with the boss raised by its own spawner, stepped in fixed steps with a
// chosen game time per frame: the frame-time updater is removed so that
// `dt` and `dt2` are what the test sets. A player frozen
// in place stands in for the run (its depth places the boss; its death
// state holds the fight).

#include <cstdint>
#include <vector>

#include "tests/game/common/PlayingGame.h"

namespace boss_test {

class BossStage : public game_test::PlayingGame {
protected:
    // Started in the play room with the random generator seeded, sound on,
    // no pause, `bossLength` 10, the room's own o_GameLogic and a frozen player.
    void SetUp() override;

    // One frame of the main loop with this much game and real time.
    void Step(double dt);
    void Step(double dt, double dt2);

    // The spawner made and run past its three seconds: the body, its parts
    // and (in the play room) the controller exist afterwards.
    CInstance* RaiseBoss();

    // Every live instance of the object (and of its children).
    static std::vector<CInstance*> All(int object);
    static int Count(int object);
    static CInstance* ById(int32_t id);
    static void Destroy(CInstance* instance);

    // Every top and bottom shell destroyed, one by one, as stomps do.
    static void BreakAllShells();

    static double X(CInstance* instance);
    static double Y(CInstance* instance);
    static void Place(CInstance* instance, double x, double y);

    // The play area and the view's centre as the game's scripts answer.
    static double Centre();
    static double Bottom();
    static double Left();
    static double Right();
    static double Top();

    // The player the test plays with: "Player", frozen in place.
    void StandIn(CInstance* player);
    void KillPlayer();
    void RevivePlayer();

    CInstance* player_ = nullptr;
    CInstance* logic_ = nullptr;
};

}  // namespace boss_test
