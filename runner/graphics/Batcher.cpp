/*
 * Collects vertices from drawing calls in one global staging buffer and sends each run to the
 * device as one draw. A reservation extends the current run when primitive, texture, format and
 * pending state all match and room remains. Otherwise it flushes and starts a new run, growing the
 * staging memory as needed. A flush draws and then applies the pending shader and render states,
 * so appending stops while any of them is waiting.
 */
#include "runner/graphics/Batcher.h"

#include "runner/core/Console.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/Shader.h"
#include "runner/graphics/VertexFormat.h"

#include <algorithm>
#include <cstdlib>

VertexBatch g_VertexBatch;

namespace {

// A sane ceiling for one batch's staging memory; a request beyond it is a
// caller's fault and is refused rather than allocated.
constexpr uint64_t kMaxStagingBytes = uint64_t(1) << 30;
// The first allocation holds a few hundred quads, so that a fresh batcher
// does not split the first sprites of a run into separate draws.
constexpr uint64_t kMinStagingBytes = 0x10000;

bool IsNeverExtended(int primitive)
{
    // Strips and fans join each vertex to the ones before it, so extending them with a second
    // reservation would link two shapes.
    return primitive == Primitive_LineStrip || primitive == Primitive_TriangleStrip ||
           primitive == Primitive_TriangleFan;
}

bool CanAppend(const VertexBatch& b, int primitive, GraphicsTexture* texture, int32_t format, uint32_t n)
{
    // The sum is taken in 64 bits so a large `n` cannot wrap past the capacity check.
    return primitive == b.primitive && texture == b.texture && format == b.format && !b.noAppend &&
           !RenderState_AnyDirty() && !Shader_SwitchPending() && uint64_t(b.count) + n <= b.capacity;
}

uint64_t NextPowerOfTwo(uint64_t value)
{
    uint64_t p = 1;
    while (p < value)
        p <<= 1;
    return p;
}

bool GrowStaging(VertexBatch& b, uint64_t bytes)
{
    if (bytes <= b.stagingSize)
        return true;
    // Sizes start at 64 KiB and round up to a power of two. 2400 bytes (100 vertices of 24)
    // becomes 65536, room for 2730 such vertices.
    const uint64_t size = NextPowerOfTwo(bytes < kMinStagingBytes ? kMinStagingBytes : bytes);
    if (size > kMaxStagingBytes)
        return false;
    // When `realloc` fails it leaves the old block in place, so the batch keeps its previous
    // memory.
    void* grown = std::realloc(b.staging, size);
    if (grown == nullptr)
        return false;
    b.staging = static_cast<uint8_t*>(grown);
    b.stagingSize = size;
    return true;
}

}  // namespace

uint32_t VertexBatch_StrideOf(int32_t format)
{
    if (format & VertexFormat_IdBit) {
        if (const VertexFormat* f = VertexFormat_Find(format); f && f->stride > 0)
            return f->stride;
    } else if (format > 0) {
        return static_cast<uint32_t>(format);
    }
    MainConsole->Output("Invalid vertex format: 0x%x\n", static_cast<unsigned>(format));
    // Answering 1 keeps the capacity divisions by the stride from dividing by zero.
    return 1;
}

void* VertexBatchReserve(int primitive, GraphicsTexture* texture, int32_t format, uint32_t n)
{
    VertexBatch& b = g_VertexBatch;
    ++b.reserveCalls;
    if (CanAppend(b, primitive, texture, format, n)) {
        uint8_t* out = b.staging + size_t(b.stride) * b.count;
        b.count += n;
        return out;
    }
    const uint32_t previousCount = b.count;
    const uint32_t previousCapacity = b.capacity;
    VertexBatchFlush();
    b.primitive = primitive;
    b.texture = texture;
    b.format = format;
    b.stride = VertexBatch_StrideOf(format);
    b.noAppend = IsNeverExtended(primitive);

    // Room for a full batch of the previous size beside this request, so
    // that a scene that outgrew the staging memory stops flushing early.
    uint64_t extra = uint64_t(previousCount) + n > previousCapacity ? previousCount : 0;
    if (extra + n > VertexBatch_MaxVertices)
        extra = 0;
    // If the larger size is refused, the request alone is tried before giving up.
    if (!GrowStaging(b, (extra + n) * b.stride) && !GrowStaging(b, uint64_t(n) * b.stride)) {
        MainConsole->Output("Vertex batch: no room for %u vertices\n", n);
        // The batch stays empty, so the next flush draws nothing.
        b.primitive = -1;
        b.capacity = static_cast<uint32_t>(b.stagingSize / b.stride);
        return nullptr;
    }
    b.capacity = static_cast<uint32_t>(std::min<uint64_t>(b.stagingSize / b.stride, UINT32_MAX));
    b.count = n;
    return b.staging;
}

void VertexBatchFlush()
{
    VertexBatch& b = g_VertexBatch;
    if (b.primitive != -1 && b.count > 0) {
        b.largestBatch = std::max(b.largestBatch, b.count);
        if (IGraphicsDevice* device = Graphics_Device())
            device->DrawBatch(b.primitive, b.staging, b.count, b.format, b.stride, b.texture);
        // These counters advance even without a device.
        b.frameVertices += b.count;
        ++b.frameBatches;
    }
    b.primitive = -1;
    b.count = 0;
    // With `noAppend` set, the next reservation always starts a new run.
    b.noAppend = true;
    Shader_SelectPending();
    RenderState_Apply();
}

// Clamped, so giving back more than was reserved leaves zero rather than a wrapped count.
void VertexBatch_Unreserve(uint32_t n) { g_VertexBatch.count -= std::min(n, g_VertexBatch.count); }

void VertexBatch_EndFrame()
{
    VertexBatch& b = g_VertexBatch;
    // Vertices not flushed by now are dropped without being drawn.
    ++b.frameNumber;
    b.primitive = -1;
    b.count = 0;
    b.noAppend = true;
    b.largestFrame = std::max(b.largestFrame, b.frameVertices);
    b.frameVertices = 0;
    b.frameBatches = 0;
}

bool VertexBatch_CanDrawDirect(int primitive) { return primitive != Primitive_TriangleFan; }

bool VertexFormat_HasPositionAndColour(uint32_t usageMask) { return (usageMask & 0x6) == 0x6; }

void VertexBatch_Release()
{
    VertexBatch& b = g_VertexBatch;
    std::free(b.staging);
    // Resetting to a default batch also clears every statistic.
    b = VertexBatch{};
}
