#pragma once
// The game-speed clock of the newer object model: a rate set by the game
// (or none), and a game time that advances by exactly one frame's budget
// per tick while a rate is set, however long the frame really took. One
// process-wide instance. Main thread only.

#include <cstdint>

class CGameSpeed {
public:
    // Stores the rate, clears the accumulated time, the last delta and the
    // paused flag; the clock restarts now (at 0 without a rate).
    void SetFPS(double rate);
    // The same without changing the rate.
    void Reset();
    // One frame: with a rate the stamp advances by 1,000,000 / rate whole
    // microseconds, else to the current time.
    void Tick();
    // The rate when one is set; else the rate the last delta gives; else 30.
    double GetFPS() const;

    int64_t accumulated = 0;
    int64_t lastStamp = 0;
    bool paused = false;
    double fps = 0.0;
    int64_t lastDelta = 0;
};

extern CGameSpeed GameSpeed;
