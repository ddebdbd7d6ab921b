/*
 * Keeps script vertex buffers in one table of owned records, addressed by slot. Begin resets a
 * record's write state for a format, and End turns the building format into the submit format.
 * Submit draws in one of two ways. It draws from a frozen GPU copy after flushing the batch, or it
 * copies bytes into vertex-batch reservations, splitting long lists into whole-primitive chunks.
 * Freeze uploads the written bytes and drops the CPU block. Block growth goes through
 * VertexBuffer_Reserve.
 */
#include "runner/graphics/VertexBuffer.h"

#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/graphics/TextureReference.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/Shader.h"
#include "runner/graphics/VertexFormat.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Slots of the table; an empty slot is null. The table only grows: to 32
// slots the first time, then to twice its length.
std::vector<std::unique_ptr<VertexBuffer>>& BufferTable()
{
    static std::vector<std::unique_ptr<VertexBuffer>> table;
    return table;
}

void FreeRecord(VertexBuffer& buffer)
{
    MemoryManager_Free(buffer.data);
    buffer.data = nullptr;
    GpuVertexBuffer_Release(buffer.gpu);
    buffer.gpu = nullptr;
}

// Copies `count` vertices starting at `first` into one batch reservation.
// Bytes that the block does not hold (a fast-written buffer whose elements
// did not add up to whole vertices) reach the batch as zeros.
void CopyIntoBatch(const VertexBuffer& buffer, int32_t primitive, GraphicsTexture* texture, uint32_t stride,
                   uint32_t first, uint32_t count)
{
    // A null reservation means the batch took nothing, so nothing is drawn.
    auto* out = static_cast<uint8_t*>(VertexBatchReserve(primitive, texture, buffer.submitFormat, count));
    if (out == nullptr)
        return;
    // Uses 64-bit arithmetic so first x stride cannot wrap. Example: stride 24 with count 3 needs
    // 72 bytes; with writeOffset 60, 60 bytes are copied and 12 are zeroed.
    const uint64_t start = uint64_t(first) * stride, bytes = uint64_t(count) * stride;
    const uint64_t held = buffer.writeOffset > start ? std::min<uint64_t>(buffer.writeOffset - start, bytes) : 0;
    if (held > 0)
        std::memcpy(out, buffer.data + start, size_t(held));
    if (held < bytes)
        std::memset(out + held, 0, size_t(bytes - held));
}

// The vertices of one reservation for long lists: as many as the smallest
// GPU buffer and the batch limit allow, whole primitives only.
uint32_t ChunkVertices(int32_t primitive, uint32_t stride)
{
    // Rounded down to whole primitives: a limit of 1000 becomes 999 for triangle lists and stays
    // 1000 for line lists. A stride larger than the smallest buffer gives 0, which the caller's
    // loop guards against.
    uint32_t chunk = std::min(VertexBatch_GetMinBufferSize() / stride, VertexBatch_GetMaxVertices());
    const uint32_t per = primitive == Primitive_LineList ? 2 : primitive == Primitive_TriangleList ? 3 : 1;
    return chunk - chunk % per;
}

}  // namespace

int32_t VertexBuffer_Create(uint32_t size)
{
    // A zero size allocates nothing, so `data` stays null until the block grows.
    if (size > VertexBuffer_MaxBytes)
        return -1;
    auto buffer = std::make_unique<VertexBuffer>();
    if (size > 0) {
        buffer->data = static_cast<uint8_t*>(MemoryManager_Alloc(size, __FILE__, __LINE__, true));
        if (buffer->data == nullptr)
            return -1;
    }
    buffer->capacity = size;
    auto& table = BufferTable();
    // The lowest empty slot wins. Otherwise the table grows (0 to 32, 32 to 64), and the buffer
    // takes the first added slot, leaving the rest empty.
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i]) {
            table[i] = std::move(buffer);
            return int32_t(i);
        }
    const size_t slot = table.size();
    table.resize(slot == 0 ? 32 : slot * 2);
    table[slot] = std::move(buffer);
    return int32_t(slot);
}

VertexBuffer* VertexBuffer_Get(int32_t id)
{
    auto& table = BufferTable();
    return id >= 0 && size_t(id) < table.size() ? table[size_t(id)].get() : nullptr;
}

bool VertexBuffer_Delete(int32_t id)
{
    VertexBuffer* buffer = VertexBuffer_Get(id);
    if (buffer == nullptr)
        return false;
    FreeRecord(*buffer);
    BufferTable()[size_t(id)].reset();
    return true;
}

void VertexBuffer_DeleteAll()
{
    for (auto& slot : BufferTable())
        if (slot) {
            FreeRecord(*slot);
            slot.reset();
        }
}

