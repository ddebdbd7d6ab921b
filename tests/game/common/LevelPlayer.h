#pragma once
// A scripted player for whole story levels. Each frame it looks at the level
// as a player sees it (the platforms and what stands on them, fire chains,
// walking enemies, bullets, flyers and the two spike rows) and chooses which
// way to hold, by trying plans on a model of the player's own movement: run
// off the platform one way, then steer for a spot on a platform further down,
// and keep the plan that lands lowest without touching anything that kills.
// The player cannot jump: dropping to a lower platform before its own one
// meets the ceiling is the whole game. It bounces off flyers where no
// platform comes, walks to the flag on the goal's platform, and in a boss
// fight keeps to mid-height and breaks the shells where the boss's parts
// will be (BossForecast.h). The course tests and the recording maker share
// it.

#include <vector>

#include "tests/game/common/BossForecast.h"

namespace level_player {

struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
};

enum class LedgeKind { kPlain, kSpike, kFire };

// A platform: its row of tiles, 10 pixels high, from x to x + width.
struct Ledge {
    double id = -4;
    double x = 0, top = 0, width = 0;
    LedgeKind kind = LedgeKind::kPlain;
    bool goal = false;
    // Seconds until its spikes hurt, once touched; negative while untouched.
    double armedIn = -1;
};

// A walking enemy: its box, its speed and the span its origin patrols.
struct Walker {
    Box box;
    double x = 0, vx = 0, minX = 0, maxX = 0;
    double platform = -4;
};

struct Chain {
    double cx = 0, cy = 0, angle = 0, turn = 0;  // degrees, degrees a second
    int orbs = 0;
};

struct Shot {
    Box box;
    double vx = 0;
};

// One frame of the level, in room pixels (y downwards).
struct Scene {
    bool playing = false;  // a live player stands in the level
    double centre = 0;     // the middle of the 180-px play area
    double ceiling = 0;    // the top spike row's lowest row
    double floor = 0;      // the bottom spike row's top row
    double dt = 0, dY = 0;
    double x = 0, y = 0, vx = 0, vy = 0;
    double gravity = 0, topSpeed = 0;
    int airCount = 0;
    Box body;  // the player's box about its origin, facing either way
    Box feet;  // the part of it that faces either way
    std::vector<Ledge> ledges;
    std::vector<Walker> walkers;
    std::vector<Chain> chains;
    std::vector<Shot> shots;
    std::vector<Box> flyers;  // flyers it keeps clear of
    // What it may bounce off: flyers (their box and the phase of their
    // bob) and the boss's shells (their box and the part of the boss's
    // chain that carries them).
    struct Flyer {
        Box box;
        double elapsed = 0;
        bool bobs = true;
        int part = -1;
    };
    // The boss's spiked parts (a reach about their centre), head and jaws,
    // each with the part of the chain it rides.
    struct Moving {
        Box box;  // a spike: the square about its centre
        int part = 0;
        bool spike = false;  // it reaches the player's hit box within 10 px
        bool jaw = false;    // held ahead of the head the way the head faces
    };
    BossForecast boss;
    std::vector<Moving> bossHazards;
    std::vector<Flyer> stompable;
    double bounce = 1;  // the character's bounce factor
    bool flag = false;
    double flagX = 0;
};

// The running game as the scripted player sees it.
Scene Look();

class LevelPlayer {
public:
    // The direction to hold in the coming step: -1 left, 0 none, 1 right.
    int Choose(const Scene& scene);

private:
    struct Plan {
        double ledge = -4;  // the platform to land on; -4: stay where it stands
        double target = 0;  // the x to steer for
        int exit = 0;       // the way off the platform it stands on
    };
    // The platform it stands on, or has just run off and is still level
    // with; -1 in the air.
    int Start(const Scene& scene);
    int Act(const Scene& scene, const Plan& plan, int start) const;

    Plan plan_;
    bool planned_ = false;
    double ledge_ = -4;  // the platform it last stood on
    double from_ = -4;   // the platform the plan followed leaves
};

}  // namespace level_player
