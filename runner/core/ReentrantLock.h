#pragma once
// A re-entrant lock that costs one atomic exchange each way when nobody
// else holds it, which for the locks that use it is nearly always (the
// allocator's, taken by every allocation; the data structures', taken by
// every structure built-in). A thread that finds it held sleeps on the lock
// word until the holder lets go (a futex wait through std::atomic); it never
// spins. Constant-initialised and trivially destroyed, so a global one works
// before and after every static object's lifetime.

#include <atomic>
#include <cstdint>

class CReentrantLock {
public:
    constexpr CReentrantLock() = default;
    CReentrantLock(const CReentrantLock&) = delete;
    CReentrantLock& operator=(const CReentrantLock&) = delete;

    void Lock()
    {
        const void* me = &t_threadMark;
        if (m_holder.load(std::memory_order_relaxed) == me) {
            ++m_depth;
            return;
        }
        uint32_t expected = kFree;
        if (!m_state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire)) {
            while (m_state.exchange(kHeldWithSleepers, std::memory_order_acquire) != kFree)
                m_state.wait(kHeldWithSleepers, std::memory_order_relaxed);
        }
        m_holder.store(me, std::memory_order_relaxed);
        m_depth = 1;
    }

    void Unlock()
    {
        if (--m_depth != 0)
            return;
        m_holder.store(nullptr, std::memory_order_relaxed);
        if (m_state.exchange(kFree, std::memory_order_release) == kHeldWithSleepers)
            m_state.notify_one();
    }

private:
    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kHeld = 1;
    static constexpr uint32_t kHeldWithSleepers = 2;
    // Its address tells the threads apart.
    static inline thread_local char t_threadMark = 0;

    std::atomic<uint32_t> m_state{kFree};
    std::atomic<const void*> m_holder{nullptr};  // only the holder writes its own mark
    uint32_t m_depth = 0;                        // the holder's
};
