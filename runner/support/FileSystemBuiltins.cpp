// The file group's built-ins on whole files and folders: existence,
// delete, rename, copy, folders, listing by mask, attributes, file-name
// arithmetic, other programs, the command line and the environment. Every
// name goes through the save sandbox; other programs are started with an
// argument vector, never through a shell.
#include "runner/support/FileSystemBuiltins.h"

#include <fnmatch.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/BuiltinResult.h"
#include "runner/core/BuiltinTable.h"
#include "runner/platform/EventPump.h"
#include "runner/support/BuiltinArgs.h"
#include "runner/core/CommandLineOptions.h"
#include "runner/support/FileSystem.h"
#include "runner/support/LoadSave.h"
#include "runner/support/SaveSandbox.h"

// Passed to posix_spawnp so every started program gets this process's environment.
extern char** environ;

namespace {

// Attribute bits as scripts know them.
constexpr uint32_t kReadOnly = 1, kHidden = 2, kFolder = 16, kArchive = 32, kAttributeMask = 0x37;

// The one search that file_find_first opens: every matching name is gathered up front, position is
// the index of the name returned last, and active is true only when at least one name was found.
struct FindList {
    std::vector<std::string> names;
    size_t position = 0;
    bool active = false;
};
// Only one search exists at a time; file_find_first and file_find_close both replace it with an
// empty one.
FindList g_find;
// Programs started without waiting, collected once they end.
std::vector<pid_t> g_children;


// Stores the text as the built-in's string result.
void SetFoundText(RValue& result, const std::string& text) { Value_SetString(&result, text.c_str()); }

// Where an existing file is: the save area's copy first, then the game's;
// empty when neither.
std::string ExistingFile(const char* name)
{
    // The save-area copy is checked first, so when both exist its path is the one returned.
    if (File_ExistsSavePath(name))
        return SaveSandbox_WritePath(name);
    if (File_ExistsReadPath(name))
        return SaveSandbox_ReadPath(name);
    return std::string();
}

// A folder gets kFolder, anything else kArchive; an unwritable entry adds kReadOnly and a leading
// dot adds kHidden. A writable ".cfg" gives 32|2 = 34; an unwritable folder "data" gives 16|1 =
// 17.
uint32_t Attributes(bool folder, bool writable, const char* leaf)
{
    uint32_t bits = folder ? kFolder : kArchive;
    if (!writable)
        bits |= kReadOnly;
    if (leaf != nullptr && leaf[0] == '.')
        bits |= kHidden;
    return bits & kAttributeMask;
}

// Both slash kinds count, so names written with backslashes split the same way.
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Scans from the end and returns the index of the last separator of either kind: "a/b\c" gives 3;
// no separator gives npos.
size_t LastSeparator(const std::string& text)
{
    for (size_t i = text.size(); i > 0; --i)
        if (IsSeparator(text[i - 1]))
            return i - 1;
    return std::string::npos;
}

void F_FileExists(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    const char* name = VXGS(a.values, 0);
    // 1 when the name exists either under the read path or in the save area.
    Builtin_SetNumber(result, File_ExistsReadPath(name) || File_ExistsSavePath(name) ? 1 : 0);
}

void F_FileDelete(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    const char* name = VXGS(a.values, 0);
    // Only a file in the save area can be deleted; File_Delete is not called when it is not there.
    Builtin_SetNumber(result, File_ExistsSavePath(name) && File_Delete(name) ? 1 : 0);
}

void F_FileRename(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<2> a(argc, raw);
    // Starts at 0 so every early return reports failure.
    Builtin_SetNumber(result, 0);
    const char* from = VXGS(a.values, 0);
    // A file that exists only under the read path cannot be renamed.
    if (!File_ExistsSavePath(from))
        return;
    const std::string source = SaveSandbox_WritePath(from);
    const std::string target = SaveSandbox_WritePath(VXGS(a.values, 1));
    // An empty path means the sandbox gave no path for the name, and nothing is renamed.
    if (source.empty() || target.empty())
        return;
    // A rename never replaces a file that is already there.
    Builtin_SetNumber(result, File_RenameNoReplace(source, target) ? 1 : 0);
}

void F_FileCopy(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<2> a(argc, raw);
    // -1 until the copy is done; success is 0, not 1 as in the other built-ins here.
    Builtin_SetNumber(result, -1);
    const char* sourceName = VXGS(a.values, 0);
    const char* targetName = VXGS(a.values, 1);
    // The source may be the save-area copy or the read copy; the target is always in the save
    // area.
    const std::string source = ExistingFile(sourceName);
    const std::string target = SaveSandbox_WritePath(targetName);
    uint32_t size = 0;
    // No load is tried without a source path; loaded data is released with MemoryManager_Free.
    char* data = source.empty() ? nullptr : LoadSave_LoadWholeFile(source.c_str(), &size);
    if (data == nullptr) {
        DebugConsole->Output("Unable to open source file %s\n", sourceName != nullptr ? sourceName : "");
        return;
    }
    // The atomic write leaves any old target whole when the copy fails; the data is freed before
    // the check so both outcomes release it.
    const bool written = !target.empty() && File_WriteAtomic(target, data, size);
    MemoryManager_Free(data);
    if (!written) {
        DebugConsole->Output("Unable to open destination file %s\n", targetName != nullptr ? targetName : "");
        return;
    }
    Builtin_SetNumber(result, 0);
}

void F_DirectoryExists(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    const char* name = VXGS(a.values, 0);
    // The save area is tried first and then the read path; a folder in either counts.
    const bool found =
        Directory_Exists(SaveSandbox_WritePathQuiet(name)) || Directory_Exists(SaveSandbox_ReadPath(name));
    Builtin_SetNumber(result, found ? 1 : 0);
}

void F_DirectoryCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    // Folders are only made in the save area.
    const std::string path = SaveSandbox_WritePath(VXGS(a.values, 0));
    Builtin_SetNumber(result, !path.empty() && Directory_Create(path) ? 1 : 0);
}

