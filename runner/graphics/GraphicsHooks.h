#pragma once
// What the CPU-side graphics code needs from the drawing device and the
// renderer's transform state, which live with the device.
//
// The device installs one table at start-up. Until it does (and in programs
// without a device, such as tests and tools), each operation behaves as the
// renderer does before a device exists: there is no pending batch to flush,
// the stored matrices are all zero, storing a matrix does nothing, and the
// global texture scale is 1.

struct GraphicsHooks {
    // Submits the pending vertex batch; called before anything that changes
    // what batched vertices refer to (vertex formats, matrices).
    void (*flushBatch)();
    // The stored view (0), projection (1) or world (2) matrix.
    void (*getMatrix)(int type, float out[16]);
    // Stores the view, projection or world matrix with everything that
    // follows from it (the products, culling bounds, shader constants).
    void (*setMatrix)(int type, const float matrix[16]);
    // The texture downscale factor that PNG texture pages are decoded with.
    int (*textureGlobalScale)();
};

// Installs the device's table (copied); null restores the device-less table.
// Any member left null keeps its device-less behaviour.
void Graphics_InstallHooks(const GraphicsHooks* hooks);

// The installed table; every member is callable.
const GraphicsHooks& Graphics_Hooks();
