#include "runner/support/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runner/core/Console.h"
#include "runner/support/OpenBeneath.h"
#include "runner/support/SaveSandbox.h"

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

bool IsFolderByName(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir -p by name, for folders that are trusted as named: a sandbox
// folder itself and its parents, or a path outside the sandbox's folders.
bool MakeFoldersByName(const std::string& folder)
{
    if (folder.empty() || IsFolderByName(folder))
        return true;
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFoldersByName(folder.substr(0, slash)))
        return false;
    return mkdir(folder.c_str(), 0777) == 0 || (errno == EEXIST && IsFolderByName(folder));
}

// Where a path is reached: the open folder that holds it and its last part.
// Inside a sandbox folder the holding folder is opened beneath it and the
// last part is never followed as a link; elsewhere both go as named.
struct Spot {
    Spot(const std::string& path, bool create)
    {
        std::string text = path;
        while (text.size() > 1 && text.back() == '/')
            text.pop_back();
        if (text.empty())
            return;
        const size_t slash = text.find_last_of('/');
        const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash);
        leaf = slash == std::string::npos ? text : text.substr(slash + 1);
        if (leaf.empty())
            leaf.assign(1, '.');
        const std::string anchor = SaveSandbox_AnchorOf(text);
        if (anchor.empty() || text == anchor) {
            if (create)
                MakeFoldersByName(parent);
            folder = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            return;
        }
        int top = open(anchor.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (top < 0 && errno == ENOENT && create && MakeFoldersByName(anchor))
            top = open(anchor.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (top < 0)
            return;
        const std::string rest = parent.size() > anchor.size() ? parent.substr(anchor.size() + 1) : std::string();
        folder = OpenFolderBeneath(top, rest.c_str(), O_RDONLY, create);
        close(top);
        noFollowOpen = O_NOFOLLOW;
        noFollowAt = AT_SYMLINK_NOFOLLOW;
    }
    ~Spot()
    {
        if (folder >= 0)
            close(folder);
    }
    Spot(const Spot&) = delete;
    Spot& operator=(const Spot&) = delete;

    bool Stat(struct stat* info, int flags) const { return fstatat(folder, leaf.c_str(), info, flags) == 0; }

    int folder = -1;
    std::string leaf;
    int noFollowOpen = 0;  // O_NOFOLLOW inside a sandbox folder
    int noFollowAt = 0;    // AT_SYMLINK_NOFOLLOW inside a sandbox folder
};

// The file at `path` opened with `flags` in one step: beneath its sandbox
// folder `anchor` when it has one, else as named.
int OpenFileIn(const std::string& anchor, const std::string& path, int flags)
{
    if (anchor.empty() || path.size() <= anchor.size() + 1)
        return open(path.c_str(), flags | O_CLOEXEC);
    const int top = open(anchor.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (top < 0)
        return -1;
    const int fd = OpenBeneath(top, path.c_str() + anchor.size() + 1, flags, 0);
    const int saved = errno;
    close(top);
    errno = saved;
    return fd;
}

// A name for the temporary file beside `leaf` that no one can guess ahead.
std::string TemporaryName(const std::string& leaf)
{
    static std::atomic<uint32_t> counter{0};
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint32_t x = uint32_t(now.tv_nsec) ^ (uint32_t(getpid()) << 16) ^ (counter.fetch_add(1) * 0x9E3779B9u);
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", unsigned(x));
    return "." + leaf + suffix;
}

}  // namespace

bool File_Exists(const std::string& path)
{
    const Spot spot(path, false);
    struct stat info;
    return spot.folder >= 0 && spot.Stat(&info, spot.noFollowAt) && S_ISREG(info.st_mode);
}

bool Directory_Exists(const std::string& path)
{
    const Spot spot(path, false);
    struct stat info;
    return spot.folder >= 0 && spot.Stat(&info, spot.noFollowAt) && S_ISDIR(info.st_mode);
}

bool Directory_Create(const std::string& path)
{
    const Spot spot(path, true);
    if (spot.folder < 0)
        return false;
    struct stat info;
    return mkdirat(spot.folder, spot.leaf.c_str(), 0777) == 0 ||
           (errno == EEXIST && spot.Stat(&info, spot.noFollowAt) && S_ISDIR(info.st_mode));
}

void Directory_CreateForFile(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        const Spot spot(path, true);
    }
}

