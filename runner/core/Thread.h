#pragma once
// Worker threads of the engine.
//
// Stopping a thread (every owner follows this): `RequestQuit` (sets the quit
// flag under the termination mutex and wakes a thread that waits in
// `WaitForQuit`), then `Join`, then delete the object. The thread function
// returns when it sees the quit flag; it waits for work or for the quit
// request on condition variables, never by spinning.

#include <atomic>
#include <cstdint>

#include "runner/core/Mutex.h"

class CThread;
struct CThreadHandle;

using ThreadFunction = void (*)(CThread* thread);

enum ThreadPriority : int {
    ThreadPriority_BelowNormal = 0,
    ThreadPriority_Normal = 1,
    ThreadPriority_TimeCritical = 2,
};

class CThread {
public:
    CThread();
    // A thread still running is asked to quit and joined first, so that an
    // owner that forgets the stop protocol never destroys a live thread.
    ~CThread();

    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Starts `function(this)` on a new thread at once. The name (cut to the
    // system's 15 characters) is what debuggers and `ps` show. Priority 0 is
    // below normal, 1 normal, 2 time critical (best effort: without the
    // rights for it the thread keeps the default); other values keep the
    // default. False, with `lastError` set, when the thread could not be made
    // or this object's thread is still running.
    bool Start(ThreadFunction function, void* argument, const char* name, int priority);

    // Waits without time-out for the thread to end; nothing when none runs.
    // Must not be called from the thread itself.
    void Join();

    // Sets the quit flag under the termination mutex and wakes the thread if
    // it waits in `WaitForQuit`.
    void RequestQuit();

    // For the thread function: blocks until quit is requested or the time
    // (microseconds; negative waits without limit) has passed. True when
    // quit was requested.
    bool WaitForQuit(int64_t microseconds);

    bool QuitRequested() const { return quit.load(std::memory_order_acquire); }
    bool IsRunning() const { return running.load(std::memory_order_acquire); }

    int lastError = 0;              // errno of a failed Start
    std::atomic<bool> quit{false};  // written under termMutex by the owner
    std::atomic<bool> running{false};
    uint8_t reserved = 0;
    void* argument = nullptr;
    ThreadFunction function = nullptr;
    CMutex termMutex;

private:
    friend void CThread_EntryPoint(CThread* thread);
    CThreadHandle* m_handle;
};

// The body every `CThread` runs: clears the main-thread mark, calls the
// thread function, then clears the running flag.
void CThread_EntryPoint(CThread* thread);

// Plain system sleep of the calling thread.
void Thread_Sleep(int milliseconds);

// The main-thread mark: start-up marks the main thread; threads made by
// `CThread` are unmarked. Window events are only pumped where it is set.
void Thread_MarkMain(bool isMain);
bool Thread_IsMain();
