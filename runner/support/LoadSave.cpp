/*
 * Loads whole files into memory-manager blocks and writes or deletes them, after the save
 * sandbox's read or write rule has resolved each script name. An empty resolved path means the
 * name was refused, and then no file is opened, written or removed.
 */
#include "runner/support/LoadSave.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "runner/core/MemoryManager.h"
#include "runner/support/FileSystem.h"
#include "runner/support/SaveSandbox.h"

namespace {

// One memory-manager block holds the file and its terminating zero.
constexpr uint64_t kLargestWholeFile = 0x7FFFFFFEull;

// Zeroes *outSize on every failure, including a refused (empty) path, so callers of the two read
// functions never see a stale size.
char* ReadResolved(const std::string& path, uint32_t* outSize)
{
    char* data = path.empty() ? nullptr : LoadSave_LoadWholeFile(path.c_str(), outSize);
    if (data == nullptr && outSize != nullptr)
        *outSize = 0;
    return data;
}

}  // namespace

char* LoadSave_LoadWholeFile(const char* path, uint32_t* outSize)
{
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    const int fd = File_OpenRegular(path);
    if (fd < 0)
        return nullptr;
    struct stat info;
    // The cap keeps size + 1 within uint32_t for the block that also holds the terminating zero.
    if (fstat(fd, &info) != 0 || info.st_size < 0 ||
        uint64_t(info.st_size) > kLargestWholeFile) {
        close(fd);
        return nullptr;
    }
    const uint32_t size = uint32_t(info.st_size);
    char* data = static_cast<char*>(MemoryManager_Alloc(size + 1, __FILE__, __LINE__, false));
    uint32_t got = 0;
    // A read interrupted by a signal is retried; end of file or an error ends the loop and keeps
    // the bytes already read.
    while (got < size) {
        const ssize_t n = read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += uint32_t(n);
    }
    close(fd);
    // A file that shrank while it was read is taken as far as it went.
    data[got] = '\0';
    if (outSize != nullptr)
        *outSize = got;
    return data;
}

char* LoadSave_ReadFile(const char* name, uint32_t* outSize)
{
    return ReadResolved(SaveSandbox_ReadPath(name), outSize);
}

// Uses the write rule, so a save is read back from where LoadSave_WriteFile put it.
char* LoadSave_ReadSaveFile(const char* name, uint32_t* outSize)
{
    return ReadResolved(SaveSandbox_WritePath(name), outSize);
}

bool LoadSave_WriteFile(const char* name, const void* data, uint64_t size)
{
    const std::string path = SaveSandbox_WritePath(name);
    return !path.empty() && File_WriteAtomic(path, data, size);
}

bool File_Delete(const char* name)
{
    const std::string path = SaveSandbox_WritePath(name);
    return !path.empty() && File_Remove(path);
}
