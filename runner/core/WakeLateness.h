#pragma once
// How late a thread's sleeps wake up, learnt from its last ones. The
// precise sleep ends its last sleep that long before the target and watches
// the clock for the rest: long enough that the wake-up seldom overshoots the
// target, and no longer, since every microsecond of it is spun.

#include <cstdint>

class CWakeLateness {
public:
    static constexpr int kSamples = 64;
    // The guard covers all but this many of the latest recent wake-ups:
    // a stray one (a preemption, a busy host) would otherwise make every
    // frame after it spin, and a late frame is made up by the next one.
    static constexpr int kUncovered = 5;
    // Until sleeps have been seen: a wake-up this late is assumed.
    static constexpr int64_t kFirstGuess = 250;
    // Added to the lateness that the guard covers, and the guard's bounds.
    static constexpr int64_t kPad = 20;
    static constexpr int64_t kLeast = 30;
    static constexpr int64_t kMost = 500;

    CWakeLateness();
    // A sleep meant to end at some time woke `late` microseconds after it.
    void Record(int64_t late);
    // Microseconds before a target at which the last sleep should end: the
    // lateness of the last `kSamples` wake-ups less the `kUncovered` latest,
    // padded, within `kLeast`..`kMost`.
    int64_t Guard() const;

private:
    int64_t m_late[kSamples];
    int m_next = 0;
};
