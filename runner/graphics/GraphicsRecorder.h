#pragma once
// The graphics recorder: while a model is drawn for the first time with a
// texture, the primitives the 3-D builder hands over are collected into one
// triangle, one line and one point list, uploaded once into static GPU
// vertex buffers and drawn from there by every later draw. Vertices that
// follow the draw colour are recoloured in place when it changes. Main
// thread only.

#include <cstdint>
#include <vector>

struct D3DVertex;
struct GraphicsTexture;
struct GpuVertexBuffer;

struct RecordedList {
    std::vector<D3DVertex> vertices;
    GpuVertexBuffer* gpu = nullptr;  // made on first play
};

struct GraphicsRecorder {
    GraphicsRecorder();
    ~GraphicsRecorder();
    GraphicsRecorder(const GraphicsRecorder&) = delete;
    GraphicsRecorder& operator=(const GraphicsRecorder&) = delete;

    uint32_t colourKey = 0xFFFFFFFEu;  // -2: none yet
    int32_t textureKey = -1;           // the texture argument of the draw that made it
    GraphicsTexture* textureObject = nullptr;
    RecordedList triangles, lines, points;
};

// The recording that the builder's primitives go to, or null.
GraphicsRecorder* GraphicsRecorder_Active();
void GraphicsRecorder_SetActive(GraphicsRecorder* recording);

// Appends a primitive of a kind 1..6: strips and fans are turned into
// lists (strip triangles alternate their order so that all keep the
// winding of the first).
void GraphicsRecorder_Record(GraphicsRecorder& recording, int32_t kind, uint32_t count, const D3DVertex* vertices);
// Every vertex whose colour is the colour key takes `colour` (bit 0
// cleared), which becomes the key; the GPU copies are made again.
void GraphicsRecorder_Recolour(GraphicsRecorder& recording, uint32_t colour);
// Releases the GPU copies.
void GraphicsRecorder_ReleaseGpu(GraphicsRecorder& recording);
// Draws the lists moved by (x, y, z) before the world transform, with
// texture repeat on.
void GraphicsRecorder_Play(GraphicsRecorder& recording, float x, float y, float z);
