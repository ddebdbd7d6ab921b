#pragma once
// The platform output: an SDL playback device in float samples at the
// device's own rate and channel count, filled by the mixer from SDL's audio
// callback. Pausing and resuming the SDL device start and stop playback.
//
// When SDL reports the device removed, the device goes on as the silent null
// device does (same format, same real-time pacing, same message), so that
// sound time keeps advancing and the game never notices.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "runner/sound/device/ALCDevice.h"

// SDL's channel slots follow its own speaker order, the mixer's slots the
// panning set-up's `channelMap`. Writes, for each of SDL's slots, the mixer
// slot that carries its speaker, and answers whether any slot moves.
bool ALCdevice_MapPlatformSlots(const int* channelMap, int channels, int* slotSource);

class ALCdevice_sdl : public ALCdevice_struct {
public:
    ALCdevice_sdl() = default;
    ~ALCdevice_sdl() override;

    // Failures leave `AL_INVALID_VALUE` pending.
    void OpenPlayback(const char* name) override;
    void StopPlayback() override;
    void StartPlayback() override;
    // Lets the callback mix and starts the thread that waits for a lost device.
    void StartMixThread() override;
    void StopMixThread() override;

    uint32_t DeviceId() const { return m_deviceId.load(std::memory_order_acquire); }
    // True once the device has gone on silently after losing SDL's device.
    bool IsSilent() const { return m_silent.load(std::memory_order_acquire); }

    // For the SDL glue: one callback's worth of output, and the removal note.
    void FillStream(uint8_t* stream, int bytes);
    void NoteDeviceLost();

private:
    static void WatchThread(CThread* thread);
    void GoSilent();
    void CloseSdlDevice();

    std::atomic<uint32_t> m_deviceId{0};
    // SDL's calls on one device id are not safe against its closing on the
    // thread that handles a lost device; this keeps them apart.
    std::mutex m_sdlLock;
    bool m_subsystemStarted = false;
    bool m_watchAdded = false;
    std::atomic<bool> m_mixing{false};
    std::atomic<bool> m_silent{false};
    // Where each of SDL's channel slots takes its sample from in the mixer's
    // slot order; identity when both orders agree.
    int m_slotSource[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    bool m_reorder = false;
    void* m_silentBuffer = nullptr;

    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    bool m_lost = false;  // guarded by m_wakeLock
};
