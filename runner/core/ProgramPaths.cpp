/*
 * Holds the process's path strings as file-local caches. The program path is read once from
 * /proc/self/exe. The game directory and the save area are worked out on first request from the
 * command line, the loaded game file and the game name, and Main_ResetPaths clears them between
 * passes. The loader's setters record the current game file with its folder and, once per process,
 * the first game file. Returned references and c_str pointers refer to these strings, so a later
 * assignment may invalidate them.
 */
#include "runner/core/ProgramPaths.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "runner/core/CommandLineOptions.h"
#include "runner/core/Console.h"
#include "runner/core/GameInfo.h"

namespace {

std::string g_executablePath;
std::string g_gameDirectory;
std::string g_savePrePend;
std::string g_nextPassSavePrePend;
std::string g_gameFile;
std::string g_gameFolder;
std::string g_firstGameFile;
bool g_firstGameFileKept = false;

}  // namespace

const std::string& GetExecutablePath()
{
    if (g_executablePath.empty()) {
        char buffer[PATH_MAX];
        // readlink does not terminate the text, so the returned length becomes the string size; a
        // failed read leaves the cache empty, and the next call tries again.
        const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (length > 0)
            g_executablePath.assign(buffer, size_t(length));
    }
    return g_executablePath;
}

const std::string& GetGameDirectory()
{
    if (g_gameDirectory.empty()) {
        // Without "-game" the game is the data.win found beside the program;
        // its folder is known once the load has found it.
        std::string game = CommandLine_Options.gameFile;
        if (game.empty())
            game = Wad_GameFileName();
        const size_t slash = game.find_last_of('/');
        if (slash == std::string::npos) {
            static const std::string root = "/";
            return root;  // not kept: the file may still be found
        }
        // For "/games/x/data.win" the last slash is at index 8, so the cached folder is
        // "/games/x/", trailing slash included.
        g_gameDirectory = game.substr(0, slash + 1);
    }
    return g_gameDirectory;
}

const std::string& GetSavePrePend()
{
    // A computed area is returned as it is; without a game name the empty string comes back and
    // nothing is cached, so a call after the header has loaded computes the area.
    if (!g_savePrePend.empty() || GameHeader.gameName == nullptr || GameHeader.gameName[0] == 0)
        return g_savePrePend;
    std::string folder;
    // XDG_DATA_HOME counts only as an absolute path; otherwise HOME/.local/share is used, and with
    // neither the area stays empty.
    if (const char* data = getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
        folder = data;
    else if (const char* home = getenv("HOME"); home != nullptr && home[0] != 0)
        folder = std::string(home) + "/.local/share";
    else
        return g_savePrePend;
    g_savePrePend = folder + "/" + GameHeader.gameName + "/";
    DebugConsole->Output("SavePrePend = %s\n", g_savePrePend.c_str());
    return g_savePrePend;
}

void Main_ResetPaths()
{
    g_gameDirectory.clear();
    // std::exchange moves the next pass's folder in and empties it, so a folder set for one pass
    // does not carry into the pass after it.
    g_savePrePend = std::exchange(g_nextPassSavePrePend, std::string());
    if (!g_savePrePend.empty())
        DebugConsole->Output("SavePrePend = %s\n", g_savePrePend.c_str());
}

void Main_SetNextPassSavePrePend(const std::string& folder)
{
    g_nextPassSavePrePend = folder;
    // Example: "saves/alt" becomes "saves/alt/"; an empty folder stays empty, and GetSavePrePend
    // then derives the area from the game name.
    if (!g_nextPassSavePrePend.empty() && g_nextPassSavePrePend.back() != '/')
        g_nextPassSavePrePend += '/';
}

const char* Wad_GameFileName()
{
    return g_gameFile.c_str();
}

const char* Wad_GameFolder()
{
    return g_gameFolder.c_str();
}

const char* Wad_FirstGameFile()
{
    return g_firstGameFile.c_str();
}

void Wad_SetGameFile(const std::string& path)
{
    g_gameFile = path;
    g_gameFolder = Wad_FolderOf(path);
}

void Wad_KeepFirstGameFile(const std::string& path)
{
    if (g_firstGameFileKept)
        return;
    g_firstGameFile = path;
    g_firstGameFileKept = true;
}

std::string Wad_FolderOf(const std::string& path)
{
    // Both separators count here, and the result has no trailing separator: "a/b\c.win" gives
    // "a/b".
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}
