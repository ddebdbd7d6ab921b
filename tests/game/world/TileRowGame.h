#pragma once
// The built game for the tests of platforms, spikes and the goal: instances
// made at a place (their Create runs there, as the game's creators make
// them), the rows they own, and counts of what exists.

#include <cstdint>
#include <vector>

#include "tests/game/common/PlayingGame.h"

namespace tile_row_test {

class TileRowGame : public game_test::PlayingGame {
protected:
    // The room, entered at the next frame, with its run controller (if it
    // makes one) holding what the controller's Create gives; in room `game`
    // with the scroll held and nothing of the room's own course left.
    void Enter(int room);
    // The room's run controller, or a new one where the room has none,
    // holding what its Create gives the objects that read it (spike delay
    // 0.35 s, scrolling not held), scrolling by dY.
    CInstance* Controller(double dY = 0);
    // Every instance of the object (and its children) gone, with or without
    // their Destroy events.
    static void Clear(int32_t object, bool withEvents);
    // The scroll of the last step as the platforms read it.
    static double Scroll();

    // A new instance of the object whose Create ran at (x, y).
    CInstance* Make(int32_t object, double x, double y);

    // The instances of `mTiles`, left to right (null where one is gone).
    static std::vector<CInstance*> Tiles(CInstance* platform);

    static double Id(CInstance* instance);
    static double X(CInstance* instance);
    static double Y(CInstance* instance);
    static void Place(CInstance* instance, double x, double y);
    static bool Exists(double id);
    // The ids of a row (-4 where a tile is gone), to be asked about after
    // the instances may have left the game.
    static std::vector<double> Ids(const std::vector<CInstance*>& instances);
    // The live instance of an id, or null.
    static CInstance* Live(double id);
    // Live instances of the object and of its children.
    static int Count(int32_t object);
    // Live instances of exactly that object, oldest first.
    static std::vector<CInstance*> All(int32_t object);
    // The seconds of game time of the last step.
    static double Dt();
};

}  // namespace tile_row_test
