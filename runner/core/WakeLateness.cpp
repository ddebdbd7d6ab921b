/*
 * Keeps the last 64 latenesses in a ring, overwriting the oldest, and takes the guard from them.
 */
#include "runner/core/WakeLateness.h"

#include <algorithm>
#include <functional>
#include <iterator>

CWakeLateness::CWakeLateness() { std::fill(std::begin(m_late), std::end(m_late), kFirstGuess); }

void CWakeLateness::Record(int64_t late)
{
    m_late[m_next] = std::max<int64_t>(late, 0);
    m_next = (m_next + 1) % kSamples;
}

int64_t CWakeLateness::Guard() const
{
    int64_t late[kSamples];
    std::copy(std::begin(m_late), std::end(m_late), late);
    // In descending order, index 5 holds the sixth latest lateness.
    std::nth_element(late, late + kUncovered, late + kSamples, std::greater<>());
    return std::clamp(late[kUncovered] + kPad, kLeast, kMost);
}
