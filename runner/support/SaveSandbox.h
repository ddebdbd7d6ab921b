#pragma once
// The save sandbox: every file name a script hands to the engine becomes a
// real path through one of two rules before any file is touched.
//
// Reads come from the game's folder; writes go into the save area
// ("<local data folder>/<save-folder name>/"). A relative name such as
// "save.sav" therefore reads beside the game and writes into the save area,
// and an absolute path already inside the save area passes unchanged, so a
// path may be resolved twice without harm. Any other path is refused unless
// the user picked it in a file dialog, the game lifted the sandbox, or it
// lies in the save area of the game that launched this one. Names may use
// '\' as a separator; "." and ".." are folded before the rules apply, and a
// symbolic link that leads out of the allowed folder counts as outside it.
// Files are then opened beneath the folder the path was allowed in (see
// SaveSandbox_AnchorOf and FileSystem.h), never by following links.
// Main thread, except the allow-lists, which only grow.

#include <cstdint>
#include <string>

// The path for reading `name`, or the empty text when the name is refused
// (callers treat that as a missing file; nothing is logged).
std::string SaveSandbox_ReadPath(const char* name);
// The path for writing, creating or deleting `name`, or the empty text
// when it is refused ("Error! not allowing file operation with filename
// '...'." on the main console). Nothing is created.
std::string SaveSandbox_WritePath(const char* name);
// The same without any console line, for questions that touch no file
// (does it exist, is it a folder).
std::string SaveSandbox_WritePathQuiet(const char* name);

// Where a file the script names is looked for when it may be its own
// (saved) or the game's: the save area's copy when it exists, else the
// read rule's when that exists, else the write rule's path; empty when every
// rule refuses the name. Nothing is logged.
std::string SaveSandbox_FindPath(const char* name);

// Whether an absolute path lies inside this game's save area, links
// followed.
bool SaveSandbox_IsInSaveArea(const std::string& path);

// The folder a resolved path is opened beneath: the deepest of the save
// area, the game's folder and the launching game's save area that holds it
// (compared as text). Below that folder no link is followed, so a folder
// swapped for a link after the path was resolved leads nowhere. Empty for a
// path in none of them (one the user picked, or any path once the game
// lifted the sandbox), which is opened as named.
std::string SaveSandbox_AnchorOf(const std::string& path);

// The read rule into a caller's buffer; false (and `outPath` the empty
// text) for a null name, a refused name or a path that does not fit.
bool ResolveReadPath(char* outPath, uint32_t outSize, const char* name);
// The full path for writing `name` inside the save area, with the folders
// it needs made; false (and `outPath` the empty text) when the name may not
// be written there or the path does not fit.
bool ResolveSavePath(char* outPath, uint32_t outSize, const char* name);

// A regular file at the resolved path opens for reading (closed at once).
bool File_CanOpen(const std::string& path);
// The name resolves through the read rule / the write rule to a file that
// opens for reading.
bool File_ExistsReadPath(const char* name);
bool File_ExistsSavePath(const char* name);

// Allow-lists of paths the user picked (whole names, ASCII case folded) and
// folders other services open (compared exactly, at a separator boundary):
// the lists of runner/net/AllowedPaths.h. Entries are never removed.
void File_AllowRead(const char* path, bool prefix);
void File_AllowWrite(const char* path, bool prefix);
bool File_IsWhitelistedForRead(const std::string& path);
bool File_IsWhitelistedForWrite(const std::string& path);

// The save area of the game that launched this one, which the write rule
// accepts unchanged; empty for none.
void SaveSandbox_SetLaunchingSaveFolder(const std::string& folder);

// The temporary folder: $TMPDIR when set, else "/tmp". Found once at
// start-up; `Runner_GetTempDir` answers it.
void Runner_InitTempDir();
const std::string& Runner_GetTempDir();
