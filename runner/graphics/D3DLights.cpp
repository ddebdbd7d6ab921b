/*
 * Holds the eight lights twice: a table in the built-ins' layout that D3DLight_Get answers from,
 * and a device copy that SendLight passes to the device's state manager. Each define or enable
 * call updates both copies and then sends that one light. Before sending, it flushes the vertex
 * batch, so vertices already queued are drawn under the old lighting. The ambient colour and the
 * lighting switch are also stored here and handed on when set.
 */
#include "runner/graphics/D3DLights.h"

#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/RenderState.h"

#include <cmath>

namespace {

// The device's copy of one light as its state manager keeps it.
struct DeviceLight {
    float colour[4];
    float position[3];  // position, or the direction away from the light
    float range;
    bool point;
    // Only D3DLight_Enable sets this; defining a light leaves it as it was.
    bool enabled;
};

struct LightState {
    D3DLight table[D3DLight_Count];
    DeviceLight device[D3DLight_Count];
    uint32_t ambient = 0;
    bool lighting = false;
};

LightState g_lights;

// The unsigned cast turns a negative index into a huge one (-1 becomes 4294967295), so one
// comparison rejects both ends of the range.
bool ValidIndex(int32_t index) { return static_cast<uint32_t>(index) < static_cast<uint32_t>(D3DLight_Count); }

// Example: 0x0000FF80 gives red 128/255, green 1 and blue 0.
void ColourFloats(uint32_t colour, float out[4])
{
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<float>((colour >> (8 * c)) & 0xFF) / 255.0f;
    out[3] = 1.0f;
}

// Lights change what batched vertices would look like: the batch goes first.
void SendLight(int32_t index)
{
    IGraphicsDevice* device = Graphics_Device();
    if (device == nullptr)
        return;
    VertexBatchFlush();
    const DeviceLight& d = g_lights.device[index];
    // The device receives position and range as one four-float value, with the range in w.
    const float position[4] = {d.position[0], d.position[1], d.position[2], d.range};
    device->StateManager_SetLight(index, d.enabled, d.point, position, d.colour);
}

void DefineDeviceLight(int32_t index, bool point, const float position[3], float range, uint32_t colour)
{
    DeviceLight& d = g_lights.device[index];
    ColourFloats(colour, d.colour);
    d.point = point;
    for (int i = 0; i < 3; ++i)
        d.position[i] = position[i];
    // A directional light keeps whatever range the slot held before; only a point light sets it.
    if (point)
        d.range = range;
    SendLight(index);
}

}  // namespace

bool D3DLight_DefineDirection(int32_t index, float dx, float dy, float dz, uint32_t colour)
{
    if (!ValidIndex(index))
        return false;
    // Example: (0, 0, -2) has length 2 and normalises to (0, 0, -1). The table stores (0, 0, 1)
    // and the device stores (0, 0, -1).
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A zero direction lights nothing rather than spreading NaN.
    const float n[3] = {length > 0.0f ? dx / length : 0.0f, length > 0.0f ? dy / length : 0.0f,
                        length > 0.0f ? dz / length : 0.0f};
    D3DLight& light = g_lights.table[index];
    for (int i = 0; i < 3; ++i) {
        light.direction[i] = 0.0f - n[i];  // no negative zero for an axis the light does not lean on
        light.posRange[i] = 0.0f;
    }
    light.direction[3] = 1.0f;
    light.posRange[3] = 0.0f;
    ColourFloats(colour, light.colour);
    light.kind = 0;
    // The device gets the normalised direction itself, not the table's negated copy.
    DefineDeviceLight(index, false, n, 0.0f, colour);
    return true;
}

bool D3DLight_DefinePoint(int32_t index, float x, float y, float z, float range, uint32_t colour)
{
    if (!ValidIndex(index))
        return false;
    D3DLight& light = g_lights.table[index];
    const float position[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        light.direction[i] = 0.0f;
        light.posRange[i] = position[i];
    }
    light.direction[3] = 0.0f;
    light.posRange[3] = range;
    ColourFloats(colour, light.colour);
    light.kind = 1;
    DefineDeviceLight(index, true, position, range, colour);
    return true;
}

bool D3DLight_Enable(int32_t index, bool on)
{
    if (!ValidIndex(index))
        return false;
    // The table keeps a float flag and the device copy a bool.
    g_lights.table[index].enabled = on ? 1.0f : 0.0f;
    g_lights.device[index].enabled = on;
    SendLight(index);
    return true;
}

void D3DLight_SetAmbient(uint32_t colour)
{
    g_lights.ambient = colour;
    // The colour is stored even when there is no device, so D3DLight_GetAmbient still returns it.
    if (IGraphicsDevice* device = Graphics_Device()) {
        VertexBatchFlush();
        float ambient[4];
        ColourFloats(colour, ambient);
        device->StateManager_SetAmbient(ambient);
    }
}

uint32_t D3DLight_GetAmbient() { return g_lights.ambient; }

const D3DLight* D3DLight_Get(int32_t index) { return ValidIndex(index) ? &g_lights.table[index] : nullptr; }

uint32_t D3DLight_ColourWord(const D3DLight& light)
{
    uint32_t word = 0;
    for (int c = 0; c < 4; ++c) {
        const float scaled = light.colour[c] * 255.0f;
        // Negative and NaN channels give 0. Every defined light has alpha 1, so its word comes
        // back with a top byte of 0xFF whatever alpha the given colour had.
        const uint32_t byte = scaled > 0.0f ? static_cast<uint32_t>(scaled < 255.0f ? scaled : 255.0f) : 0u;
        word |= byte << (8 * c);
    }
    return word;
}

void D3DLight_SetLighting(bool on)
{
    g_lights.lighting = on;
    RenderState_SetLighting(on);
}

bool D3DLight_GetLighting() { return g_lights.lighting; }
