/*
 * Opens and closes the single context the sound layer uses, and holds the tick time the engine
 * writes and `alSourcePlay` reads. Only the main thread touches the context pointer; the tick time
 * is atomic.
 */
#include "runner/sound/AudioLayer.h"

#include <atomic>

#include "runner/sound/ALContext.h"
#include "runner/sound/device/ALCDevice.h"

namespace {

ALCcontext* g_OpenContext = nullptr;  // main thread only

// Read by whichever thread calls `alSourcePlay`.
std::atomic<int64_t> g_TickTime{0};

}  // namespace

bool AudioLayer_Open(const int* argumentCount, const char* const* arguments)
{
    if (g_OpenContext != nullptr) return false;
    if ((argumentCount == nullptr) != (arguments == nullptr)) return false;
    ALCdevice_struct* device = ALCdevice_OpenOutput();
    ALCcontext* context = ALCcontext_Create(device);
    if (context == nullptr) {
        ALCdevice_Close(device);
        return false;
    }
    ALCcontext_MakeCurrent(context);
    g_OpenContext = context;
    return true;
}

bool AudioLayer_Close()
{
    if (g_OpenContext == nullptr) return false;
    ALCdevice_struct* device = ALCcontext_GetDevice(g_OpenContext);
    // The layer stays open while the device's `attachedCount` is nonzero.
    if (device != nullptr && device->attachedCount != 0) return false;
    // The context stops being current before its device closes and before it is destroyed.
    ALCcontext_MakeCurrent(nullptr);
    ALCdevice_Close(device);  // waits for the mixing thread
    ALCcontext_Destroy(g_OpenContext);
    g_OpenContext = nullptr;
    return true;
}

void AudioLayer_SetTickTime(int64_t time)
{
    // Relaxed order is enough because only the value itself is shared; nothing else is published
    // along with it.
    g_TickTime.store(time, std::memory_order_relaxed);
}

int64_t AudioLayer_GetTickTime()
{
    return g_TickTime.load(std::memory_order_relaxed);
}
