// zip_unzip over libzip, with the save area's path resolution.

#include "runner/support/ZipUnzip.h"

#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Console.h"
#include "runner/support/FileSystem.h"
#include "runner/support/SaveSandbox.h"
#include "runner/support/SupportAbsent.h"

namespace {

constexpr uint32_t kPathSize = 1024;
constexpr size_t kChunkSize = 64 * 1024;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

void ReportWriteFailure() { MainConsole->Output("UNZIP: Failed to write compressed file entry :o\n"); }

// Copies the entry's bytes into `file`. The read goes on to the end of the
// entry, since only there does the library check the entry's checksum; a
// damaged entry, or one that holds fewer or more bytes than its size says,
// counts as a short read.
enum class CopyResult { Complete, ShortRead, WriteFailed };

CopyResult CopyEntry(zip_file_t* entry, zip_uint64_t size, AtomicFile* file)
{
    std::vector<char> buffer(kChunkSize);
    zip_uint64_t total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(entry, buffer.data(), buffer.size());
        if (got < 0)
            return CopyResult::ShortRead;
        if (got == 0)
            break;
        if (static_cast<zip_uint64_t>(got) > size - total)
            return CopyResult::ShortRead;
        if (!file->Write(buffer.data(), static_cast<uint64_t>(got)))
            return CopyResult::WriteFailed;
        total += static_cast<zip_uint64_t>(got);
    }
    return total == size ? CopyResult::Complete : CopyResult::ShortRead;
}

// Writes entry `index` to `path` through a temporary file beside it,
// opened beneath the save area and renamed into place once whole.
bool ExtractEntry(zip_t* archive, zip_uint64_t index, zip_uint64_t size, const std::string& path)
{
    zip_file_t* entry = zip_fopen_index(archive, index, 0);
    if (entry == nullptr) {
        MainConsole->Output("read underflow detected\n");
        return false;
    }
    AtomicFile file;
    if (!file.Open(path)) {
        zip_fclose(entry);
        ReportWriteFailure();
        return false;
    }
    CopyResult result = CopyEntry(entry, size, &file);
    // A checksum mismatch shows only when the entry is closed.
    if (zip_fclose(entry) != 0 && result == CopyResult::Complete)
        result = CopyResult::ShortRead;
    if (result == CopyResult::Complete && !file.Commit())
        result = CopyResult::WriteFailed;
    if (result == CopyResult::Complete)
        return true;
    file.Discard();
    if (result == CopyResult::ShortRead)
        MainConsole->Output("read underflow detected\n");
    else
        ReportWriteFailure();
    return false;
}

// "<destination>/<entry name>" with every separator of the name as '/'.
std::string TargetName(const char* destination, const char* name)
{
    std::string target = destination;
    target += '/';
    for (const char* c = name; *c != '\0'; ++c)
        target += IsSeparator(*c) ? '/' : *c;
    return target;
}

void RecordName(char* names, int32_t slotCount, int32_t slotSize, int32_t slot, const std::string& target)
{
    if (names == nullptr || slot >= slotCount || slotSize <= 0)
        return;
    std::snprintf(names + static_cast<size_t>(slot) * static_cast<size_t>(slotSize), static_cast<size_t>(slotSize),
                  "%s", target.c_str());
}

}  // namespace

zip_t* Unzip_OpenArchive(const char* zipFile)
{
    const std::string path = zipFile != nullptr ? SaveSandbox_FindPath(zipFile) : std::string();
    if (path.empty())
        return nullptr;
    // The archive is opened once, beneath its folder, and read through that
    // descriptor, which the library owns once it has taken it.
    const int fd = File_OpenRegular(path);
    if (fd < 0)
        return nullptr;
    int error = 0;
    zip_t* archive = zip_fdopen(fd, 0, &error);
    if (archive == nullptr)
        close(fd);
    return archive;
}

bool Unzip_EntryNameIsSafe(const char* name)
{
    if (name == nullptr || name[0] == '\0' || IsSeparator(name[0]))
        return false;
    if (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        return false;
    const char* part = name;
    for (const char* c = name;; ++c) {
        if (*c == '\0' || IsSeparator(*c)) {
            if (c - part == 2 && part[0] == '.' && part[1] == '.')
                return false;
            if (*c == '\0')
                return true;
            part = c + 1;
        }
    }
}

int32_t Command_Unzip(const char* zipFile, const char* destination, int32_t slotCount, int32_t slotSize,
                      char* names)
{
    const char* shownName = zipFile != nullptr ? zipFile : "";
    zip_t* archive = Unzip_OpenArchive(zipFile);
    if (archive == nullptr) {
        MainConsole->Output("Unable to open %s for decompression\n", shownName);
        return 0;
    }
    if (destination == nullptr)
        destination = "";
    int32_t written = 0;
    int32_t unpacked = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count && unpacked < INT32_MAX; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
        if (!Unzip_EntryNameIsSafe(name)) {
            MainConsole->Output("UNZIP: Refusing entry %s outside the destination\n", name != nullptr ? name : "");
            continue;
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0)
            continue;
        if (stat.size == 0) {
            // A folder or an empty file: nothing to write, and nothing lost.
            ++unpacked;
            continue;
        }
        const std::string target = TargetName(destination, name);
        char path[kPathSize];
        if (!ResolveSavePath(path, kPathSize, target.c_str())) {
            ReportWriteFailure();
            continue;
        }
        if (!ExtractEntry(archive, index, stat.size, path))
            continue;
        RecordName(names, slotCount, slotSize, written, target);
        ++written;
        ++unpacked;
    }
    zip_discard(archive);
    return unpacked;
}
