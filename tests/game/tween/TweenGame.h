#pragma once
// A small game for the tween layer, started through the runner's real
// start-up: its script table puts the tween scripts, eases and setters at
// the indexes the game's code passes them by, object 132 is the shared
// tweener with its events, and the extension's start and end scripts are
// its hooks. Two instances of o_box (o_box and its child) and one of
// o_other stand in room r0. Frames run headless, 25 ms of tween time each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/core/CodeLink.h"

struct RValue;
class CInstance;

// Script indexes of the game.
enum : int32_t {
    SCRIPT_TWEEN_FIRE = 30,
    SCRIPT_TWEEN_ADD_CALLBACK = 73,
    SCRIPT_EASE_LINEAR = 142,
    SCRIPT_EASE_OUT_QUAD = 144,
    SCRIPT_EASE_OUT_BACK = 168,
    SCRIPT_Y_SETTER = 176,
    SCRIPT_IMAGE_XSCALE_SETTER = 192,
    SCRIPT_H_SETTER = 246,
    SCRIPT_M_OFFSET_SETTER = 247,
    // The test's own callback: logs "<tag> self=<id> y=<its y>" where the
    // tag is its first argument, and the count of its arguments.
    SCRIPT_TEST_LOG = 600,
};

enum : int32_t {
    OBJECT_BOX = 0,
    OBJECT_BOX_CHILD = 1,
    OBJECT_OTHER = 2,
    BOX_ID = 100001,
    BOX_CHILD_ID = 100002,
    OTHER_ID = 100003,
};

// Lines of the test's callback, in call order.
extern std::vector<std::string> TweenGame_Log;

class TweenGameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The game started as the runner starts it.
    void Start();

public:
    // One frame of 25 ms (a longer measured step is held to that).
    static void Frame();
    static void Frames(int count);

    // Calls a script the way compiled game code does, with numbers.
    static RValue CallScript(CompiledScriptFn script, std::vector<RValue> args);
    // `TweenFire`(target, setter, ease, mode, 1, delay, duration, start, destination).
    static int32_t Fire(int32_t target, int32_t setter, int32_t ease, int32_t mode, double delay, double duration,
                        double start, double destination);
    static double ReadY(int32_t id);
    // A game variable slot of an instance; undefined when never written.
    static RValue ReadSlot(int32_t id, int32_t slot);

private:
    std::string folder_;
    std::string path_;
    bool started_ = false;
};

RValue Number(double value);
RValue Text(const char* text);