void F_DirectoryDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    // Folders are only destroyed in the save area; the result of Directory_Delete is ignored and
    // no result is set.
    const std::string path = SaveSandbox_WritePath(VXGS(a.values, 0));
    if (!path.empty())
        Directory_Delete(path);
}

// Appends the names in the mask's folder that match its last part and pass
// the attribute test.
void FindAll(const std::string& mask, uint32_t wanted)
{
    const size_t slash = mask.find_last_of('/');
    if (mask.empty() || slash == std::string::npos)
        return;
    const std::string folder = slash == 0 ? "/" : mask.substr(0, slash);
    const std::string pattern = mask.substr(slash + 1);
    std::vector<DirectoryEntry> entries;
    // A folder that does not open leaves the list empty, so nothing is added.
    Directory_List(folder, &entries);
    for (const DirectoryEntry& entry : entries) {
        const char* leaf = entry.name.c_str();
        // With flags 0, '*' also matches names that start with a dot.
        if (fnmatch(pattern.c_str(), leaf, 0) != 0)
            continue;
        const uint32_t bits = Attributes(entry.folder, entry.writable, leaf);
        // Folders pass only when wanted has kFolder. Other entries pass when wanted has no bit but
        // kFolder, or when they share a bit with wanted: wanted 0 or 16 passes every plain file,
        // while wanted 1 passes only read-only ones.
        const bool passes = (bits & kFolder) != 0 ? (wanted & kFolder) != 0
                                                   : (wanted & ~kFolder) == 0 || (wanted & bits) != 0;
        // Skips a name already gathered, so a name in both the save and read folders appears once,
        // in the save area's order.
        bool known = false;
        for (const std::string& name : g_find.names)
            known = known || name == leaf;
        if (passes && !known)
            g_find.names.push_back(leaf);
    }
}

void F_FileFindFirst(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<2> a(argc, raw);
    // A new first call drops any earlier search.
    g_find = FindList();
    const char* mask = VXGS(a.values, 0);
    const uint32_t wanted = uint32_t(VXGI32(a.values, 1));
    // The save area is listed first, so its names come first.
    FindAll(SaveSandbox_WritePathQuiet(mask), wanted);
    FindAll(SaveSandbox_ReadPath(mask), wanted);
    g_find.active = !g_find.names.empty();
    // Empty text when nothing matched.
    SetFoundText(result, g_find.active ? g_find.names[0] : std::string());
}

void F_FileFindNext(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    std::string next;
    // Advances past the name returned last. At the end, position is set to the size so later calls
    // keep returning empty text; without an active search the text is empty too.
    if (g_find.active && g_find.position + 1 < g_find.names.size())
        next = g_find.names[++g_find.position];
    else if (g_find.active)
        g_find.position = g_find.names.size();
    SetFoundText(result, next);
}

// Closing just empties the search; a later file_find_next returns empty text.
void F_FileFindClose(RValue&, CInstance*, CInstance*, int, RValue*) { g_find = FindList(); }

