#include "runner/support/SaveSandbox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/GameInfo.h"
#include "runner/support/AllowedPaths.h"
#include "runner/core/ProgramPaths.h"
#include "runner/support/FileSystem.h"

namespace {

std::string g_launchingSave;
std::string g_tempDir;
bool g_saveNameReported = false;
std::string g_reportedSaveName;

// A folder text without its trailing separators ("/" stays "/").
std::string WithoutTrailingSlash(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string CurrentFolder()
{
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr)
        return std::string();
    return WithoutTrailingSlash(buffer);
}

// `name` made absolute against `base` with '\' read as '/', empty parts and
// "." dropped and ".." folded (at the root it stays at the root). Empty for
// an empty name or a result past PATH_MAX.
std::string FullPath(const char* name, const std::string& base)
{
    std::string text(name);
    if (text.empty())
        return std::string();
    for (char& c : text)
        if (c == '\\')
            c = '/';
    if (text[0] != '/')
        text = base + "/" + text;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string full;
    for (const std::string& part : parts)
        full += "/" + part;
    if (full.empty())
        full.assign(1, '/');
    return full.size() < PATH_MAX ? full : std::string();
}

// Whether `path` is `folder` or lies inside it, comparing whole parts with
// case. An empty folder holds nothing.
bool IsUnder(const std::string& path, const std::string& folder)
{
    if (folder.empty())
        return false;
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

// What follows `folder` in `path` (beginning with '/', or empty).
std::string RestAfter(const std::string& path, const std::string& folder)
{
    return folder == "/" ? path : path.substr(folder.size());
}

// The path with the links of its existing leading part resolved; empty
// when that part cannot be resolved (a link that leads nowhere, say).
std::string Canonical(const std::string& path)
{
    std::string head = path;
    std::string tail;
    struct stat info;
    while (lstat(head.c_str(), &info) != 0) {
        if ((errno != ENOENT && errno != ENOTDIR) || head == "/")
            return std::string();
        const size_t slash = head.find_last_of('/');
        if (slash == std::string::npos)
            return std::string();
        tail = head.substr(slash) + tail;
        head = slash == 0 ? "/" : head.substr(0, slash);
    }
    char real[PATH_MAX];
    if (realpath(head.c_str(), real) == nullptr)
        return std::string();
    const std::string resolved = WithoutTrailingSlash(real);
    return resolved == "/" && !tail.empty() ? tail : resolved + tail;
}

// Whether `path` still lies inside `folder` once links are followed, so a
// link placed in the folder cannot lead a read or a write out of it.
bool StaysInside(const std::string& path, const std::string& folder)
{
    const std::string real = Canonical(path);
    return !real.empty() && IsUnder(real, Canonical(folder));
}

// The save-folder name must be one plain folder name: anything else would
// put the save area somewhere other than in the local data folder.
bool IsPlainFolderName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    return std::strpbrk(name, "/\\") == nullptr;
}

// The save area without its trailing '/', or empty when there is none.
std::string SaveFolder()
{
    const char* name = GameHeader.gameName;
    // Before a game is loaded (opening the data file itself) there is no save
    // area yet, and nothing wrong to report.
    if (name == nullptr)
        return std::string();
    if (!IsPlainFolderName(name)) {
        const std::string shown = name;
        if (!g_saveNameReported || shown != g_reportedSaveName) {
            MainConsole->Output("Error! the save folder name '%s' is not one plain folder name: nothing can be saved.\n",
                                shown.c_str());
            g_saveNameReported = true;
            g_reportedSaveName = shown;
        }
        return std::string();
    }
    const std::string& prefix = GetSavePrePend();
    return prefix.empty() ? std::string() : WithoutTrailingSlash(prefix);
}

std::string GameFolder()
{
    const std::string& game = GetGameDirectory();
    if (game.empty())
        return std::string();
    if (game[0] == '/')
        return WithoutTrailingSlash(game);
    return FullPath(game.c_str(), CurrentFolder());
}

bool CopyOut(char* outPath, uint32_t outSize, const std::string& path)
{
    if (outPath == nullptr || outSize == 0)
        return false;
    outPath[0] = '\0';
    if (path.empty() || path.size() >= outSize)
        return false;
    std::memcpy(outPath, path.c_str(), path.size() + 1);
    return true;
}

bool SandboxLifted() { return Options_Game.fileAccess; }

// The write rule; `report` writes the warnings and the refusal.
std::string WriteRule(const char* name, bool report)
{
    if (name == nullptr)
        return std::string();
    const std::string current = CurrentFolder();
    const std::string full = FullPath(name, current);
    const bool picked = !full.empty() && File_IsWhitelistedForWrite(full);
    const std::string save = full.empty() ? std::string() : SaveFolder();
    std::string result;
    // The save area is tested first: it may lie under the current folder,
    // and a path already inside it must pass unchanged.
    if (!save.empty()) {
        if (IsUnder(full, save))
            result = full;
        else if (IsUnder(full, current))
            result = save + RestAfter(full, current);
        else if (const std::string game = GameFolder(); IsUnder(full, game))
            result = save + RestAfter(full, game);
    }
    if (!result.empty() && result.size() < PATH_MAX && StaysInside(result, save)) {
        if (picked && report)
            MainConsole->Output("Warning! Save location - redirected to: '%s'\n", result.c_str());
        return result;
    }
    if (!full.empty() && !g_launchingSave.empty() && IsUnder(full, g_launchingSave)) {
        if (picked && report)
            MainConsole->Output("Warning! Save location - redirected to  parent app working dir: '%s'\n", full.c_str());
        return full;
    }
    if (!full.empty() && (SandboxLifted() || picked))
        return full;
    if (report)
            MainConsole->Output("Error! not allowing file operation with filename '%s'.\n",
                            full.empty() ? name : full.c_str());
    return std::string();
}

}  // namespace

