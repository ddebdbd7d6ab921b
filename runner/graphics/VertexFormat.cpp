/*
 * Registers vertex formats in a map keyed by id, with a one-entry lookup cache and at most one
 * format under construction. Begin starts a build. Each Add appends an element at the current
 * stride with the next single bit. End assigns the id, derives the input element descriptions and
 * stores the format. A byte-reversal helper reverses every 4-byte component across a range of
 * vertices.
 */
#include "runner/graphics/VertexFormat.h"

#include "runner/graphics/Batcher.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>

namespace {

struct VertexFormatTable {
    std::unordered_map<int32_t, std::unique_ptr<VertexFormat>> formats;
    // Caches the last lookup; Delete and DeleteAll clear it so Find never returns a freed record.
    VertexFormat* lastFound = nullptr;
    int32_t nextCounter = 0;
    std::unique_ptr<VertexFormat> building;
    // Takes the values 1, 2, 4 and so on, one per element; it is 0 outside a build or after 32
    // elements.
    uint32_t nextBit = 0;
};

VertexFormatTable& Table()
{
    static VertexFormatTable table;
    return table;
}

void ReverseWord(uint8_t* buffer, const uint32_t (&pos)[4])
{
    std::swap(buffer[pos[0]], buffer[pos[3]]);
    std::swap(buffer[pos[1]], buffer[pos[2]]);
}

// Every element is made of whole 4-byte components laid end to end.
void ReverseVertex(const VertexFormat& format, uint8_t* buffer, int64_t base, int64_t bufferSize, bool wrap)
{
    for (const VertexElement& element : format.elements) {
        uint32_t size = VertexFormat_ElementSize(element.type);
        for (uint32_t component = 0; component < size; component += 4) {
            uint32_t pos[4];
            for (int k = 0; k < 4; ++k) {
                int64_t at = base + element.offset + component + k;
                // With wrap, positions run modulo the buffer size: a component starting at byte 98
                // of a 100-byte buffer reverses bytes 98, 99, 0 and 1.
                pos[k] = static_cast<uint32_t>(wrap ? at % bufferSize : at);
            }
            ReverseWord(buffer, pos);
        }
    }
}

}  // namespace

uint32_t VertexFormat_ElementSize(int32_t type)
{
    static constexpr uint32_t kSizes[] = {0, 4, 8, 12, 16, 4, 4};
    // Types outside this range give 0, so they add nothing to the stride.
    if (type < VertexType_Float1 || type > VertexType_UByte4)
        return 0;
    return kSizes[type];
}

VertexFormat* VertexFormat_Find(int32_t id)
{
    VertexFormatTable& table = Table();
    // The fast path needs a non-null cache; misses, including unknown ids, are cached too.
    if (table.lastFound != nullptr && table.lastFound->id == id)
        return table.lastFound;
    auto it = table.formats.find(id);
    table.lastFound = it == table.formats.end() ? nullptr : it->second.get();
    return table.lastFound;
}

void VertexFormat_AddElement(VertexFormat& format, int32_t type, int32_t usage, uint32_t bit)
{
    // Offsets are the stride so far: elements of 12 and then 4 bytes sit at 0 and 12, giving
    // stride 16.
    format.elements.push_back({format.stride, type, usage, bit});
    format.bits |= bit;
    format.stride += VertexFormat_ElementSize(type);
    // Usages outside 0..31 are not recorded in usageMask.
    if (usage >= 0 && usage < 32)
        format.usageMask |= 1u << usage;
}

void VertexFormat_BuildInputElements(VertexFormat& format)
{
    format.inputElements.clear();
    for (size_t i = 0; i < format.elements.size(); ++i) {
        const VertexElement& element = format.elements[i];
        int32_t semanticIndex = 0;
        // Counts earlier elements with the same usage, so usages A, B, A get indices 0, 0 and 1.
        for (size_t j = 0; j < i; ++j)
            semanticIndex += format.elements[j].usage == element.usage ? 1 : 0;
        format.inputElements.push_back({element.usage, semanticIndex, element.type, 0, element.offset, true});
    }
}

void VertexFormat_ReverseElementBytes(const VertexFormat& format, uint8_t* buffer, int32_t vertexCount,
                                      int32_t start, int32_t bufferSize, bool wrap)
{
    int64_t stride = format.stride;
    if (buffer == nullptr || stride == 0 || vertexCount <= 0 || bufferSize <= 0)
        return;
    int64_t size = bufferSize;
    int64_t count = vertexCount;
    int64_t first = start;
    if (wrap) {
        // Normalised into the buffer even when negative, so start -4 in 100 bytes becomes 96; the
        // count is then capped at the whole vertices the buffer holds.
        first = ((first % size) + size) % size;
        if (count * stride > size)
            count = size / stride;
    } else {
        if (first < 0 || first > size)
            return;
        // Only whole vertices from `first` to the end: 100 bytes with stride 24 and start 10 gives
        // 3.
        count = std::min(count, (size - first) / stride);
    }
    for (int64_t v = 0; v < count; ++v)
        ReverseVertex(format, buffer, first + v * stride, size, wrap);
}

bool VertexFormat_Begin()
{
    VertexFormatTable& table = Table();
    if (table.building)
        return false;
    table.building = std::make_unique<VertexFormat>();
    table.nextBit = 1;
    return true;
}

bool VertexFormat_IsBuilding() { return Table().building != nullptr; }

VertexFormatAdd VertexFormat_Add(int32_t type, int32_t usage)
{
    VertexFormatTable& table = Table();
    if (!table.building)
        return VertexFormatAdd::NotStarted;
    if (table.nextBit == 0)
        return VertexFormatAdd::TooManyElements;
    VertexFormat_AddElement(*table.building, type, usage, table.nextBit);
    table.nextBit <<= 1;
    return VertexFormatAdd::Added;
}

int32_t VertexFormat_End()
{
    VertexFormatTable& table = Table();
    if (!table.building)
        return -1;
    std::unique_ptr<VertexFormat> format = std::move(table.building);
    // The counter advances with every completed format.
    format->id = table.nextCounter++ | VertexFormat_IdBit;
    VertexFormat_BuildInputElements(*format);
    int32_t id = format->id;
    table.formats[id] = std::move(format);
    table.nextBit = 0;
    return id;
}

void VertexFormat_Delete(int32_t id)
{
    // Flushed first so that batched vertices using the format are drawn before it goes.
    VertexBatchFlush();
    VertexFormatTable& table = Table();
    auto it = table.formats.find(id);
    if (it == table.formats.end())
        return;
    if (table.lastFound == it->second.get())
        table.lastFound = nullptr;
    table.formats.erase(it);
}

void VertexFormat_DeleteAll()
{
    VertexBatchFlush();
    VertexFormatTable& table = Table();
    table.formats.clear();
    table.lastFound = nullptr;
    // Also drops any format still being built.
    table.building.reset();
    table.nextBit = 0;
}
