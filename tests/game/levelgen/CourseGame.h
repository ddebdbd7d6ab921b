#pragma once
// A level's generator in room `game` of the built game, through the real
// start-up: the run controller makes the spawner, which sets the level up
// and pre-scrolls; then the test calls the level's script by its index, one
// run at a time, and reads what the run made as one row of the course.

#include <set>
#include <vector>

#include "tests/game/common/PlayingGame.h"

namespace course_game {

enum class Kind { kNothing, kPlain, kSpike, kFire, kFlyer, kGoal };

// What one run made.
struct Row {
    Kind kind = Kind::kNothing;
    double x = 0;      // the platform's x (or the flyer's)
    double y = 0;
    double width = 0;  // the platform's platformWidth
    bool coin = false;
    bool enemy = false;
    bool player = false;
    bool swaying = false;   // the flyer is an o_FlyEnemy2
    bool bullets = false;   // an o_BulletSpawner came with the platform
    int enemyObject = -1;
    CInstance* bulletSpawner = nullptr;
    CInstance* platform = nullptr;
    CInstance* flag = nullptr;
    CInstance* playerInstance = nullptr;
};

class CourseGame : public game_test::PlayingGame {
protected:
    void SetUp() override;

    // Room `game` on the level, the seed pinned, the run controller made:
    // the spawner exists and has pre-scrolled. Answers the spawner.
    CInstance* Enter(double level, double seed = 4242, bool endless = false);
    // As Enter, then a still world ready for one spawn of `state`: no fire
    // platform, flyer or coin left, no scroll this step, one interval to go,
    // the opening made, five platforms placed and no spike or fire run.
    CInstance* Ready(double level, double state, bool endless = false);
    // One run of the script by its index, with the spawner as self.
    Row RunOnce(int script);

    static void Seed(double seed);
    // The first `n` draws of random(1) after seeding with `seed`.
    static std::vector<double> Draws(double seed, int n);
    // A seed whose first draw lands in [lo, hi).
    static double SeedDrawingIn(double lo, double hi);
    // A seed whose draws land where each condition says: the draw of that
    // index in [lo, hi).
    struct DrawIn {
        int index;
        double lo, hi;
    };
    static double SeedWhere(std::initializer_list<DrawIn> conditions);
    // What choose among n arguments takes with this draw: its index.
    static int ChosenIndex(double draw, int n);
    static void DestroyAll(int object);
    static int Count(int object);
    // Coins on every platform (or on none) whatever the coin chance.
    static void Coins(bool always);
    static double ViewWidth();
    static double ViewHeight();

    CInstance* spawner_ = nullptr;
    CInstance* logic_ = nullptr;
};

// The script of story level n (0 to 25).
int LevelScript(int level);

}  // namespace course_game
