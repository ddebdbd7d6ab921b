// The allowed-path lists.
#include "runner/support/AllowedPaths.h"

#include <mutex>
#include <string>

#include "runner/core/CodeLink.h"
#include "runner/core/MemoryManager.h"

// Heads of singly linked lists: new entries are pushed at the head, so the newest entry is tested
// first. File_ClearWhitelists empties both at once.
WhitelistEntry* File_ReadWhitelist = nullptr;
WhitelistEntry* File_SaveWhitelist = nullptr;

namespace {

// Dialogs and services may add entries from other threads.
std::mutex g_listLock;

// The canonical form; false for a path that climbs with ".." or names
// no part at all.
bool Canonical(const char* path, std::string* out)
{
    out->clear();
    if (path == nullptr)
        return false;
    const std::string text(path);
    // A leading separator keeps the path rooted: "\save\.\a" gives "/save/a", while "save//a"
    // gives "save/a".
    if (!text.empty() && (text[0] == '/' || text[0] == '\\'))
        out->push_back('/');
    size_t start = 0;
    int32_t parts = 0;
    // The bound includes text.size(), so the part after the last separator is still taken. For
    // "a/" the parts are "a" and an empty one, which is skipped.
    while (start <= text.size()) {
        size_t end = text.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return false;
        // A separator goes only between parts, never after the root '/' and never at the end.
        if (!out->empty() && out->back() != '/')
            out->push_back('/');
        out->append(part);
        ++parts;
    }
    // The bare root would open everything: it is no entry.
    return parts > 0;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    // Letter case is folded for ASCII only. Both strings must end together, so "/a" never matches
    // "/ab".
    return i == a.size() && b[i] == '\0';
}

bool InsideFolder(const std::string& path, const char* folder)
{
    const std::string entry(folder);
    if (path.compare(0, entry.size(), entry) != 0)
        return false;
    // The prefix must end on a boundary. For entry "/save", "/save/x" passes on the '/' that
    // follows it, while "/save2" fails because its next character is '2'.
    return path.size() == entry.size() || entry.back() == '/' || path[entry.size()] == '/';
}

bool Matches(const WhitelistEntry* list, const char* path, bool foldersOnly)
{
    std::string canonical;
    // A path that cannot be made canonical is refused before the lock, whatever the list holds.
    // Folder entries compare with letter case; file entries ignore it.
    if (!Canonical(path, &canonical))
        return false;
    std::lock_guard<std::mutex> lock(g_listLock);
    for (const WhitelistEntry* entry = list; entry != nullptr; entry = entry->next) {
        if (entry->folder != 0) {
            if (InsideFolder(canonical, entry->text))
                return true;
        } else if (!foldersOnly && SameNoCase(canonical, entry->text)) {
            return true;
        }
    }
    return false;
}

}  // namespace

const char* File_AddToWhitelist(WhitelistEntry** list, const char* path, bool folder)
{
    std::string canonical;
    if (!Canonical(path, &canonical))
        return nullptr;
    std::lock_guard<std::mutex> lock(g_listLock);
    // The text is a memory-manager copy owned by the entry and freed in File_ClearWhitelists; the
    // returned pointer lives until then.
    WhitelistEntry* entry = new WhitelistEntry{*list, VM_CopyString(canonical.c_str()), folder ? 1 : 0};
    *list = entry;
    return entry->text;
}

bool File_IsWhitelisted(const WhitelistEntry* list, const char* path) { return Matches(list, path, false); }

bool File_IsWhitelistedFolder(const WhitelistEntry* list, const char* path) { return Matches(list, path, true); }

void File_ClearWhitelists()
{
    std::lock_guard<std::mutex> lock(g_listLock);
    for (WhitelistEntry** list : {&File_ReadWhitelist, &File_SaveWhitelist}) {
        while (*list != nullptr) {
            WhitelistEntry* entry = *list;
            *list = entry->next;
            MemoryManager_Free(entry->text);
            delete entry;
        }
    }
}