void F_FileAttributes(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<2> a(argc, raw);
    // Looks at the save-area copy first, then the read copy.
    const std::string path = ExistingFile(VXGS(a.values, 0));
    // When there is no '/', npos + 1 wraps to 0 and the whole path is taken as the leaf.
    const size_t slash = path.find_last_of('/');
    struct stat info;
    bool writable = false;
    // info is only read when the status was found; otherwise the result is 0.
    const bool found = !path.empty() && File_Status(path, &info, &writable);
    Builtin_SetNumber(result, found ? Attributes(S_ISDIR(info.st_mode), writable, path.c_str() + slash + 1) : 0);
}

void F_FilenameName(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    const char* name = VXGS(a.values, 0);
    const std::string text = name != nullptr ? name : "";
    // Either separator kind ends the folder part: "a\b.txt" gives "b.txt"; a name without a
    // separator is returned whole.
    const size_t slash = LastSeparator(text);
    SetFoundText(result, slash == std::string::npos ? text : text.substr(slash + 1));
}

// The folder part of a name; for a name without one, the folder of the
// file where it exists (the save area first). `trim` removes one trailing
// separator from a result of two or more characters.
std::string FolderOf(const char* name, bool trim, bool* found)
{
    // The name must not be null, which both callers check. The folder keeps its separator
    // ("dir/file" gives "dir/"). For a bare name, found reports whether the file exists.
    const std::string text = name;
    const size_t slash = LastSeparator(text);
    std::string folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    *found = true;
    if (folder.empty()) {
        const std::string path = ExistingFile(name);
        *found = !path.empty();
        const size_t at = LastSeparator(path);
        folder = at == std::string::npos ? std::string() : path.substr(0, at + 1);
    }
    // Only one separator goes: "a//" becomes "a/", and "/" stays because it is one character.
    if (trim && folder.size() >= 2 && IsSeparator(folder.back()))
        folder.pop_back();
    return folder;
}

void F_FilenameDir(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    const char* name = VXGS(a.values, 0);
    if (name == nullptr) {
        Error_Raise("null string passed to filename_dir");
        return;
    }
    // found is not used here: a bare name that does not exist already gives an empty folder.
    bool found = false;
    SetFoundText(result, FolderOf(name, true, &found));
}

void F_FilenamePath(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    const char* name = VXGS(a.values, 0);
    if (name == nullptr) {
        Error_Raise("null string passed to filename_path");
        return;
    }
    bool found = false;
    // The untrimmed folder is kept, so it ends in its separator.
    std::string folder = FolderOf(name, false, &found);
    // Paths here end in the platform's separator.
    if (!folder.empty() && !IsSeparator(folder.back()))
        folder += '/';
    // A bare name that exists nowhere gives empty text.
    SetFoundText(result, found ? folder : std::string());
}

void F_FilenameDrive(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    const char* name = VXGS(a.values, 0);
    // name[1] is only read once name[0] is a letter, so at worst it is the terminator; "C:\x"
    // gives "C:".
    const bool drive = name != nullptr && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) &&
                       name[1] == ':';
    SetFoundText(result, drive ? std::string(name, 2) : std::string());
}

void F_FilenameExt(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    const char* name = VXGS(a.values, 0);
    // The last dot anywhere in the name is used, and the result keeps the dot: "a.tar.gz" gives
    // ".gz"; no dot gives "".
    const char* dot = name != nullptr ? std::strrchr(name, '.') : nullptr;
    SetFoundText(result, dot != nullptr ? dot : "");
}

void F_FilenameChangeExt(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<2> a(argc, raw);
    const char* name = VXGS(a.values, 0);
    if (name == nullptr) {
        SetFoundText(result, "");
        return;
    }
    const char* extension = VXGS(a.values, 1);
    const std::string ext = extension != nullptr ? extension : "";
    // Cuts at the last dot: "a.txt" with ".bak" gives "a.bak", and an empty extension gives "a".
    // With no dot, "a" and "bak" give "a.bak" because a dot is added.
    const char* dot = std::strrchr(name, '.');
    if (dot != nullptr)
        SetFoundText(result, std::string(name, size_t(dot - name)) + ext);
    else if (!ext.empty() && ext[0] != '.')
        SetFoundText(result, std::string(name) + "." + ext);
    else
        SetFoundText(result, std::string(name) + ext);
}

}  // namespace

