#include "runner/support/OpenBeneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Set once the kernel has answered that it has no openat2; set by the tests
// of the walk.
std::atomic<bool> g_kernelLacksOpenat2{false};
std::atomic<bool> g_walkChosen{false};

// Closes a descriptor this file opened, keeping errno for the caller.
void CloseKeepingError(int fd)
{
    const int saved = errno;
    close(fd);
    errno = saved;
}

// The kernel's resolution: no link anywhere, nothing above `folder`. -1
// with errno ENOSYS when the kernel has no openat2.
int OpenWithKernel(int folder, const char* rest, int flags, mode_t mode)
{
    open_how how;
    std::memset(&how, 0, sizeof how);
    how.flags = uint64_t(unsigned(flags | O_NOFOLLOW | O_CLOEXEC));
    // openat2 refuses a mode without a file to create.
    how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0;; ++attempt) {
        const long fd = syscall(SYS_openat2, folder, rest, &how, sizeof how);
        // EAGAIN: a rename elsewhere raced the resolution; it is safe to ask
        // again.
        if (fd >= 0 || (errno != EAGAIN && errno != EINTR) || attempt == 16)
            return int(fd);
    }
}

// The same part by part: every folder on the way is opened relative to the
// one before, refusing links, so nothing outside can be reached whatever
// is renamed meanwhile. `rest` holds no ".." part.
int OpenByWalk(int folder, const char* rest, int flags, mode_t mode)
{
    int at = folder;
    const char* part = rest;
    for (;;) {
        const char* slash = std::strchr(part, '/');
        if (slash == nullptr)
            break;
        const std::string name(part, size_t(slash - part));
        part = slash + 1;
        if (name.empty() || name == ".")
            continue;
        const int next = openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (at != folder)
            CloseKeepingError(at);
        if (next < 0)
            return -1;
        at = next;
    }
    const int fd = openat(at, part[0] == '\0' ? "." : part, flags | O_NOFOLLOW | O_CLOEXEC, mode);
    if (at != folder)
        CloseKeepingError(at);
    return fd;
}

// Whether one of the parts is "..": refused either way, although the
// kernel would allow one that stays inside, so that both ways agree.
bool ClimbsUp(const char* rest)
{
    for (const char* part = rest;;) {
        const char* slash = std::strchr(part, '/');
        const size_t length = slash != nullptr ? size_t(slash - part) : std::strlen(part);
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return true;
        if (slash == nullptr)
            return false;
        part = slash + 1;
    }
}

}  // namespace

int OpenBeneath(int folder, const char* rest, int flags, mode_t mode)
{
    if (rest == nullptr || rest[0] == '/' || ClimbsUp(rest)) {
        errno = EXDEV;
        return -1;
    }
    const char* name = rest[0] == '\0' ? "." : rest;
    if (!g_walkChosen.load(std::memory_order_relaxed) && !g_kernelLacksOpenat2.load(std::memory_order_relaxed)) {
        const int fd = OpenWithKernel(folder, name, flags, mode);
        if (fd >= 0 || errno != ENOSYS)
            return fd;
        g_kernelLacksOpenat2.store(true, std::memory_order_relaxed);
    }
    return OpenByWalk(folder, name, flags, mode);
}

int OpenFolderBeneath(int folder, const char* rest, int flags, bool create)
{
    const int fd = OpenBeneath(folder, rest, flags | O_DIRECTORY, 0);
    if (fd >= 0 || errno != ENOENT || !create)
        return fd;
    // Made one part at a time: a part that turns out to be a link (or to
    // have become one) stops the walk instead of being followed.
    int at = folder;
    const char* part = rest;
    while (part[0] != '\0') {
        const char* slash = std::strchr(part, '/');
        const size_t length = slash != nullptr ? size_t(slash - part) : std::strlen(part);
        const std::string name(part, length);
        part += length + (slash != nullptr ? 1 : 0);
        if (name.empty() || name == ".")
            continue;
        const bool last = part[0] == '\0';
        int next = -1;
        if (mkdirat(at, name.c_str(), 0777) == 0 || errno == EEXIST)
            next = OpenBeneath(at, name.c_str(), (last ? flags : O_PATH) | O_DIRECTORY, 0);
        if (at != folder)
            CloseKeepingError(at);
        if (next < 0)
            return -1;
        at = next;
    }
    // Only "." parts: the folder itself.
    return at != folder ? at : OpenBeneath(folder, ".", flags | O_DIRECTORY, 0);
}

void OpenBeneath_UseWalk(bool walk) { g_walkChosen.store(walk, std::memory_order_relaxed); }
