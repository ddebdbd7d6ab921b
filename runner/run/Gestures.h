#pragma once
// Touch gestures: the pointing devices (the mouse, device 0, and the touch
// devices 1-9, each "down" while its first button is held) turned into
// gesture events (event type 13) once per step, from the mouse stage, in
// games of the newer object model. One finger gives taps, double taps,
// drags and flicks; two touches give pinches and rotations. Each event
// goes to the instances under its point that have its sub-number, then to
// every instance of the objects with its global form (64 + sub-number),
// with `event_data` holding a map of where and how far.
//
// Distances are inches (window pixels over the screen's DPI), times the
// game clock's microseconds, so that a played-back run with fixed steps
// sees the same gestures. Main thread only.

#include <cstdint>

// The gesture event sub-numbers; the global forms add 64.
enum GestureEvent : int32_t {
    GESTURE_TAP = 0,
    GESTURE_DOUBLE_TAP = 1,
    GESTURE_DRAG_START = 2,
    GESTURE_DRAGGING = 3,
    GESTURE_DRAG_END = 4,
    GESTURE_FLICK = 5,
    GESTURE_PINCH_START = 6,
    GESTURE_PINCH_IN = 7,
    GESTURE_PINCH_OUT = 8,
    GESTURE_PINCH_END = 9,
    GESTURE_ROTATE_START = 10,
    GESTURE_ROTATING = 11,
    GESTURE_ROTATE_END = 12,
};
constexpr int32_t GESTURE_GLOBAL = 64;

// The recognisers' thresholds, which scripts change (gesture_* built-ins).
struct GestureSettings {
    int64_t dragTime = 160000;  // a press held longer becomes a drag
    float dragDistance = 0.1f;  // a step movement beyond it becomes a drag
    float flickSpeed = 2.0f;    // inches per second
    int64_t doubleTapTime = 100000;
    float doubleTapDistance = 0.1f;
    float pinchDistance = 0.1f;
    float pinchAngleTowards = 45.0f;  // degrees
    float pinchAngleAway = 45.0f;
    float oppositeAngle = 45.0f;  // two moving touches: within this of opposite
    int64_t rotateTime = 160000;
    float rotateAngle = 5.0f;  // degrees
    bool tapCount = true;
};
extern GestureSettings Gesture_Settings;

// One pass of the step: trackers, recognisers, delivery of the events.
void Gesture_Process();
// Every gesture, tracker and queued event goes; the settings return to
// their defaults (shut-down).
void Gestures_Free();
