#pragma once
// A recording device: an SDL capture device in float samples whose callback
// converts each packet to mono 16-bit at 16000 per second and writes it into
// a ring buffer that the engine's thread reads. While capture is stopped,
// silence of the same length flows instead.

#include <atomic>
#include <cstdint>

#include "runner/sound/device/ALCDevice.h"
#include "runner/sound/device/CaptureConversion.h"

class RingBuffer;

class ALCdevice_capture_sdl : public ALCdevice_struct {
public:
    explicit ALCdevice_capture_sdl(const char* deviceName);
    ~ALCdevice_capture_sdl() override;

    // Opens the device, makes a ring of `bytes` × 2 bytes and starts recording;
    // failures are reported on the main console and leave it closed.
    void OpenCapture(int rate, int bytes) override;
    void CloseCapture() override;
    void StartCapture() override;
    void StopCapture() override;
    void ReadCaptureSamples(void* buffer, int count) override;
    int GetCaptureSamples() override;

    bool IsOpen() const { return m_deviceId != 0; }
    // For the SDL glue: one packet of recorded sound.
    void OnPacket(const uint8_t* packet, int bytes);

private:
    char* m_name;
    uint32_t m_deviceId = 0;
    bool m_subsystemStarted = false;
    RingBuffer* m_ring = nullptr;
    int m_rate = kCaptureRate;
    int m_channels = 1;
    int m_bits = 32;
    std::atomic<bool> m_capturing{false};
    float m_scratch[kCaptureAreaSamples] = {};
    int16_t m_converted[kCaptureAreaSamples] = {};
};