bool Directory_Delete(const std::string& path)
{
    const Spot spot(path, false);
    if (spot.folder < 0)
        return false;
    const int dir = openat(spot.folder, spot.leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return false;
    return DeleteContents(dir) && unlinkat(spot.folder, spot.leaf.c_str(), AT_REMOVEDIR) == 0;
}

bool AtomicFile::Open(const std::string& path, bool makeFolders)
{
    Discard();
    if (path.empty() || path.back() == '/')
        return false;
    const Spot spot(path, makeFolders);
    if (spot.folder < 0 || spot.leaf == "." || spot.leaf == "..")
        return false;
    // The temporary file is made in the folder the rename happens in, so
    // both name the same folder whatever is renamed around it.
    for (int attempt = 0; fd_ < 0 && attempt < 32; ++attempt) {
        temporary_ = TemporaryName(spot.leaf);
        fd_ = openat(spot.folder, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0 && errno != EEXIST)
            return false;
    }
    if (fd_ < 0)
        return false;
    folder_ = dup(spot.folder);
    leaf_ = spot.leaf;
    // A new file gets the usual mode; a replaced one keeps its own.
    struct stat old;
    replacing_ = spot.Stat(&old, spot.noFollowAt) && S_ISREG(old.st_mode);
    const mode_t mode = replacing_ ? (old.st_mode & 07777) : 0644;
    if (folder_ < 0 || fchmod(fd_, mode) != 0) {
        Discard();
        return false;
    }
    return true;
}

bool AtomicFile::Write(const void* data, uint64_t size)
{
    if (fd_ < 0 || (size > 0 && data == nullptr) || !WriteAll(fd_, data, size)) {
        Discard();
        return false;
    }
    return true;
}

bool AtomicFile::Commit()
{
    if (fd_ < 0)
        return false;
    // The bytes and the size that finds them reach the disk before the
    // rename can: a crash never leaves the name on a short file.
    bool ok = fdatasync(fd_) == 0;
    ok = close(fd_) == 0 && ok;
    fd_ = -1;
    ok = ok && renameat(folder_, temporary_.c_str(), folder_, leaf_.c_str()) == 0;
    if (!ok) {
        Discard();
        return false;
    }
    // Replacing is atomic: until the folder reaches the disk on its own, a
    // crash leaves the old file whole, as a crash just before the write
    // would. A new name is flushed with its folder at once, so that the file
    // exists once the write has answered.
    if (!replacing_)
        fsync(folder_);
    close(folder_);
    folder_ = -1;
    return true;
}

void AtomicFile::Discard()
{
    if (fd_ >= 0)
        close(fd_);
    if (folder_ >= 0) {
        unlinkat(folder_, temporary_.c_str(), 0);
        close(folder_);
    }
    fd_ = -1;
    folder_ = -1;
}

bool File_WriteAtomic(const std::string& path, const void* data, uint64_t size)
{
    if (size > 0 && data == nullptr)
        return false;
    AtomicFile file;
    return file.Open(path) && file.Write(data, size) && file.Commit();
}

int File_OpenRegular(const std::string& path)
{
    if (path.empty())
        return -1;
    // Without O_NONBLOCK, opening a pipe waits for a writer that may never
    // come.
    const int fd = OpenFileIn(SaveSandbox_AnchorOf(path), path, O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat info {};
    const bool known = fstat(fd, &info) == 0;
    if (known && S_ISREG(info.st_mode))
        return fd;
    const bool folder = S_ISDIR(info.st_mode);
    close(fd);
    if (known && !folder)
        MainConsole->Output("Error! '%s' is not a regular file: it is not read.\n", path.c_str());
    errno = folder ? EISDIR : EINVAL;
    return -1;
}

int File_OpenRegularIn(const std::string& anchor, const std::string& path)
{
    const int fd = path.empty() ? -1 : OpenFileIn(anchor, path, O_RDONLY | O_NONBLOCK);
    struct stat info {};
    if (fd < 0 || (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)))
        return fd;
    close(fd);
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return -1;
}

bool File_Remove(const std::string& path)
{
    const Spot spot(path, false);
    return spot.folder >= 0 && unlinkat(spot.folder, spot.leaf.c_str(), 0) == 0;
}

bool File_RenameNoReplace(const std::string& from, const std::string& to)
{
    const Spot source(from, false);
    const Spot target(to, false);
    return source.folder >= 0 && target.folder >= 0 &&
           renameat2(source.folder, source.leaf.c_str(), target.folder, target.leaf.c_str(), RENAME_NOREPLACE) == 0;
}

bool File_Status(const std::string& path, struct stat* info, bool* writable)
{
    const Spot spot(path, false);
    if (spot.folder < 0 || !spot.Stat(info, AT_SYMLINK_NOFOLLOW))
        return false;
    *writable = faccessat(spot.folder, spot.leaf.c_str(), W_OK, spot.noFollowAt) == 0;
    return true;
}

bool Directory_List(const std::string& path, std::vector<DirectoryEntry>* entries)
{
    const Spot spot(path, false);
    const int dir = spot.folder < 0 ? -1
                                    : openat(spot.folder, spot.leaf.c_str(),
                                             O_RDONLY | O_DIRECTORY | O_CLOEXEC | spot.noFollowOpen);
    DIR* listing = dir >= 0 ? fdopendir(dir) : nullptr;
    if (listing == nullptr) {
        if (dir >= 0)
            close(dir);
        return false;
    }
    while (const dirent* entry = readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        DirectoryEntry found;
        found.name = entry->d_name;
        struct stat info;
        found.folder = fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
        found.writable = faccessat(dirfd(listing), entry->d_name, W_OK, spot.noFollowAt) == 0;
        entries->push_back(found);
    }
    closedir(listing);
    return true;
}
