#pragma once
// The player's state numbers and the phases of a state, as other objects
// compare them (`mState`, `mInnerState`).

namespace player_state {

constexpr int kIdle = 0;
constexpr int kRun = 1;
constexpr int kAir = 2;
constexpr int kDie = 3;
constexpr int kFrozen = 4;

constexpr int kEnter = 0;
constexpr int kActive = 1;
constexpr int kExit = 2;

// The player's horizontal pull on the ground and its gravity (named
// constants of the game, not variables of the instance).
constexpr double kAcceleration = 48;
constexpr double kGravity = 600;

// Which character object runs the shared state machine: the intro's copy
// leaves out what belongs to a run (perks, the trail, achievements).
enum class Character { kPlayer, kCutscene };

}  // namespace player_state
