#pragma once
// What every boss routine reads and does in the same way: the step's game
// time, the edges of the view and
// of the play area (asked of the game's own position scripts each time, as
// the camera may have moved), scripts called by index, and `with`.

#include <cstdint>
#include <initializer_list>

#include "game/GameApi.h"

class CInstance;

namespace boss {

constexpr int32_t kNobody = -4;
constexpr int32_t kPlayRoom = 11;

// The global `dt`: seconds of game time in this step, 0 while paused.
double GameTime();
// The global `isFinalBoss`; a level set-up that has not run yet (a boss
// part made outside a level) counts as an ordinary boss.
bool IsFinalBoss();

// The global `dt2`: the step's real time, counted also while paused.
double RealTime();

void DestroySelf(CInstance* self);

// A script of the game by its index, with `self` and `other` as the caller's.
game::Value Script(int32_t script, CInstance* self, CInstance* other, std::initializer_list<game::Value> args = {});

// A game variable of an object's first instance; 0 when none exists.
game::Value ReadOf(CInstance* self, int32_t object, const CodeVariableRef& variable);

// Whether an o_DamagePause (the hit-stop after a broken shell) exists.
bool HitStop(CInstance* self);

// The level's scroll step of this frame (`dY` of o_GameLogic); 0 without
// a game logic, as in the test room.
double ScrollStep(CInstance* self);

// Horizontal centre of the first view; the play area's edges.
double ScreenCentreX(CInstance* self);
double PlayLeft(CInstance* self);
double PlayRight(CInstance* self);
double PlayTop(CInstance* self);
double PlayBottom(CInstance* self);

// `with (target)`: the body runs as each live instance of the object (and
// of its children) or as the one instance, with the caller as other.
template <typename Body>
void With(CInstance* self, CInstance* other, int32_t target, Body&& body);

}  // namespace boss

#include "game/foundation/WithEach.h"

template <typename Body>
void boss::With(CInstance* self, CInstance* other, int32_t target, Body&& body)
{
    player_with::Each(self, other, target, [&](CInstance* each, CInstance* caller) {
        body(each, caller);
        return true;
    });
}
