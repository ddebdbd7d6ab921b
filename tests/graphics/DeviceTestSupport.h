/*
 * Stands in for the graphics device so renderer code can be checked without GL. RecordingDevice
 * turns each render-state, sampler-state, draw and clear call into a text line in events, copies
 * each drawn batch's vertex bytes into draws, and counts state and matrix calls.
 * RecordingDeviceScope installs such a device, resets transforms and the render-state cache, sends
 * that state once and releases the vertex batch. It then wipes the record, so a test sees only the
 * calls it causes itself. Its destructor releases the batch again before removing the device.
 */
#pragma once
// A device that records what the renderer sends it, for tests of the
// CPU-side renderer (render-state cache, batcher, transforms) without GL.

#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/Transform.h"

#include <cstdint>
#include <string>
#include <vector>

struct RecordingDevice : IGraphicsDevice {
    // One DrawBatch call as received; bytes is a copy of the caller's vertices, so it stays
    // readable after the batcher reuses that memory.
    struct Draw {
        int primitive;
        uint32_t count;
        int32_t format;
        uint32_t stride;
        GraphicsTexture* texture;
        std::vector<uint8_t> bytes;  // the vertices as drawn
    };

    void StateManager_SetRenderState(int id, uint32_t value) override
    {
        events.push_back("rs " + std::to_string(id) + "=" + std::to_string(value));
        ++renderStateCalls;
    }
    void StateManager_SetSamplerState(int stage, int id, uint32_t value) override
    {
        events.push_back("ss " + std::to_string(stage) + "." + std::to_string(id) + "=" + std::to_string(value));
        ++samplerStateCalls;
    }
    void StateManager_SetDefaults() override {}
    void StateManager_MatricesChanged() override { ++matrixChanges; }
    void DrawBatch(int primitive, const void* vertices, uint32_t count, int32_t format, uint32_t stride,
                   GraphicsTexture* texture) override
    {
        // The copy is count * stride bytes: three vertices of stride 16 keep 48 bytes.
        const uint8_t* first = static_cast<const uint8_t*>(vertices);
        draws.push_back(Draw{primitive, count, format, stride, texture,
                             std::vector<uint8_t>(first, first + size_t(count) * stride)});
        events.push_back("draw " + std::to_string(count));
    }
    void SetViewport(int, int, int, int) override {}
    void Clear(uint32_t, float, int, int mask) override { events.push_back("clear " + std::to_string(mask)); }
    int FrameMaxWidth() const override { return frameMax[0]; }
    int FrameMaxHeight() const override { return frameMax[1]; }
    bool InterpolationDefault() const override { return false; }

    // Empties the record and the counters but leaves frameMax as set.
    void Forget()
    {
        events.clear();
        draws.clear();
        renderStateCalls = samplerStateCalls = matrixChanges = 0;
    }

    std::vector<std::string> events;
    std::vector<Draw> draws;
    int renderStateCalls = 0;
    int samplerStateCalls = 0;
    int matrixChanges = 0;
    // Width and height returned by FrameMaxWidth and FrameMaxHeight; tests set them directly.
    int frameMax[2] = {0, 0};
};

// Installs a recording device over a freshly initialised cache and batch,
// with everything already sent, and takes it away again.
struct RecordingDeviceScope {
    RecordingDeviceScope()
    {
        Graphics_SetDevice(&device);
        Graphics_ResetTransforms();
        RenderState_Init();
        RenderState_Apply();
        VertexBatch_Release();
        // Forget runs last, so the state that RenderState_Apply sends during setup is not counted
        // against the test.
        device.Forget();
    }
    ~RecordingDeviceScope()
    {
        // The batch is released while the recording device is still installed, and only then is
        // the device pointer cleared.
        VertexBatch_Release();
        Graphics_SetDevice(nullptr);
    }
    RecordingDevice device;
};