bool VertexBuffer_Reserve(VertexBuffer& buffer, uint64_t needed, uint32_t stride)
{
    if (needed <= buffer.capacity)
        return true;
    uint64_t capacity = buffer.capacity;
    // Example: capacity 0, stride 24 and needed 100 grow through 24, 60 and 114. max(stride, 1)
    // ensures progress from zero capacity with a zero stride.
    while (capacity < needed)
        capacity += capacity / 2 + std::max<uint32_t>(stride, 1);
    // Growth past the cap is clamped to the cap when `needed` still fits; otherwise the error
    // leaves the buffer unchanged.
    if (capacity > VertexBuffer_MaxBytes) {
        if (needed > VertexBuffer_MaxBytes) {
            Error_Raise("VERTEX BUILDER: vertex buffer cannot grow past %u bytes", VertexBuffer_MaxBytes);
            return false;
        }
        capacity = VertexBuffer_MaxBytes;
    }
    void* grown = MemoryManager_Realloc(buffer.data, uint32_t(capacity), __FILE__, __LINE__);
    // A failed reallocation leaves `data` and `capacity` as they were.
    if (grown == nullptr)
        return false;
    // The allocator only promises zeros for a new block: clear the new part
    // so that bytes a vertex skips never carry old memory.
    std::memset(static_cast<uint8_t*>(grown) + buffer.capacity, 0, size_t(capacity - buffer.capacity));
    buffer.data = static_cast<uint8_t*>(grown);
    buffer.capacity = uint32_t(capacity);
    return true;
}

void VertexBuffer_Begin(int32_t id, int32_t format)
{
    VertexBuffer* buffer = VertexBuffer_Get(id);
    if (buffer == nullptr || buffer->frozen) {
        Error_Raise("Illegal vertex buffer specified");
        return;
    }
    const VertexFormat* record = VertexFormat_Find(format);
    if (record == nullptr) {
        Error_Raise("Illegal vertex format specified");
        return;
    }
    // The counters restart, so earlier contents are discarded. The block and its capacity are
    // kept, and submitFormat keeps the last build's format.
    buffer->mask = 0;
    buffer->buildingFormat = format;
    buffer->writeOffset = 0;
    buffer->vertexCount = 0;
    buffer->elementIndex = 0;
    buffer->elementsPerVertex = uint32_t(record->elements.size());
}

void VertexBuffer_End(int32_t id)
{
    VertexBuffer* buffer = VertexBuffer_Get(id);
    if (buffer == nullptr || buffer->frozen) {
        Error_Raise("Illegal vertex buffer specified.");
        return;
    }
    if (buffer->mask != 0) {
        Error_Raise("Must finish writing vertex before end.");
        return;
    }
    // Ending a buffer never begun, or ending it twice, copies -1 here, so a later submit raises
    // the invalid-format error.
    buffer->submitFormat = buffer->buildingFormat;
    buffer->buildingFormat = -1;
    buffer->mask = 0;
}

bool VertexBuffer_Freeze(VertexBuffer& buffer)
{
    if (buffer.frozen || VertexFormat_Find(buffer.submitFormat) == nullptr)
        return false;
    GpuVertexBuffer* gpu = GpuVertexBuffer_Create(buffer.submitFormat, buffer.vertexCount, 0);
    if (gpu == nullptr)
        return false;
    GpuVertexBuffer_Update(gpu, buffer.data, buffer.writeOffset);
    buffer.gpu = gpu;
    buffer.frozen = true;
    // The CPU block is freed only after a successful upload; `capacity` keeps its old value.
    MemoryManager_Free(buffer.data);
    buffer.data = nullptr;
    return true;
}

void VertexBuffer_Submit(VertexBuffer& buffer, int32_t primitive, int32_t texture)
{
    GraphicsTexture* object = TextureReference_Resolve(texture);
    if (buffer.frozen) {
        // Triangle fans are skipped for frozen buffers. Other primitives flush the batch first, so
        // earlier batched vertices draw before this one.
        if (primitive != Primitive_TriangleFan) {
            VertexBatchFlush();
            Graphics_DrawVertexBuffer(primitive, buffer.vertexCount, 0, buffer.submitFormat, object, buffer.gpu);
        }
        return;
    }
    const VertexFormat* format = VertexFormat_Find(buffer.submitFormat);
    if (format == nullptr) {
        Error_Raise("vertex_submit: vertex format invalid");
        return;
    }
    if (!Shader_IsUserShaderActive() && !VertexFormat_HasPositionAndColour(format->usageMask)) {
        Error_Raise("vertex_submit: vertex format not supported by fixed function emulation (at a minimum you "
                    "need position and colour)");
        return;
    }
    const uint32_t stride = format->stride, count = buffer.vertexCount;
    if (stride == 0 || count == 0 || buffer.data == nullptr)
        return;
    // Small buffers go as one reservation; both the byte size and the vertex count must be under
    // the batch limits.
    if (uint64_t(count) * stride < VertexBatch_GetMinBufferSize() && count < VertexBatch_GetMaxVertices()) {
        CopyIntoBatch(buffer, primitive, object, stride, 0, count);
        return;
    }
    // Only lists split into independent chunks; long strips and fans draw
    // nothing.
    if (primitive != Primitive_PointList && primitive != Primitive_LineList && primitive != Primitive_TriangleList)
        return;
    const uint32_t chunk = ChunkVertices(primitive, stride);
    // Example: 2500 vertices with chunks of 999 go as 999, 999 and 502.
    for (uint32_t first = 0; chunk > 0 && first < count; first += chunk)
        CopyIntoBatch(buffer, primitive, object, stride, first, std::min(chunk, count - first));
}

void VertexBuffer_ReleaseGpuCopies()
{
    for (auto& slot : BufferTable())
        if (slot && slot->gpu != nullptr) {
            GpuVertexBuffer_Release(slot->gpu);
            slot->gpu = nullptr;
        }
}
