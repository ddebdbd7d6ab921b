#include "runner/data/DataFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "runner/core/MemoryManager.h"
#include "runner/data/WadImage.h"
#include "runner/support/FileSystem.h"

CInstance* Wad_GlobalObject = nullptr;
uint32_t Wad_StringCount = 0;
const uint8_t* Wad_StringOffsets = nullptr;

namespace {

// Opens `path` as a regular file: null when it is anything else. Opened
// without waiting and, inside the game's folders, beneath them without
// following links (File_OpenRegular).
FILE* OpenRegular(const char* path, uint64_t* length)
{
    const int fd = path != nullptr && path[0] != 0 ? File_OpenRegular(path) : -1;
    if (fd < 0)
        return nullptr;
    struct stat info;
    FILE* file = fstat(fd, &info) == 0 && info.st_size >= 0 ? fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        close(fd);
        return nullptr;
    }
    *length = uint64_t(info.st_size);
    return file;
}

// A container's length and its own size field, compared before anything
// else is read: a file with bytes after its container, a sparse or a
// truncated file is refused without reading it whole. "" when they agree.
std::string CheckContainerHead(FILE* file, uint64_t length, uint64_t limit)
{
    char text[160];
    if (length > limit) {
        snprintf(text, sizeof text, "the file is %llu bytes long, more than the %llu bytes it may hold",
                 static_cast<unsigned long long>(length), static_cast<unsigned long long>(limit));
        return text;
    }
    uint8_t head[8];
    if (length < sizeof head || fread(head, 1, sizeof head, file) != sizeof head) {
        snprintf(text, sizeof text, "the file is %llu bytes long, too short for the container",
                 static_cast<unsigned long long>(length));
        return text;
    }
    const uint64_t field = Wad_U32At(head + 4);
    if (field + 8 != length) {
        snprintf(text, sizeof text, "its size field %llu does not match the file length %llu (expected %llu)",
                 static_cast<unsigned long long>(field), static_cast<unsigned long long>(length),
                 static_cast<unsigned long long>(length - 8));
        return text;
    }
    rewind(file);
    return std::string();
}

// Reads a whole regular file of at most `limit` bytes into a new
// memory-manager block with a terminating zero. With `container` the
// container's size field must match the length first; a refusal is told
// in `why`, which stays empty when the file simply cannot be read.
uint8_t* ReadRegularFile(const char* path, uint64_t limit, bool container, uint32_t* size, std::string* why)
{
    *size = 0;
    why->clear();
    uint64_t length = 0;
    FILE* file = OpenRegular(path, &length);
    if (file == nullptr)
        return nullptr;
    uint8_t* data = nullptr;
    if (container)
        *why = CheckContainerHead(file, length, limit);
    if (why->empty() && length <= limit && length < UINT32_MAX) {
        const uint32_t bytes = uint32_t(length);
        data = static_cast<uint8_t*>(MemoryManager_Alloc(bytes + 1, __FILE__, __LINE__, false));
        if (data != nullptr && fread(data, 1, bytes, file) == bytes) {
            data[bytes] = 0;
            *size = bytes;
        } else {
            MemoryManager_Free(data);
            data = nullptr;
        }
    }
    fclose(file);
    return data;
}

}  // namespace

uint8_t* Wad_ReadFile(const char* path, uint32_t* size)
{
    std::string ignored;
    return ReadRegularFile(path, UINT32_MAX - 1, false, size, &ignored);
}

uint8_t* Wad_ReadContainer(const char* path, uint64_t limit, uint32_t* size, std::string* why)
{
    return ReadRegularFile(path, limit, true, size, why);
}

std::string Wad_IniPathFor(const char* gamePath)
{
    std::string path = gamePath != nullptr ? gamePath : "";
    size_t cut = path.find_last_of('/');
    if (cut == std::string::npos)
        cut = path.find_last_of('\\');
    if (cut == std::string::npos)
        return std::string();
    return path.substr(0, cut) + "/options.ini";
}

std::string Wad_DebugPathFor(const char* gamePath)
{
    std::string path = gamePath != nullptr ? gamePath : "";
    size_t dot = path.find_last_of('.');
    size_t separator = path.find_last_of("/\\");
    // A dot in a folder name is not the file's extension.
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return path + ".vxdebug";
    return path.substr(0, dot) + ".vxdebug";
}

