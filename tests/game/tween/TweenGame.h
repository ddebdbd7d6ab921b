#pragma once
// The game for the tween layer's tests: the game's own description and
// routine table, started through the real start-up, with three objects of
// the test's own appended after the game's (o_tweenBox, its child
// o_tweenBoxChild, and o_tweenOther, none with events) and a room of its
// own to start in, where one instance of each stands. Frames run headless,
// 25 ms of tween time each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/GameTestSupport.h"

struct RValue;
class CInstance;

// Script indexes of the game, as its tween calls pass them.
enum : int32_t {
    SCRIPT_TWEEN_FIRE = 30,
    SCRIPT_TWEEN_ADD_CALLBACK = 73,
    SCRIPT_EASE_LINEAR = 142,
    SCRIPT_EASE_OUT_QUAD = 144,
    SCRIPT_EASE_OUT_BACK = 168,
    SCRIPT_X_SETTER = 175,
    SCRIPT_Y_SETTER = 176,
    SCRIPT_IMAGE_XSCALE_SETTER = 192,
    SCRIPT_H_SETTER = 246,
    SCRIPT_M_OFFSET0_SETTER = 259,
    SCRIPT_M_OFFSET1_SETTER = 260,
    SCRIPT_M_OFFSET2_SETTER = 261,
};

// Game variable slots the tests read.
enum : int32_t {
    SLOT_H = 57,
    SLOT_M_OFFSET0 = 307,
    SLOT_M_OFFSET1 = 308,
    SLOT_M_OFFSET2 = 309,
};

class TweenGameTest : public game_test::GameRunTest {
protected:
    // The game started in the test's room.
    void Start();

public:
    // Objects and instances of the test's room, known once it started.
    static int32_t BoxObject, BoxChildObject, OtherObject;
    static int32_t BoxId, BoxChildId, OtherId;

    // One frame of 25 ms (the step measures 40 ms, held to 25).
    static void Frame();
    static void Frames(int count);

    // A script by its index, as compiled game code calls it; the arguments
    // are consumed, the result is the caller's.
    static RValue CallScript(int32_t script, std::vector<RValue> args);
    // `TweenFire`(target, setter, ease, mode, 1, delay, duration, start, destination).
    static int32_t Fire(int32_t target, int32_t setter, int32_t ease, int32_t mode, double delay, double duration,
                        double start, double destination);
    // `TweenAddCallback`(tween, event, target, script, arguments...).
    static void AddCallback(int32_t tween, int32_t event, int32_t target, int32_t script, std::vector<RValue> args);
    static double ReadX(int32_t id);
    static double ReadY(int32_t id);
    // A game variable slot of an instance; undefined when never written.
    static RValue ReadSlot(int32_t id, int32_t slot);
};

RValue Number(double value);
RValue Text(const char* text);
