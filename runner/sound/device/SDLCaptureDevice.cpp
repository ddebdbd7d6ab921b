/*
 * Lists SDL's recording devices into a shared name list and opens one of them as an
 * ALCdevice_capture_sdl. Opening checks the name against the list from the last enumeration, so
 * enumeration must come first. Once the device is open, SDL's thread calls OnPacket with float
 * frames. Each packet is cut into chunks, converted to 16-bit and written into the ring, and the
 * engine's thread reads two-byte samples back out. Starting and stopping only flip an atomic flag;
 * while stopped, zeros are converted in place of the packet.
 */
#include "runner/sound/device/SDLCaptureDevice.h"

#include <SDL.h>

#include <cstring>

#include "runner/core/CodeLink.h"
#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/sound/device/RingBuffer.h"

namespace {

// The list of the last enumeration: names, each ended by a zero byte, and an
// empty name after the last. One byte beyond the names' room keeps the final
// empty name inside the array however full the list is.
constexpr int kListRoom = 1024;
// Zeroed before each enumeration, which also supplies the empty name that ends the list.
char g_CaptureDeviceList[kListRoom + 1];

void SDLCALL CaptureCallback(void* userdata, Uint8* stream, int bytes)
{
    // userdata is the device passed in OpenCapture, so this runs on SDL's audio thread.
    static_cast<ALCdevice_capture_sdl*>(userdata)->OnPacket(stream, bytes);
}

void AppendDeviceNames()
{
    const int count = SDL_GetNumAudioDevices(1);
    int used = 0;
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 1);
        if (name == nullptr) {
            MainConsole->Output("SDL_GetAudioDeviceName %d failed with return %s\n", i, SDL_GetError());
            continue;
        }
        const int length = static_cast<int>(std::strlen(name));
        // A name goes in only if it and its zero byte fit within kListRoom. With 1000 bytes used,
        // a 30-byte name gives 1030 and ends the listing, so every later name is dropped too.
        if (length + used >= kListRoom) {
            MainConsole->Output("out of space for device string %d\n", i);
            break;
        }
        std::memcpy(g_CaptureDeviceList + used, name, static_cast<size_t>(length) + 1);
        used += length + 1;
    }
}

// The position of `name` in the last list, or -1.
int FindListedDevice(const char* name)
{
    int index = 0;
    // Walks name by name up to the empty name after the last one; an empty list gives -1.
    for (const char* entry = g_CaptureDeviceList; *entry != '\0'; entry += std::strlen(entry) + 1, ++index) {
        if (std::strcmp(entry, name) == 0) return index;
    }
    return -1;
}

}  // namespace

const char* ALCdevice_EnumerateCaptureDevices()
{
    // Each call returns the same shared array, so a later enumeration rewrites names a caller may
    // still hold.
    std::memset(g_CaptureDeviceList, 0, sizeof g_CaptureDeviceList);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        MainConsole->Output("SDL_InitSubSystem failed with return %s\n", SDL_GetError());
        return g_CaptureDeviceList;
    }
    AppendDeviceNames();
    // The subsystem is started only for the query; an opened device starts its own.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return g_CaptureDeviceList;
}

ALCdevice_struct* ALCdevice_OpenCaptureDevice(const char* name)
{
    if (name == nullptr || FindListedDevice(name) < 0) {
        MainConsole->Output("could not find device %s\n", name != nullptr ? name : "");
        return nullptr;
    }
    ALCdevice_capture_sdl* device = new ALCdevice_capture_sdl(name);
    // The ring gets 64000 bytes, which holds at most 31999 two-byte samples.
    device->OpenCapture(kCaptureRate, 32000);
    // A failed open has already reported on the console; the unopened device is freed here.
    if (device->IsOpen()) return device;
    delete device;
    return nullptr;
}

ALCdevice_capture_sdl::ALCdevice_capture_sdl(const char* deviceName) : m_name(VM_CopyString(deviceName)) {}

ALCdevice_capture_sdl::~ALCdevice_capture_sdl()
{
    // Closing first waits out SDL's callback, which writes into the ring deleted next.
    CloseCapture();
    delete m_ring;
    MemoryManager_Free(m_name);
    if (m_subsystemStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void ALCdevice_capture_sdl::OpenCapture(int rate, int bytes)
{
    if (!m_subsystemStarted) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            MainConsole->Output("SDL_InitSubSystem failed with return %s\n", SDL_GetError());
            return;
        }
        m_subsystemStarted = true;
    }
    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = rate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    wanted.callback = CaptureCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained;
    // The device's own rate is kept and resampled here, as the packets arrive.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(m_name, 1, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) {
        MainConsole->Output("SDL_OpenAudioDevice failed with return %s\n", SDL_GetError());
        return;
    }
    // The obtained spec, not the wanted one, sets how OnPacket reads packets, and its rate may
    // differ from `rate`.
    m_rate = obtained.freq;
    m_channels = obtained.channels;
    m_bits = SDL_AUDIO_BITSIZE(obtained.format);
    // The ring is made before unpausing, because the callback may start writing at once.
    m_ring = new RingBuffer(bytes * 2);
    m_deviceId = id;
    SDL_PauseAudioDevice(id, 0);
}

void ALCdevice_capture_sdl::CloseCapture()
{
    if (m_deviceId != 0) SDL_CloseAudioDevice(m_deviceId);  // waits for a callback in progress
    m_deviceId = 0;
}

void ALCdevice_capture_sdl::StartCapture()
{
    m_capturing.store(true, std::memory_order_release);
}

void ALCdevice_capture_sdl::StopCapture()
{
    m_capturing.store(false, std::memory_order_release);
}

void ALCdevice_capture_sdl::ReadCaptureSamples(void* buffer, int count)
{
    // count is in 16-bit samples, hence the doubling to bytes.
    if (m_ring != nullptr && buffer != nullptr && count > 0) m_ring->Read(buffer, count * 2);
}

int ALCdevice_capture_sdl::GetCaptureSamples()
{
    return m_ring != nullptr ? m_ring->Available() / 2 : 0;
}

void ALCdevice_capture_sdl::OnPacket(const uint8_t* packet, int bytes)
{
    // Float mono gives 4 bytes per frame, so a 4096-byte packet holds 1024 frames; any trailing
    // partial frame is ignored.
    const int frameBytes = m_bits / 8 * m_channels;
    if (frameBytes <= 0 || m_ring == nullptr) return;
    const int frames = bytes / frameBytes;
    const int chunk = ALCdevice_CaptureChunkFrames(m_channels, m_bits, m_rate);
    // The flag is read once, so a whole packet is either recorded sound or silence.
    const bool capturing = m_capturing.load(std::memory_order_acquire);
    for (int first = 0; first < frames; first += chunk) {
        // The last chunk takes what is left: 1024 frames in chunks of 300 go as 300, 300, 300 and
        // 124.
        const int count = frames - first < chunk ? frames - first : chunk;
        const size_t chunkBytes = static_cast<size_t>(count) * frameBytes;
        if (capturing)
            std::memcpy(m_scratch, packet + static_cast<size_t>(first) * frameBytes, chunkBytes);
        else
            std::memset(m_scratch, 0, chunkBytes);
        const int n = ALCdevice_ConvertCapture(m_scratch, count, m_channels, m_bits, m_rate, m_converted);
        m_ring->Write(m_converted, n * 2, 2);
    }
}