std::string SaveSandbox_ReadPath(const char* name)
{
    if (name == nullptr)
        return std::string();
    const std::string current = CurrentFolder();
    const std::string full = FullPath(name, current);
    if (full.empty())
        return std::string();
    const std::string game = GameFolder();
    std::string result;
    if (IsUnder(full, current))
        result = IsUnder(full, game) ? full : game + RestAfter(full, current);
    else if (IsUnder(full, game))
        result = full;
    if (!result.empty() && result.size() < PATH_MAX && StaysInside(result, game))
        return result;
    if (SandboxLifted() || File_IsWhitelistedForRead(full))
        return full;
    return std::string();
}

std::string SaveSandbox_WritePath(const char* name) { return WriteRule(name, true); }

std::string SaveSandbox_WritePathQuiet(const char* name) { return WriteRule(name, false); }

std::string SaveSandbox_FindPath(const char* name)
{
    const std::string saved = SaveSandbox_WritePathQuiet(name);
    if (File_CanOpen(saved))
        return saved;
    const std::string bundled = SaveSandbox_ReadPath(name);
    if (File_CanOpen(bundled))
        return bundled;
    return saved;
}

bool SaveSandbox_IsInSaveArea(const std::string& path)
{
    const std::string save = SaveFolder();
    return !save.empty() && IsUnder(path, save) && StaysInside(path, save);
}

std::string SaveSandbox_AnchorOf(const std::string& path)
{
    std::string anchor;
    // The whole file system is never an anchor: a game folder of "/" would
    // refuse every link the system itself has.
    for (const std::string& folder : {SaveFolder(), GameFolder(), g_launchingSave})
        if (folder.size() > 1 && folder.size() > anchor.size() && IsUnder(path, folder))
            anchor = folder;
    return anchor;
}

bool ResolveReadPath(char* outPath, uint32_t outSize, const char* name)
{
    return CopyOut(outPath, outSize, SaveSandbox_ReadPath(name));
}

bool ResolveSavePath(char* outPath, uint32_t outSize, const char* name)
{
    const std::string path = SaveSandbox_WritePath(name);
    if (!CopyOut(outPath, outSize, path))
        return false;
    Directory_CreateForFile(path);
    return true;
}

bool File_CanOpen(const std::string& path)
{
    const int fd = File_OpenRegular(path);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

bool File_ExistsReadPath(const char* name) { return File_CanOpen(SaveSandbox_ReadPath(name)); }

bool File_ExistsSavePath(const char* name)
{
    // Asking whether a file is there is no file operation: a refused name
    // is simply not there, without the refusal's line.
    return File_CanOpen(WriteRule(name, false));
}

void File_AllowRead(const char* path, bool prefix) { File_AddToWhitelist(&File_ReadWhitelist, path, prefix); }
void File_AllowWrite(const char* path, bool prefix) { File_AddToWhitelist(&File_SaveWhitelist, path, prefix); }
bool File_IsWhitelistedForRead(const std::string& path) { return File_IsWhitelisted(File_ReadWhitelist, path.c_str()); }
bool File_IsWhitelistedForWrite(const std::string& path)
{
    return File_IsWhitelisted(File_SaveWhitelist, path.c_str());
}

void SaveSandbox_SetLaunchingSaveFolder(const std::string& folder)
{
    g_launchingSave = folder.empty() ? std::string() : WithoutTrailingSlash(folder);
}

void Runner_InitTempDir()
{
    const char* folder = getenv("TMPDIR");
    g_tempDir = folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
}

const std::string& Runner_GetTempDir() { return g_tempDir; }
