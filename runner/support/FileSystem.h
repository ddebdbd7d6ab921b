#pragma once
// Folder and file operations on already resolved paths. A path inside one
// of the sandbox's folders (SaveSandbox_AnchorOf) is reached beneath that
// folder's descriptor without following any link on the way: the folder
// holding the file is opened part by part (or by the kernel in one call)
// and the file is then opened, created, renamed or removed relative to it.
// A link below the folder is therefore never followed, whoever put it there
// and whenever. Any other path is used as named.

#include <cstdint>
#include <string>
#include <vector>

struct stat;

// A regular file (not a folder, not a device, not a link) is at the path.
bool File_Exists(const std::string& path);
// A folder is at the path.
bool Directory_Exists(const std::string& path);

// Creates the folder with every missing parent; true when it exists
// afterwards. Empty paths fail.
bool Directory_Create(const std::string& path);
// Creates the folder that holds the file at `path` (nothing for a name
// without a folder).
void Directory_CreateForFile(const std::string& path);
// Deletes the folder and everything in it. Links inside are removed as
// links, never followed, so nothing outside the folder is touched; false
// at the first failure.
bool Directory_Delete(const std::string& path);

// Writes the whole file through a temporary file in the same folder that is
// flushed to the disk and then renamed over the old file: a crash at any
// moment leaves either the old or the new file whole. The folders the file
// needs are made. False, with the temporary file gone and the old file
// untouched, when any step fails.
bool File_WriteAtomic(const std::string& path, const void* data, uint64_t size);

// The same write piece by piece, for bytes that come in parts: Open makes
// the temporary file beside the target (and, with `makeFolders`, the
// folders it needs; without, a missing folder fails the open), Write
// adds bytes, Commit flushes the file and renames it over the target. A
// file never committed is removed, whatever step failed; each failing step
// removes it at once and answers false.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile() { Discard(); }
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool Open(const std::string& path, bool makeFolders = true);
    bool Write(const void* data, uint64_t size);
    bool Commit();
    void Discard();

private:
    int folder_ = -1;  // the folder the target is named in
    int fd_ = -1;      // the temporary file
    std::string leaf_;
    std::string temporary_;
    bool replacing_ = false;
};

// A descriptor of the regular file at the path, open for reading, or -1.
// The open never waits: anything but a regular file (a pipe, a device, a
// socket) is refused with "Error! '<path>' is not a regular file: it is
// not read." on the main console; a folder is refused without a line.
int File_OpenRegular(const std::string& path);
// The same beneath an anchor the caller took from SaveSandbox_AnchorOf
// before (on the main thread, for a thread that may not ask the sandbox),
// and without any console line.
int File_OpenRegularIn(const std::string& anchor, const std::string& path);
// Removes the file (or link) at the path; true on success.
bool File_Remove(const std::string& path);
// Renames a file unless the target name is already taken; true on success.
bool File_RenameNoReplace(const std::string& from, const std::string& to);
// The status of what is at the path (a link at its end is not followed)
// and whether it may be written; false when nothing is there.
bool File_Status(const std::string& path, struct stat* info, bool* writable);

// One name in a folder listing ("." and ".." are left out).
struct DirectoryEntry {
    std::string name;
    bool folder = false;    // a folder itself, not a link to one
    bool writable = false;  // this process may write it
};
// The names in the folder at the path, in the order the folder gives them;
// false (and nothing listed) when the folder does not open.
bool Directory_List(const std::string& path, std::vector<DirectoryEntry>* entries);
