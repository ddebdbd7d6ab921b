// Worker threads and the recursive mutex.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "runner/core/Mutex.h"
#include "runner/core/Thread.h"

namespace {

// Two Lock calls by the owner need two Unlock calls. If the second Unlock left the lock held, the
// other thread could not take it, and lockedElsewhere would not become true.
TEST(MutexTest, SameThreadMayLockAgainAndUnlockingAsOftenFreesIt)
{
    CMutex mutex("MemoryManagerMutex");
    EXPECT_TRUE(mutex.Lock());
    EXPECT_TRUE(mutex.Lock());
    mutex.Unlock();
    mutex.Unlock();
    bool lockedElsewhere = false;
    std::thread other([&] {
        lockedElsewhere = mutex.Lock();
        mutex.Unlock();
    });
    other.join();
    EXPECT_TRUE(lockedElsewhere);
}

TEST(MutexTest, RawMutexWorksAfterInit)
{
    // Default-constructed, so the lock is named only through Init; the test expects Lock to
    // succeed after Init has been called twice.
    static CMutex raw;
    raw.Init("DsMutex");
    raw.Init("DsMutex");  // a second Init keeps the same lock
    EXPECT_TRUE(raw.Lock());
    raw.Unlock();
}

// Threads that all take a fresh lock for the first time together must share
// one lock: two would let two threads into the section at once.
TEST(MutexTest, ThreadsTakingARawLockFirstTogetherShareIt)
{
    // Each of the five attempts uses a fresh mutex and 8 threads of 5000 rounds, so total must
    // reach 8 * 5000 = 40000.
    constexpr int kThreads = 8, kRounds = 5000;
    for (int attempt = 0; attempt < 5; ++attempt) {
        CMutex raw;
        // Every thread increments ready and spins until all 8 have arrived, so their first Lock
        // calls on the fresh mutex land as close together as possible.
        std::atomic<int> ready{0};
        // Plain ints, changed only under the lock; if two threads were inside at once, inside
        // would reach 2 and overlaps would count it.
        int inside = 0, overlaps = 0, total = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                ready.fetch_add(1);
                while (ready.load() < kThreads) {
                }
                for (int i = 0; i < kRounds; ++i) {
                    raw.Lock();
                    if (++inside != 1)
                        ++overlaps;
                    ++total;
                    --inside;
                    raw.Unlock();
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        ASSERT_EQ(overlaps, 0);
        ASSERT_EQ(total, kThreads * kRounds);
    }
}

#ifndef NDEBUG
// Compiled only when NDEBUG is not defined; three ways of unlocking without holding the lock:
// never locked, locked by another thread, and unlocked once too often.
TEST(MutexDeathTest, UnlockingALockTheThreadDoesNotHoldStopsTheProgram)
{
    EXPECT_DEATH(
        {
            CMutex mutex("DsMutex");
            mutex.Unlock();
        },
        "unlocked a lock that it does not hold");
    EXPECT_DEATH(
        {
            CMutex mutex("DsMutex");
            mutex.Lock();
            std::thread other([&] { mutex.Unlock(); });
            other.join();
        },
        "unlocked a lock that it does not hold");
    EXPECT_DEATH(
        {
            CMutex mutex("DsMutex");
            mutex.Lock();
            mutex.Unlock();
            mutex.Unlock();
        },
        "unlocked a lock that it does not hold");
}
#endif

// Filled from inside the worker. mainMark starts true and runningInside starts false, so each
// expected reading differs from its default and proves the worker wrote it.
struct Seen {
    void* argument = nullptr;
    std::string name;
    bool mainMark = true;
    bool runningInside = false;
};

TEST(ThreadTest, RunsTheFunctionWithItsArgumentUnderItsName)
{
    // Marks this thread as main so the worker's answer can be checked against it; the mark is
    // cleared at the end so that later tests do not inherit it.
    Thread_MarkMain(true);
    Seen seen;
    CThread thread;
    ASSERT_TRUE(thread.Start(
        [](CThread* self) {
            auto* out = static_cast<Seen*>(self->argument);
            out->argument = self->argument;
            // Linux thread names hold at most 16 bytes including the terminator, so this buffer
            // fits any name pthread_getname_np returns.
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            out->name = name;
            out->mainMark = Thread_IsMain();
            out->runningInside = self->IsRunning();
        },
        &seen, "Audio group load thread", ThreadPriority_BelowNormal));
    thread.Join();
    EXPECT_EQ(seen.argument, &seen);
    EXPECT_EQ(seen.name, "Audio group loa");  // the system keeps 15 characters
    EXPECT_FALSE(seen.mainMark);
    EXPECT_TRUE(seen.runningInside);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(Thread_IsMain());
    Thread_MarkMain(false);
}

// Runs until a quit request is seen, then counts one finish through the atomic passed as the
// argument; the count shows the thread ended only after the request.
void WaitUntilQuit(CThread* self)
{
    auto* waits = static_cast<std::atomic<int>*>(self->argument);
    // The loop repeats whenever the wait answers false, so the count only rises after WaitForQuit
    // has answered true.
    while (!self->WaitForQuit(-1)) {
    }
    ++*waits;
}

TEST(ThreadTest, QuitRequestWakesAWaitingThread)
{
    std::atomic<int> finished{0};
    CThread thread;
    ASSERT_TRUE(thread.Start(WaitUntilQuit, &finished, "GC Thread", ThreadPriority_Normal));
    thread.RequestQuit();
    thread.Join();
    EXPECT_EQ(finished.load(), 1);
    EXPECT_TRUE(thread.QuitRequested());
    EXPECT_FALSE(thread.IsRunning());
}

// No thread is started here: WaitForQuit answers false before a request and true after one, so the
// request is recorded on the object itself.
TEST(ThreadTest, TimedWaitWithoutQuitAnswersFalse)
{
    CThread thread;
    EXPECT_FALSE(thread.WaitForQuit(1000));
    thread.RequestQuit();
    EXPECT_TRUE(thread.WaitForQuit(1000));
}

// The second Start fails with lastError EBUSY while the first thread still waits. finished can
// only be 1 after the scope ends if the destructor requested quit and joined.
TEST(ThreadTest, BusyThreadRefusesASecondStartAndIsJoinedOnDestruction)
{
    std::atomic<int> finished{0};
    {
        CThread thread;
        ASSERT_TRUE(thread.Start(WaitUntilQuit, &finished, "Debugger Thread", ThreadPriority_TimeCritical));
        EXPECT_FALSE(thread.Start(WaitUntilQuit, &finished, "again", ThreadPriority_Normal));
        EXPECT_EQ(thread.lastError, EBUSY);
    }
    EXPECT_EQ(finished.load(), 1);
}

// Once joined, the same CThread can be started again, and each start runs the function once, so
// runs reaches 2.
TEST(ThreadTest, FinishedThreadCanBeStartedAgain)
{
    std::atomic<int> runs{0};
    CThread thread;
    auto count = [](CThread* self) { ++*static_cast<std::atomic<int>*>(self->argument); };
    ASSERT_TRUE(thread.Start(count, &runs, "worker", 1));
    thread.Join();
    ASSERT_TRUE(thread.Start(count, &runs, "worker", 1));
    thread.Join();
    EXPECT_EQ(runs.load(), 2);
}

}  // namespace
