// The path table and the PATH chunk reader.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/core/Error.h"
#include "runner/data/Path.h"
#include "runner/data/WadImage.h"

namespace path_table {
namespace {

// A null path marks an empty slot, whether the data file left it empty or it was deleted.
struct PathSlot {
    std::unique_ptr<CPath> path;
    std::string name;
};

// Indexed by resource index. Slots are emptied in place and never removed, so an index keeps
// naming the same slot.
std::vector<PathSlot> g_paths;

// Header of a record: name, kind, closed, precision, point count.
constexpr uint32_t kRecordHeader = 20;
// A point is three f32 values, x, y and speed, so a record of 3 points takes 20 + 36 = 56 bytes.
constexpr uint32_t kPointSize = 12;
// The deepest subdivision a path is computed with; a data file asking for
// more would only make the curve's size grow without bound.
constexpr int32_t kMostPrecision = 8;

// Read through memcpy because a record offset need not be aligned for a float.
float F32At(const uint8_t* at)
{
    float value;
    std::memcpy(&value, at, 4);
    return value;
}

// Record offsets are absolute in the file, like chunk.offset, so the record pointer comes from
// subtracting it. An offset inside the offset table, or one whose 20-byte header passes the chunk
// end, is refused. The point count is checked in 64 bits, so a huge count cannot wrap the sum.
bool LoadRecord(const WadChunk& chunk, uint32_t index, uint32_t offset, uint32_t tableEnd)
{
    const uint64_t chunkEnd = uint64_t(chunk.offset) + chunk.size;
    if (offset < tableEnd || uint64_t(offset) + kRecordHeader > chunkEnd)
        return Wad_Fail(chunk.tag, "path %u: its record offset %u lies outside the chunk", index, offset);
    const uint8_t* record = chunk.payload + (offset - chunk.offset);
    const uint32_t nameOffset = Wad_U32At(record);
    // A name offset of 0 gives an empty name; any other offset must resolve inside the file.
    const char* name = nameOffset != 0 ? Wad_String(nameOffset) : "";
    if (name == nullptr)
        return Wad_Fail(chunk.tag, "path %u: its name lies outside the file", index);
    const uint32_t count = Wad_U32At(record + 16);
    if (uint64_t(offset) + kRecordHeader + uint64_t(count) * kPointSize > chunkEnd)
        return Wad_Fail(chunk.tag, "path \"%s\": its %u points run past the chunk", name, count);
    std::vector<PathControlPoint> points(count);
    for (uint32_t p = 0; p < count; ++p) {
        const uint8_t* at = record + kRecordHeader + size_t{p} * kPointSize;
        points[p] = PathControlPoint{F32At(at), F32At(at + 4), F32At(at + 8)};
    }
    // The precision is clamped here because LoadFromData stores it as given. The kind is passed on
    // unchecked.
    const int32_t precision = Wad_S32At(record + 12);
    auto path = std::make_unique<CPath>();
    path->LoadFromData(Wad_S32At(record + 4), Wad_U32At(record + 8) != 0,
                       precision < 0 ? 0 : (precision > kMostPrecision ? kMostPrecision : precision),
                       std::move(points));
    g_paths[index] = PathSlot{std::move(path), name};
    return true;
}

std::string NewName(int32_t index)
{
    char name[32];
    std::snprintf(name, sizeof(name), "__newpath%d", int(index));
    return name;
}

}  // namespace
}  // namespace path_table

using path_table::g_paths;

void Path_Init() { g_paths.clear(); }
void Path_FreeAll() { g_paths.clear(); }

bool Path_Load(const WadChunk& chunk)
{
    // Emptied first, and again on any failed record, so a failure never leaves part of a table
    // behind.
    Path_Init();
    // The count is checked against (size - 4) / 4 before 4 * count is formed, so a 12-byte chunk
    // allows at most 2 offsets.
    if (chunk.size < 4 || Wad_U32At(chunk.payload) > (chunk.size - 4) / 4)
        return Wad_Fail(chunk.tag, "its path offsets do not fit its %u bytes", chunk.size);
    const uint32_t count = Wad_U32At(chunk.payload);
    const uint32_t tableEnd = chunk.offset + 4 + 4 * count;
    g_paths.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = Wad_U32At(chunk.payload + 4 + 4 * size_t{i});
        // An offset of 0 leaves its slot empty.
        if (offset != 0 && !path_table::LoadRecord(chunk, i, offset, tableEnd)) {
            Path_Init();
            return false;
        }
    }
    return true;
}

CPath* Path_Get(int32_t index)
{
    return index >= 0 && index < Path_Count() ? g_paths[size_t(index)].path.get() : nullptr;
}

bool Path_Exists(int32_t index) { return Path_Get(index) != nullptr; }

// The new index is the slot count before the push, so the name matches the index.
int32_t Path_Add()
{
    const int32_t index = Path_Count();
    g_paths.push_back(path_table::PathSlot{std::make_unique<CPath>(), path_table::NewName(index)});
    return index;
}

int32_t Path_Duplicate(int32_t index)
{
    const CPath* source = Path_Get(index);
    if (source == nullptr)
        return -1;
    // The copy gets its own "__newpath" name, not the source's name.
    const int32_t copy = Path_Add();
    g_paths[size_t(copy)].path->Assign(Path_Get(index));
    return copy;
}

bool Path_Assign(int32_t destination, int32_t source)
{
    if (destination < 0 || destination >= Path_Count() || Path_Get(source) == nullptr)
        return false;
    if (destination == source) {
        Error_Show("ERROR: Can not assign a path to itself!", false);
        return false;
    }
    path_table::PathSlot& slot = g_paths[size_t(destination)];
    // An empty destination slot gets a new path, and its name is left as the slot had it.
    if (slot.path == nullptr)
        slot.path = std::make_unique<CPath>();
    slot.path->Assign(Path_Get(source));
    return true;
}

bool Path_Delete(int32_t index)
{
    if (Path_Get(index) == nullptr)
        return false;
    // The slot is reset, not erased, so later paths keep their indexes. Its name is cleared too.
    g_paths[size_t(index)] = path_table::PathSlot{};
    return true;
}

int32_t Path_FindByName(const char* name)
{
    if (name == nullptr)
        return -1;
    // When names repeat, the lowest index wins; empty slots never match.
    for (size_t i = 0; i < g_paths.size(); ++i)
        if (g_paths[i].path != nullptr && g_paths[i].name == name)
            return int32_t(i);
    return -1;
}

const char* Path_GetName(int32_t index)
{
    return Path_Get(index) != nullptr ? g_paths[size_t(index)].name.c_str() : "<undefined>";
}

int32_t Path_Count() { return int32_t(g_paths.size()); }

// Unlike Path_Count, which counts slots, this counts only the slots holding a path.
int32_t Path_CountUsed()
{
    int32_t used = 0;
    for (const path_table::PathSlot& slot : g_paths)
        used += slot.path != nullptr ? 1 : 0;
    return used;
}

float Path_GetLength(CPath* path) { return path != nullptr ? path->GetLength() : 0.0f; }

void Path_GetPosition(CPath* path, float position, float* outX, float* outY, float* outSpeed)
{
    if (path == nullptr) {
        *outX = *outY = 0.0f;
        *outSpeed = 100.0f;
        return;
    }
    path->GetPosition(position, outX, outY, outSpeed);
}
