/*
 * Collects a model's primitives into three flat lists per recorder, turning strips and fans into
 * plain lists, and plays them from GPU buffers made on the first play. One global pointer names
 * the recording that the builder writes to, and the destructor clears it when it points at the
 * recorder being destroyed. Recolouring rewrites the vertices that carry the key colour and drops
 * the GPU buffers, so the next play uploads the new colours.
 */
#include "runner/graphics/GraphicsRecorder.h"

#include "runner/graphics/D3DPrimitive.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/Transform.h"

namespace {

GraphicsRecorder* g_activeRecording = nullptr;

void Append(std::vector<D3DVertex>& list, const D3DVertex& a, const D3DVertex& b, const D3DVertex& c)
{
    list.push_back(a);
    list.push_back(b);
    list.push_back(c);
}

void ReleaseList(RecordedList& list)
{
    if (list.gpu != nullptr)
        GpuVertexBuffer_Release(list.gpu);
    list.gpu = nullptr;
}

void PlayList(RecordedList& list, int primitive, GraphicsTexture* texture)
{
    if (list.vertices.empty())
        return;
    const uint32_t count = static_cast<uint32_t>(list.vertices.size());
    // The buffer is created and filled once, and later plays reuse it until ReleaseList clears it.
    // If creation fails, nothing is drawn and the next play tries again.
    if (list.gpu == nullptr) {
        list.gpu = GpuVertexBuffer_Create(D3DVertex_Format, count, 0);
        if (list.gpu == nullptr)
            return;
        GpuVertexBuffer_Update(list.gpu, list.vertices.data(), count * static_cast<uint32_t>(sizeof(D3DVertex)));
    }
    Graphics_DrawVertexBuffer(primitive, count, 0, D3DVertex_Format, texture, list.gpu);
}

}  // namespace

GraphicsRecorder::GraphicsRecorder() = default;

GraphicsRecorder::~GraphicsRecorder()
{
    if (g_activeRecording == this)
        g_activeRecording = nullptr;
    GraphicsRecorder_ReleaseGpu(*this);
}

GraphicsRecorder* GraphicsRecorder_Active() { return g_activeRecording; }

void GraphicsRecorder_SetActive(GraphicsRecorder* recording) { g_activeRecording = recording; }

void GraphicsRecorder_Record(GraphicsRecorder& recording, int32_t kind, uint32_t count, const D3DVertex* vertices)
{
    const D3DVertex* v = vertices;
    switch (kind) {
    case Primitive_PointList: recording.points.vertices.insert(recording.points.vertices.end(), v, v + count); break;
    case Primitive_LineList: recording.lines.vertices.insert(recording.lines.vertices.end(), v, v + count); break;
    // Each adjacent pair becomes a segment: a 4-vertex strip gives 3 segments, or 6 vertices. A
    // count below 2 adds nothing, because the unsigned test never wraps.
    case Primitive_LineStrip:
        for (uint32_t i = 0; i + 1 < count; ++i) {
            recording.lines.vertices.push_back(v[i]);
            recording.lines.vertices.push_back(v[i + 1]);
        }
        break;
    case Primitive_TriangleList:
        recording.triangles.vertices.insert(recording.triangles.vertices.end(), v, v + count);
        break;
    case Primitive_TriangleStrip:
        // A count of 5 yields (0,1,2), (3,2,1) and (2,3,4), since every odd triangle is reversed.
        // A count below 3 adds nothing.
        for (uint32_t i = 0; i + 2 < count; ++i) {
            if (i % 2 == 0)
                Append(recording.triangles.vertices, v[i], v[i + 1], v[i + 2]);
            else
                Append(recording.triangles.vertices, v[i + 2], v[i + 1], v[i]);
        }
        break;
    case Primitive_TriangleFan:
        // A count of 4 gives (0,1,2) and (0,2,3).
        for (uint32_t k = 1; k + 1 < count; ++k)
            Append(recording.triangles.vertices, v[0], v[k], v[k + 1]);
        break;
    default: break;
    }
}

void GraphicsRecorder_Recolour(GraphicsRecorder& recording, uint32_t colour)
{
    // For example, colour 0xFF0000FF becomes 0xFF0000FE, and that value is what the next recolour
    // matches against.
    const uint32_t c = colour & ~1u;
    for (RecordedList* list : {&recording.triangles, &recording.lines, &recording.points}) {
        for (D3DVertex& vertex : list->vertices)
            if (vertex.colour == recording.colourKey)
                vertex.colour = c;
        ReleaseList(*list);
    }
    recording.colourKey = c;
}

void GraphicsRecorder_ReleaseGpu(GraphicsRecorder& recording)
{
    ReleaseList(recording.triangles);
    ReleaseList(recording.lines);
    ReleaseList(recording.points);
}

void GraphicsRecorder_Play(GraphicsRecorder& recording, float x, float y, float z)
{
    // The world matrix and the repeat state are both saved and restored around the draws, so
    // playing leaves the transforms and render state as it found them.
    Matrix4x4 saved, moved, translation;
    Graphics_GetMatrix(GraphicsMatrix_World, saved.m);
    Matrix_BuildTranslation(translation, x, y, z);
    Matrix_Multiply(moved, translation, saved);
    Graphics_SetMatrix(GraphicsMatrix_World, moved.m);
    const bool repeat = RenderState_GetRepeat();
    RenderState_SetRepeat(true);
    PlayList(recording.triangles, Primitive_TriangleList, recording.textureObject);
    PlayList(recording.lines, Primitive_LineList, recording.textureObject);
    PlayList(recording.points, Primitive_PointList, recording.textureObject);
    RenderState_SetRepeat(repeat);
    Graphics_SetMatrix(GraphicsMatrix_World, saved.m);
}
