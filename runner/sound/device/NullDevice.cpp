/*
 * The null device's thread runs ALCdevice_RunSilentMixing on the device's own mixBuffer. That loop
 * keeps a base time in microseconds, computes how many frames the clock has passed since then, and
 * mixes and advances whole blocks. It moves the base on by one block's length for each block and
 * sleeps on the quit request in between.
 */
#include "runner/sound/device/NullDevice.h"

#include "runner/core/MemoryManager.h"
#include "runner/core/Thread.h"
#include "runner/core/Timing.h"
#include "runner/sound/ALFormat.h"
#include "runner/sound/ALu.h"

namespace {

void NullMixThread(CThread* thread)
{
    ALCdevice_null* device = static_cast<ALCdevice_null*>(thread->argument);
    ALCdevice_RunSilentMixing(device, thread, device->mixBuffer);
}

}  // namespace

ALCdevice_null::~ALCdevice_null()
{
    // The thread must be gone before the buffer it mixes into.
    thread->RequestQuit();
    thread->Join();
    MemoryManager_Free(mixBuffer);
}

void ALCdevice_null::StartMixThread()
{
    thread->Start(NullMixThread, this, "ALCdevice_null thread", ThreadPriority_Normal);
}

void ALCdevice_RunSilentMixing(ALCdevice_struct* device, CThread* thread, void*& mixBuffer)
{
    const int frameBytes = ALformat_BytesPerSample(device->format) * ALformat_Channels(device->format);
    if (mixBuffer == nullptr)
        mixBuffer = MemoryManager_Alloc(static_cast<uint32_t>(frameBytes * device->updateSize), __FILE__, __LINE__, true);
    const int64_t frequency = device->frequency > 0 ? device->frequency : 48000;
    const int64_t blockFrames = device->updateSize > 0 ? device->updateSize : 1600;
    // 1600 frames at 48000 give 33333 microseconds, truncated.
    const uint64_t blockMicroseconds = static_cast<uint64_t>(blockFrames) * 1000000u / static_cast<uint64_t>(frequency);
    int64_t base = Timing_GetTime();
    while (!thread->QuitRequested()) {
        int64_t frames = (Timing_GetTime() - base) * frequency / 1000000;
        if (frames < blockFrames) {
            // Sleep until the next block is due; a quit request wakes it.
            const int64_t due = base + (blockFrames * 1000000 + frequency - 1) / frequency;
            const int64_t wait = due - Timing_GetTime();
            thread->WaitForQuit(wait > 0 ? wait : 1);  // a negative wait would never end
            continue;
        }
        // After a late wake, every overdue block is mixed at once, so playback catches up with the
        // clock.
        while (frames >= blockFrames) {
            ALu_Mix(device, mixBuffer, static_cast<int>(blockFrames));
            ALu_Advance(device, static_cast<int>(blockFrames));
            frames -= blockFrames;
            base += static_cast<int64_t>(blockMicroseconds);
        }
    }
}
