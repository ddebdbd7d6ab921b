#pragma once
// A recursive lock: the thread that holds it may lock it again, and must
// unlock it as many times as it locked it.

struct CMutexSection;

class CMutex {
public:
    CMutex() = default;  // raw: call Init before the first Lock
    explicit CMutex(const char* name);
    ~CMutex();

    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    // Makes the lock for a mutex that was constructed raw; does nothing when
    // it already has one. The name only documents the lock and is not kept.
    void Init(const char* name);

    bool Lock();  // always true once the lock exists
    void Unlock();

private:
    CMutexSection* m_section = nullptr;
};
