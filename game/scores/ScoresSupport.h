#pragma once
// What the score, reward, share and ad objects share: instance tests, the
// tween calls with the tween layer's argument order, and the screen-edge
// scripts.

#include <cstdint>

#include "game/GameApi.h"

namespace scores {

// The tween modes and timings every tween of these objects uses: played
// once, times in seconds.
constexpr double kTweenOnce = 0;
constexpr double kInSeconds = 1;
// The tween event a callback waits for: the tween finished.
constexpr double kTweenFinished = 1;
constexpr int32_t kNoone = -4;

// TweenFire (target, setter, ease, once, in seconds, delay, duration,
// start, destination): the new tween's id.
game::Value Tween(CInstance* self, CInstance* other, const game::Value& target, int32_t setter, int32_t ease,
                  double delay, double duration, const game::Value& start, const game::Value& destination);
// TweenAddCallback (tween, finished, target, script [, argument]).
void WhenFinished(CInstance* self, CInstance* other, const game::Value& tween, const game::Value& target,
                  int32_t script);
void WhenFinished(CInstance* self, CInstance* other, const game::Value& tween, const game::Value& target,
                  int32_t script, const game::Value& argument);

// A script of another folder by its index, answering a number.
double Number(CInstance* self, CInstance* other, int32_t script);

// The id of the instance running a routine.
game::Value IdOf(CInstance* instance);

}  // namespace scores