// Starts a program with an argument vector; its exit is collected later
// (or waited for, pumping the window's events every 50 ms).
bool Process_Spawn(const std::vector<std::string>& words, bool wait)
{
    // Programs started earlier that have ended since are collected here.
    for (size_t i = 0; i < g_children.size();) {
        // waitpid answers the child's id once it has ended, or -1 when it cannot wait for it; both
        // drop the entry. Only 0, still running, keeps it.
        if (waitpid(g_children[i], nullptr, WNOHANG) != 0)
            g_children.erase(g_children.begin() + long(i));
        else
            ++i;
    }
    // Ended children are collected even when nothing is started.
    if (words.empty())
        return false;
    // The pointers point into the words' own strings, which outlive the spawn call.
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawnp looks argv[0] up in PATH; nonzero means no child was made.
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    if (!wait) {
        g_children.push_back(child);
        return true;
    }
    // Polls rather than blocks so the window keeps getting its events; the loop also ends when
    // waitpid fails.
    while (waitpid(child, nullptr, WNOHANG) == 0) {
        ProcessMessages();
        const timespec pause{0, 50 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return true;
}

namespace {

void F_ExecuteProgram(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<3> a(argc, raw);
    const char* program = VXGS(a.values, 0);
    const char* arguments = VXGS(a.values, 1);
    // Program and arguments are joined with one space and split again by CommandLine_NextToken, so
    // the program name is split by its rules too.
    const std::string line = std::string(program != nullptr ? program : "") + " " + (arguments != nullptr ? arguments : "");
    std::vector<std::string> words;
    std::string token;
    for (size_t at = 0;;) {
        const size_t next = CommandLine_NextToken(at, line.c_str(), &token);
        // The split ends when a call no longer moves forward.
        if (next == at)
            break;
        words.push_back(token);
        at = next;
    }
    // The third argument decides whether the call waits for the program.
    const bool started = Process_Spawn(words, VXGB(a.values, 2));
    if (!started)
        DebugConsole->Output("Cannot execute %s\n", program != nullptr ? program : "");
    // 0 when the program started, -1 when it could not.
    Builtin_SetNumber(result, started ? 0 : -1);
}

void F_ExecuteShell(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<2> a(argc, raw);
    // 0 for a started opener and also for a null name.
    Builtin_SetNumber(result, 0);
    const char* file = VXGS(a.values, 0);
    if (file == nullptr)
        return;
    // The desktop's own opener; the name is one argument, never a command.
    if (!Process_Spawn({"xdg-open", file}, false)) {
        // xdg-open is never waited for, so only a failed start is reported here.
        DebugConsole->Output("Cannot execute %s\n", file);
        Builtin_SetNumber(result, -1);
    }
}

void F_ParameterCount(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // The count is whatever CommandLine_ArgumentCount reports.
    Builtin_SetNumber(result, CommandLine_ArgumentCount());
}

void F_ParameterString(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    const char* argument = CommandLine_Argument(VXGI32(a.values, 0));
    // A null from CommandLine_Argument gives empty text.
    SetFoundText(result, argument != nullptr ? argument : "");
}

void F_EnvironmentGetVariable(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    const char* name = VXGS(a.values, 0);
    // A missing variable and a null name both give empty text.
    const char* value = name != nullptr ? getenv(name) : nullptr;
    SetFoundText(result, value != nullptr ? value : "");
}

// Each record gives the script name, the function and the number of arguments it is registered
// with.
const BuiltinRegistration kFileSystemBuiltins[] = {
    {"file_exists", F_FileExists, 1},
    {"file_delete", F_FileDelete, 1},
    {"file_rename", F_FileRename, 2},
    {"file_copy", F_FileCopy, 2},
    {"directory_exists", F_DirectoryExists, 1},
    {"directory_create", F_DirectoryCreate, 1},
    {"directory_destroy", F_DirectoryDestroy, 1},
    {"file_find_first", F_FileFindFirst, 2},
    {"file_find_next", F_FileFindNext, 0},
    {"file_find_close", F_FileFindClose, 0},
    {"file_attributes", F_FileAttributes, 2},
    {"filename_name", F_FilenameName, 1},
    {"filename_path", F_FilenamePath, 1},
    {"filename_dir", F_FilenameDir, 1},
    {"filename_drive", F_FilenameDrive, 1},
    {"filename_ext", F_FilenameExt, 1},
    {"filename_change_ext", F_FilenameChangeExt, 2},
    {"execute_program", F_ExecuteProgram, 3},
    {"execute_shell", F_ExecuteShell, 2},
    {"parameter_count", F_ParameterCount, 0},
    {"parameter_string", F_ParameterString, 1},
    {"environment_get_variable", F_EnvironmentGetVariable, 1},
};

}  // namespace

// Registers every record of the table at once.
void FileSystem_RegisterFunctions() { Function_RegisterRecords(kFileSystemBuiltins); }
