#pragma once
// A recursive lock: the thread that holds it may lock it again, and must
// unlock it as many times as it locked it.
//
// Debug builds keep the holder and stop the program when a thread unlocks a
// lock it does not hold: such an unlock would otherwise leave the real
// holder's lock taken for ever, and the hang shows up far from its cause.

#include <atomic>

struct CMutexSection;

class CMutex {
public:
    CMutex() = default;  // raw: the lock is made by Init or the first Lock
    explicit CMutex(const char* name);
    ~CMutex();

    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    // Makes the lock for a mutex that was constructed raw; does nothing when
    // it already has one. Any number of threads may race here: exactly one
    // lock is made. The name only documents the lock and is not kept.
    void Init(const char* name);

    bool Lock();  // always true
    void Unlock();

private:
    CMutexSection* Section();

    std::atomic<CMutexSection*> m_section{nullptr};
};
