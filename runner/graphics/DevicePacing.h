#pragma once
// Pacing of presented frames: whether and with which swap interval a frame
// is presented, and the vertical-blank waits that line frames up with the
// display when the game counts time in vertical blanks.
//
// When the display offers no way to wait for a vertical blank, or the waits
// keep running long, pacing falls back to sleep-based timing until the
// window moves to another monitor or the window mode changes.

#include <cstdint>

// What the frame loop decides and the present step reads.
struct DisplayFrameTiming {
    int resetCountdown = 0;       // 1: a display reset is due at the next frame
    double targetFrameRate = 60;  // frames per second the loop aims at
    int vblanksPerFrame = 1;      // 0: present without waiting
    bool sleepTiming = false;     // the game chose sleep-based timing
};

// The output the window is shown on, when it can wait for a vertical blank.
class IVBlankOutput {
public:
    virtual ~IVBlankOutput() = default;
    virtual void WaitForVBlank() = 0;
};

struct DisplayPacingClock {
    int64_t (*now)();             // microseconds
    void (*sleep)(int64_t micro);
};

class DisplayPacing {
public:
    static constexpr int kRingSize = 60;

    explicit DisplayPacing(DisplayPacingClock clock);

    // The swap interval for this frame's present, or -1 when the frame is
    // not presented (a display reset is due). `output` may be null: the
    // display has no vertical-blank wait.
    int SwapInterval(const DisplayFrameTiming& timing, bool vsync, float refreshRate, IVBlankOutput* output);

    // Sleeps until shortly before the frame's target time and waits for the
    // vertical blank; true when the frame may be presented without vsync
    // (already late, or the loop does not count vertical blanks).
    bool WaitVBlank(const DisplayFrameTiming& timing, float refreshRate, IVBlankOutput* output);

    // A monitor or window-mode change: vsync-based pacing is tried again.
    void ResetFallback();

    bool Fallback() const { return m_fallback; }
    int64_t CarriedError() const { return m_carried; }
    int64_t LastWaitTime() const { return m_waitTime; }
    int LongWaits() const { return m_longCount; }
    int Attempts() const { return m_attempts; }

private:
    void ResetRing();
    void RecordWait(int64_t duration, float period);

    DisplayPacingClock m_clock;
    int64_t m_last = -1;   // end of the last frame
    int64_t m_carried = 0; // timing error carried to the next frame
    int64_t m_ring[kRingSize]{};
    int m_write = 0, m_read = 0;
    int m_longCount = 0;
    int m_attempts = 0;
    int64_t m_waitTime = 0;
    bool m_fallback = false;
};
