#include "runner/support/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Writes every byte, going on after short writes and interruptions.
bool WriteAll(int fd, const void* data, uint64_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const size_t chunk = size > (1u << 30) ? (1u << 30) : size_t(size);
        const ssize_t written = write(fd, at, chunk);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += written;
        size -= uint64_t(written);
    }
    return true;
}

// Removes everything inside the open folder `dir` (which it closes).
bool DeleteContents(int dir)
{
    DIR* listing = fdopendir(dir);
    if (listing == nullptr) {
        close(dir);
        return false;
    }
    bool ok = true;
    while (ok) {
        errno = 0;
        const dirent* entry = readdir(listing);
        if (entry == nullptr) {
            ok = errno == 0;
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat info;
        if (fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
        } else if (S_ISDIR(info.st_mode)) {
            const int child = openat(dirfd(listing), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ok = child >= 0 && DeleteContents(child) && unlinkat(dirfd(listing), entry->d_name, AT_REMOVEDIR) == 0;
        } else {
            ok = unlinkat(dirfd(listing), entry->d_name, 0) == 0;
        }
    }
    closedir(listing);
    return ok;
}

}  // namespace

bool File_Exists(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool Directory_Exists(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Directory_Create(const std::string& path)
{
    if (path.empty())
        return false;
    std::string folder = path;
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    if (Directory_Exists(folder))
        return true;
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !Directory_Create(folder.substr(0, slash)))
        return false;
    return mkdir(folder.c_str(), 0777) == 0 || (errno == EEXIST && Directory_Exists(folder));
}

void Directory_CreateForFile(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        Directory_Create(path.substr(0, slash));
}

bool Directory_Delete(const std::string& path)
{
    if (path.empty())
        return false;
    const int dir = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return false;
    return DeleteContents(dir) && rmdir(path.c_str()) == 0;
}

bool File_WriteAtomic(const std::string& path, const void* data, uint64_t size)
{
    if (path.empty() || path.back() == '/' || (size > 0 && data == nullptr))
        return false;
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string temporary = path.substr(0, slash == std::string::npos ? 0 : slash + 1) + "." +
                            path.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // A new file gets the usual mode; a replaced one keeps its own.
    struct stat old;
    const bool replacing = stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t mode = replacing ? (old.st_mode & 07777) : 0644;
    // The bytes and the size that finds them reach the disk before the
    // rename can: a crash never leaves the name on a short file.
    bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, data, size) && fdatasync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(name.data(), path.c_str()) == 0;
    if (!ok) {
        unlink(name.data());
        return false;
    }
    // Replacing is atomic: until the folder reaches the disk on its own, a
    // crash leaves the old file whole, as a crash just before the write
    // would. A new name is flushed with its folder at once, so that the file
    // exists once the write has answered.
    if (!replacing) {
        const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }
    return true;
}
