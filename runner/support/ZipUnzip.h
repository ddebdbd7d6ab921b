#pragma once
// Extracting a zip archive into the save area (zip_unzip).
//
// Every entry lands at "<destination>/<entry name>" as the save area
// resolves that name. Entry names are outside input: a name that is
// absolute, starts with a drive letter or has a ".." part would leave the
// destination, and is refused. An entry is written beside its final name
// and renamed over it only once it is complete, so a damaged archive never
// leaves a partial file behind. Empty entries (folders among them) are not
// written. Main thread only.

#include <cstdint>

struct zip;
typedef struct zip zip_t;

// Extracts the archive; answers the number of entries unpacked: those
// written and the empty ones (folders, empty files), which need no file.
// Refused entries and entries that could not be read or written do not
// count. The first `slotCount` written entries have their "<destination>/<entry name>"
// written into consecutive slots of `slotSize` bytes of `names` (each cut
// to slotSize - 1 characters and terminated); `names` may be null. An
// archive that cannot be opened writes "Unable to open <file> for
// decompression" to the main console and answers 0.
int32_t Command_Unzip(const char* zipFile, const char* destination, int32_t slotCount, int32_t slotSize,
                      char* names);

// Opens the archive a script names for reading: its copy in the save area
// first, else the game's (both through the save sandbox); null when
// neither opens. The caller closes it.
zip_t* Unzip_OpenArchive(const char* zipFile);

// Whether an entry name stays inside the folder it is extracted into: not
// empty, not absolute, no drive letter, no ".." part ('/' and '\\' both
// separate parts).
bool Unzip_EntryNameIsSafe(const char* name);
