/*
 * Builds the ordered list of files that a library name may be loaded from. Backslashes become
 * slashes, and a ".dll" name gains two shared-object spellings. Each spelling is resolved with
 * realpath against the game's folder and the program's folder, keeping only regular files that
 * stay inside one of them once links are followed. Bare names are then appended as given for the
 * system's own search.
 */
#include "runner/net/ExternalLibraryPath.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <strings.h>

#include "runner/data/DataFile.h"
#include "runner/core/ProgramPaths.h"

namespace {

// The real path of `path`, or "" when it does not exist.
std::string RealPath(const std::string& path)
{
    char buffer[PATH_MAX];
    // realpath fails for a path that does not exist, which gives the empty string.
    return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

std::string FolderOf(const std::string& path)
{
    // "/a/b.so" gives "/a"; a name with no slash, or one directly under the root, gives "", which
    // SearchFolders drops.
    const size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// The folder of the game file (none before a game is loaded) and the
// program's folder, each once, links resolved.
std::vector<std::string> SearchFolders()
{
    std::vector<std::string> folders;
    const char* game = Wad_GameFileName();
    const std::string gameFile = game != nullptr && game[0] != 0 ? RealPath(game) : std::string();
    // The game's folder comes first, so a library beside the game wins over one beside the
    // program; an empty or repeated folder is skipped.
    for (const std::string& folder : {FolderOf(gameFile), RealPath(FolderOf(GetExecutablePath()))}) {
        bool seen = folder.empty();
        for (const std::string& other : folders)
            seen = seen || other == folder;
        if (!seen)
            folders.push_back(folder);
    }
    return folders;
}

bool Inside(const std::string& path, const std::string& folder)
{
    // The root needs its own case, since the general test would demand a second slash after "/".
    if (folder == "/")
        return path.size() > 1 && path[0] == '/';
    // The character after the prefix must be a slash, so "/games/x.so" is inside "/games" but
    // "/gamesold/x.so" is not, and a folder is never inside itself.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

bool IsFile(const std::string& path)
{
    struct stat info;
    // stat follows links, and only a regular file counts, so a folder of that name is skipped.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The name as given, then the Linux names of a ".dll".
std::vector<std::string> Spellings(const std::string& name)
{
    std::vector<std::string> spellings{name};
    // The suffix test ignores case: "net/Foo.DLL" also yields "net/Foo.so" and "net/libFoo.so",
    // with lib added before the file part only.
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".dll") == 0) {
        const std::string stem = name.substr(0, name.size() - 4);
        const size_t cut = stem.find_last_of('/');
        const size_t base = cut == std::string::npos ? 0 : cut + 1;
        spellings.push_back(stem + ".so");
        spellings.push_back(stem.substr(0, base) + "lib" + stem.substr(base) + ".so");
    }
    return spellings;
}

void AddOnce(std::vector<std::string>* list, const std::string& item)
{
    for (const std::string& existing : *list)
        if (existing == item)
            return;
    list->push_back(item);
}

}  // namespace

std::vector<std::string> ExternalLibrary_Candidates(const char* name)
{
    std::vector<std::string> candidates;
    if (name == nullptr || name[0] == 0)
        return candidates;
    std::string text(name);
    for (char& c : text)
        c = c == '\\' ? '/' : c;
    const std::vector<std::string> folders = SearchFolders();
    // A bare name joined to a folder skips the inside test, so a link beside the game may resolve
    // anywhere; a name with a folder part such as "../x.so" must land inside the folder.
    const bool bare = text.find('/') == std::string::npos;
    for (const std::string& spelling : Spellings(text)) {
        if (spelling[0] == '/') {
            const std::string real = RealPath(spelling);
            for (const std::string& folder : folders)
                if (!real.empty() && Inside(real, folder) && IsFile(real))
                    AddOnce(&candidates, real);
            continue;
        }
        for (const std::string& folder : folders) {
            const std::string real = RealPath(folder + "/" + spelling);
            if (!real.empty() && IsFile(real) && (bare || Inside(real, folder)))
                AddOnce(&candidates, real);
        }
    }
    if (bare)
        for (const std::string& spelling : Spellings(text))
            AddOnce(&candidates, spelling);
    return candidates;
}
