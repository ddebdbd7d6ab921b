// Worker threads and the recursive mutex.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "runner/core/Mutex.h"
#include "runner/core/Thread.h"

namespace {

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
    static CMutex raw;
    raw.Init("DsMutex");
    raw.Init("DsMutex");  // a second Init keeps the same lock
    EXPECT_TRUE(raw.Lock());
    raw.Unlock();
}

struct Seen {
    void* argument = nullptr;
    std::string name;
    bool mainMark = true;
    bool runningInside = false;
};

TEST(ThreadTest, RunsTheFunctionWithItsArgumentUnderItsName)
{
    Thread_MarkMain(true);
    Seen seen;
    CThread thread;
    ASSERT_TRUE(thread.Start(
        [](CThread* self) {
            auto* out = static_cast<Seen*>(self->argument);
            out->argument = self->argument;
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

void WaitUntilQuit(CThread* self)
{
    auto* waits = static_cast<std::atomic<int>*>(self->argument);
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

TEST(ThreadTest, TimedWaitWithoutQuitAnswersFalse)
{
    CThread thread;
    EXPECT_FALSE(thread.WaitForQuit(1000));
    thread.RequestQuit();
    EXPECT_TRUE(thread.WaitForQuit(1000));
}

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
