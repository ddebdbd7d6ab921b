#include "runner/vm/VMStackGuard.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

const char* volatile VM_OverflowName = "";
char VM_FileRemovedAtCrash[PATH_MAX] = {};

namespace {

// Either side of the stack's lowest address: an overflowing frame faults
// within a page or two below it, and the limit the thread library reports
// may lie a little off the one the kernel enforces.
constexpr uintptr_t kGuardBand = 64 * 1024;

uintptr_t g_guardLow = 0;
uintptr_t g_guardHigh = 0;
struct sigaction g_previousAction;

// The lowest address of the calling thread's stack, or 0 when unknown.
uintptr_t StackLowestAddress()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return 0;
    void* lowest = nullptr;
    size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &lowest, &size) == 0;
    pthread_attr_destroy(&attributes);
    return known ? reinterpret_cast<uintptr_t>(lowest) : 0;
}

void WriteOut(const char* text)
{
    const ssize_t ignored = write(STDOUT_FILENO, text, strlen(text));
    (void)ignored;
}

// Runs on the alternate stack; only async-signal-safe calls.
void OnSegv(int signal, siginfo_t* info, void*)
{
    const uintptr_t address = info != nullptr ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    if (info != nullptr && info->si_code > 0 && VM_InStackGuard(address)) {
        WriteOut("ERROR!!! :: Stack overflow detected - ");
        WriteOut(VM_OverflowName);
        WriteOut("\n");
        if (VM_FileRemovedAtCrash[0] != '\0')
            unlink(VM_FileRemovedAtCrash);
        _exit(1);
    }
    // A real fault: the previous handler takes it when the faulting access
    // runs again on return. A signal that was sent rather than raised by an
    // access would not come again, so it is raised once more.
    sigaction(signal, &g_previousAction, nullptr);
    if (info == nullptr || info->si_code <= 0)
        raise(signal);
}

}  // namespace

void VM_InstallStackGuard()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    const uintptr_t lowest = StackLowestAddress();
    if (lowest > kGuardBand) {
        g_guardLow = lowest - kGuardBand;
        g_guardHigh = lowest + kGuardBand;
    }
    static uint8_t alternate[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternate;
    stack.ss_size = sizeof alternate;
    if (sigaltstack(&stack, nullptr) != 0)
        return;
    struct sigaction action {};
    action.sa_sigaction = OnSegv;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &g_previousAction);
}

bool VM_InStackGuard(uintptr_t address)
{
    return g_guardHigh != 0 && address >= g_guardLow && address < g_guardHigh;
}
