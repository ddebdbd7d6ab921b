/*
 * Moves files whose names hold '@' into the folders those names spell, inside the folder being
 * unpacked. File_MoveAtSigns checks the name, splits it at '@', and walks down by descriptor with
 * openat, making each folder as needed. It then moves the file under its last part without
 * replacing anything. Runner_UnpackFlatFiles collects every matching name first and moves them
 * afterwards, so the folder is not changed while its listing is still being read.
 */
#include "runner/run/AtFiles.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// A name longer than 2,047 bytes is refused.
constexpr size_t kNameLimit = 2047;

bool SafePart(const std::string& part)
{
    return !part.empty() && part != "." && part != "..";
}

std::vector<std::string> SplitAtSigns(const char* name)
{
    // Starting with one empty part keeps each '@' as a boundary: "a@b" gives {"a", "b"}, while
    // "@a" and "a@" each give an empty part that SafePart refuses.
    std::vector<std::string> parts(1);
    for (const char* c = name; *c != 0; ++c) {
        if (*c == '@')
            parts.emplace_back();
        else
            parts.back().push_back(*c);
    }
    return parts;
}

// Enters (making it when missing) the folder `part` below `parentFd`,
// refusing a symbolic link; -1 on failure.
int EnterFolder(int parentFd, const std::string& part)
{
    // EEXIST is accepted, so a folder that already exists is reused; a symbolic link in its place
    // makes the O_NOFOLLOW open fail instead.
    if (mkdirat(parentFd, part.c_str(), 0777) != 0 && errno != EEXIST)
        return -1;
    return openat(parentFd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Moves without replacing: the atomic rename where the file system has it,
// else a hard link and the removal of the old name.
AtSignMove MoveNoReplace(int fromFd, const char* from, int toFd, const char* to)
{
    if (renameat2(fromFd, from, toFd, to, RENAME_NOREPLACE) == 0)
        return AtSignMove_Moved;
    if (errno == EEXIST)
        return AtSignMove_TargetExists;
    // Only EINVAL and ENOSYS, the answers for an unsupported flag, fall back to a link; any other
    // error ends the move.
    if (errno != EINVAL && errno != ENOSYS)
        return AtSignMove_Failed;
    // linkat never replaces an existing target, so the fallback keeps the no-overwrite rule.
    if (linkat(fromFd, from, toFd, to, 0) != 0)
        return errno == EEXIST ? AtSignMove_TargetExists : AtSignMove_Failed;
    unlinkat(fromFd, from, 0);
    return AtSignMove_Moved;
}

bool IsPlainFile(int folderFd, const char* name)
{
    struct stat info;
    // The entry itself is examined, not what a link points to, so a symbolic link is never counted
    // as a plain file.
    if (name[0] == '.' || fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    // Only the owner's write bit is checked.
    return S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) != 0;
}

}  // namespace

AtSignMove File_MoveAtSigns(int folderFd, const char* name)
{
    if (strchr(name, '@') == nullptr)
        return AtSignMove_NoAtSign;
    if (strlen(name) > kNameLimit || strchr(name, '/') != nullptr)
        return AtSignMove_Refused;
    std::vector<std::string> parts = SplitAtSigns(name);
    for (const std::string& part : parts)
        if (!SafePart(part))
            return AtSignMove_Refused;
    // A copy is used so the loop can close each descriptor it leaves without closing the caller's.
    int current = dup(folderFd);
    // Every part but the last is a folder: "a@b@c" enters a and then b, and c is the file's new
    // name.
    for (size_t i = 0; i + 1 < parts.size() && current >= 0; ++i) {
        int inner = EnterFolder(current, parts[i]);
        close(current);
        current = inner;
    }
    if (current < 0)
        return AtSignMove_Failed;
    // The source is still the flat name in the original folder.
    AtSignMove result = MoveNoReplace(folderFd, name, current, parts.back().c_str());
    close(current);
    return result;
}

int Runner_UnpackFlatFiles(const char* folder)
{
    // A folder that cannot be opened counts as nothing moved.
    int folderFd = open(folder != nullptr ? folder : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return 0;
    std::vector<std::string> names;
    // The directory stream owns the duplicate and closedir closes it; folderFd stays open for the
    // stat calls and the moves.
    if (DIR* dir = fdopendir(dup(folderFd))) {
        while (dirent* entry = readdir(dir))
            if (strchr(entry->d_name, '@') != nullptr && IsPlainFile(folderFd, entry->d_name))
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    int moved = 0;
    for (const std::string& name : names)
        moved += File_MoveAtSigns(folderFd, name.c_str()) == AtSignMove_Moved ? 1 : 0;
    close(folderFd);
    return moved;
}
