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

// The output the window is shown on, when it can wait for a vertical
// blank. Part of the GPU device's back-end seam: a back end whose display
// offers the wait hands one in; the OpenGL back end offers none.
class IVBlankOutput {
public:
    virtual ~IVBlankOutput() = default;
    virtual void WaitForVBlank() = 0;
};

class DisplayPacing {
public:
    static constexpr int kRingSize = 60;

    // A frame's wait before its present, planned when its drawing ended.
    struct WaitPlan {
        int64_t now = 0;           // when it was planned
        int64_t last = -1;         // the end of the frame before (-1: none yet)
        bool presentFree = false;  // already late, or blanks not counted: no vsync needed
        bool waitBlank = false;    // sleep `sleepFor`, then wait for the vertical blank
        int64_t sleepFor = 0;
    };

    // The swap interval for this frame's present, or -1 when the frame is
    // not presented (a display reset is due). `output` may be null: the
    // display has no vertical-blank wait. Waits on the engine's clock.
    int SwapInterval(const DisplayFrameTiming& timing, bool vsync, float refreshRate, IVBlankOutput* output);

    // Sleeps until shortly before the frame's target time and waits for the
    // vertical blank; true when the frame may be presented without vsync
    // (already late, or the loop does not count vertical blanks). Waits on
    // the engine's clock: `PlanWait`, the sleep and the blank wait, then
    // `EndWait`.
    bool WaitVBlank(const DisplayFrameTiming& timing, float refreshRate, IVBlankOutput* output);

    // The two halves of `WaitVBlank` at given times. `blankWait` is how long
    // the wait for the blank took, -1 when the display has no such wait;
    // `end` is when the sleep and the wait were over.
    WaitPlan PlanWait(const DisplayFrameTiming& timing, float refreshRate, int64_t now);
    void EndWait(const DisplayFrameTiming& timing, float refreshRate, const WaitPlan& plan, int64_t blankWait,
                 int64_t end);
    // The swap interval of a frame whose wait left it free (or not) to
    // present without vsync.
    static int IntervalAfterWait(const DisplayFrameTiming& timing, bool presentFree);

    // A monitor or window-mode change: vsync-based pacing is tried again.
    void ResetFallback();

    bool Fallback() const { return m_fallback; }
    int64_t CarriedError() const { return m_carried; }
    // How long the last wait before a present took, sleep and blank wait
    // together (0 when the present did not wait).
    int64_t LastWaitTime() const { return m_waitTime; }
    int LongWaits() const { return m_longCount; }
    int Attempts() const { return m_attempts; }

private:
    void ResetRing();
    void RecordWait(int64_t duration, float period);

    int64_t m_last = -1;   // end of the last frame
    int64_t m_carried = 0; // timing error carried to the next frame
    int64_t m_ring[kRingSize]{};
    int m_write = 0, m_read = 0;
    int m_longCount = 0;
    int m_attempts = 0;
    int64_t m_waitTime = 0;
    bool m_fallback = false;
};
