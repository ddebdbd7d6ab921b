#pragma once
// The allowed-path lists: extra files and folders that the file sandbox
// accepts beside the game's own folders (reading) and the save area
// (writing). The dialogs add the files the user picked; the program adds
// the folders it opened up itself. Entries are never removed during a run.
//
// Entries and the paths tested against them are compared in a canonical
// form: '\' becomes '/', repeated separators and "." parts are dropped, and
// a path with a ".." part is neither added nor ever matched, so an entry
// can not be climbed out of. A folder entry covers itself and what lies
// below it (it never matches "/save2" for "/save"); a file entry matches the
// one path in any letter case. Entries may be added from any thread.

#include <cstdint>

struct WhitelistEntry {
    WhitelistEntry* next;
    char* text;      // canonical path, memory-manager copy
    int32_t folder;  // non-zero: a folder, else one file
};

extern WhitelistEntry* File_ReadWhitelist;
extern WhitelistEntry* File_SaveWhitelist;

// Adds the path at the head of the list and answers the stored copy; null
// (nothing added) for an empty path or one with a ".." part.
const char* File_AddToWhitelist(WhitelistEntry** list, const char* path, bool folder);
// True when an entry of the list matches the path.
bool File_IsWhitelisted(const WhitelistEntry* list, const char* path);
// The same, looking at folder entries only.
bool File_IsWhitelistedFolder(const WhitelistEntry* list, const char* path);
// Empties both lists (at shut-down).
void File_ClearWhitelists();
