#pragma once
// The tweens of the running game: each drives one property of one
// instance from a start value to a destination over a duration, through
// the game's own setter and ease scripts (called by script index), and
// raises the events that callbacks were attached to.
//
// Tweens advance only when `TweenStore_StepAll` is called (once per step,
// by the shared tweener's begin step), so a property moves along its curve
// step by step and is never set to its destination at once. A tween whose
// target was destroyed is dropped with its callbacks; one whose target is
// deactivated waits. Callbacks and setters may start, end or add to tweens
// and destroy instances while the store is stepping. Main thread only.

#include <cstdint>

struct RValue;

// Events a callback can be attached to.
enum : int32_t {
    TWEEN_EVENT_PLAY = 0,            // a delayed tween begins, after its start value is set
    TWEEN_EVENT_FINISH = 1,          // after the final value is set
    TWEEN_EVENT_DELAY_FINISH = 10,   // the delay is over, before the start value is set
};

// Modes of a tween.
enum : int32_t {
    TWEEN_MODE_ONCE = 0,    // start to destination, then finish
    TWEEN_MODE_BOUNCE = 1,  // start to destination and back, then finish
};

// A callback keeps at most this many arguments; further ones are dropped.
constexpr int32_t TWEEN_CALLBACK_MAX_ARGS = 13;

struct TweenDefinition {
    int32_t target;    // an instance id
    int32_t property;  // setter script index, called with (value, target id, target id)
    int32_t ease;      // ease script index, called with (time, start, change, duration)
    int32_t mode;      // TWEEN_MODE_*; other values play once
    bool seconds;      // delay and duration in seconds, else in steps
    double delay;
    double duration;
    double start;
    double destination;
};

// Starts a tween and answers its id: 1 for the first, then one more for
// each. With a delay of 0 or less the setter receives the start value
// inside the call; otherwise the target keeps its value until the delay
// has run out.
int32_t TweenStore_Fire(const TweenDefinition& definition);

// Attaches a script to an event of a live tween: it will run with `self`
// the target instance and copies of the arguments. False, nothing kept,
// for an id that names no live tween.
bool TweenStore_AddCallback(int32_t tween, int32_t event, int32_t target, int32_t script, int32_t argc,
                            const RValue* args);

// Advances every tween by one step of `seconds` (tweens counted in steps
// advance by one), running setters and callbacks.
void TweenStore_StepAll(double seconds);

// Ends every tween of the instance without running anything more: its
// setters get no further value and its callbacks never run. For an object
// that is reused rather than destroyed (a pooled effect), whose tweens
// would otherwise wait while it is deactivated and resume on its next use.
// Answers how many were ended.
int32_t TweenStore_EndTarget(int32_t target);

// The tweens kept, finished ones excepted.
int32_t TweenStore_Count();

// Ends every tween without running anything and starts the ids again at 1
// (game start and end).
void TweenStore_Clear();
