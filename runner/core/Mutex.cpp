#include "runner/core/Mutex.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

struct CMutexSection {
    std::recursive_mutex lock;
#ifndef NDEBUG
    // Written only by the thread that holds `lock`; read by any thread that
    // wants to know whether it is the holder.
    std::atomic<std::thread::id> holder{};
    int depth = 0;
#endif
};

CMutex::CMutex(const char* name) { Init(name); }

CMutex::~CMutex() { delete m_section.load(std::memory_order_acquire); }

CMutexSection* CMutex::Section()
{
    CMutexSection* section = m_section.load(std::memory_order_acquire);
    if (section != nullptr)
        return section;
    auto* made = new CMutexSection;
    if (m_section.compare_exchange_strong(section, made, std::memory_order_acq_rel))
        return made;
    delete made;  // another thread made it first; `section` now holds theirs
    return section;
}

void CMutex::Init(const char* /*name*/) { Section(); }

bool CMutex::Lock()
{
    CMutexSection* section = Section();
    section->lock.lock();
#ifndef NDEBUG
    if (section->depth++ == 0)
        section->holder.store(std::this_thread::get_id(), std::memory_order_relaxed);
#endif
    return true;
}

void CMutex::Unlock()
{
    CMutexSection* section = m_section.load(std::memory_order_acquire);
#ifndef NDEBUG
    // The holder is checked first: only the holder may read `depth`.
    if (section == nullptr || section->holder.load(std::memory_order_relaxed) != std::this_thread::get_id() ||
        section->depth == 0) {
        std::fputs("CMutex: a thread unlocked a lock that it does not hold\n", stderr);
        std::abort();
    }
    if (--section->depth == 0)
        section->holder.store(std::thread::id(), std::memory_order_relaxed);
#endif
    section->lock.unlock();
}
