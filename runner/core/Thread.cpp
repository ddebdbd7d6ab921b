#include "runner/core/Thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

struct CThreadHandle {
    std::thread thread;
    char name[16] = {};  // the system keeps at most 15 characters and the zero
    int priority = ThreadPriority_Normal;
    // Wakes a thread waiting in WaitForQuit; held only around the flag.
    std::mutex wakeLock;
    std::condition_variable wake;
};

namespace {

thread_local bool t_isMainThread = false;

// Nice values stand in for the priority classes. Raising a priority needs
// rights that a game usually lacks; the thread then keeps the default.
constexpr struct {
    int priority;
    int niceValue;
} kPriorityNice[] = {
    {ThreadPriority_BelowNormal, 5},
    {ThreadPriority_Normal, 0},
    {ThreadPriority_TimeCritical, -10},
};

void ApplyPriority(int priority)
{
    for (const auto& entry : kPriorityNice) {
        if (entry.priority == priority) {
            // On Linux a thread id names one thread for setpriority.
            setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), entry.niceValue);
            return;
        }
    }
}

void CopyName(char (&out)[16], const char* name)
{
    size_t i = 0;
    for (; name != nullptr && name[i] != '\0' && i < sizeof(out) - 1; ++i) out[i] = name[i];
    out[i] = '\0';
}

}  // namespace

void CThread_EntryPoint(CThread* thread)
{
    t_isMainThread = false;
    if (thread->m_handle->name[0] != '\0') pthread_setname_np(pthread_self(), thread->m_handle->name);
    ApplyPriority(thread->m_handle->priority);
    thread->function(thread);
    thread->running.store(false, std::memory_order_release);
}

CThread::CThread() : termMutex("TermMutex"), m_handle(new CThreadHandle) {}

CThread::~CThread()
{
    if (m_handle->thread.joinable()) {
        RequestQuit();
        Join();
    }
    delete m_handle;
}

bool CThread::Start(ThreadFunction threadFunction, void* threadArgument, const char* name, int priority)
{
    if (m_handle->thread.joinable()) {
        // A thread that already ended is collected; one still running keeps
        // this object busy.
        if (IsRunning()) {
            lastError = EBUSY;
            return false;
        }
        m_handle->thread.join();
    }
    function = threadFunction;
    argument = threadArgument;
    CopyName(m_handle->name, name);
    m_handle->priority = priority;
    running.store(true, std::memory_order_release);
    try {
        m_handle->thread = std::thread(CThread_EntryPoint, this);
    } catch (const std::system_error& error) {
        lastError = error.code().value();
        running.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

void CThread::Join()
{
    if (!m_handle->thread.joinable()) return;
    if (m_handle->thread.get_id() == std::this_thread::get_id()) return;
    m_handle->thread.join();
}

void CThread::RequestQuit()
{
    termMutex.Lock();
    {
        std::lock_guard<std::mutex> guard(m_handle->wakeLock);
        quit.store(true, std::memory_order_release);
    }
    m_handle->wake.notify_all();
    termMutex.Unlock();
}

bool CThread::WaitForQuit(int64_t microseconds)
{
    std::unique_lock<std::mutex> guard(m_handle->wakeLock);
    auto quitSet = [this] { return quit.load(std::memory_order_acquire); };
    if (microseconds < 0) {
        m_handle->wake.wait(guard, quitSet);
        return true;
    }
    return m_handle->wake.wait_for(guard, std::chrono::microseconds(microseconds), quitSet);
}

void Thread_Sleep(int milliseconds)
{
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void Thread_MarkMain(bool isMain) { t_isMainThread = isMain; }

bool Thread_IsMain() { return t_isMainThread; }
