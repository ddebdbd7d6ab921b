/*
 * Opens SDL's default playback device, and SDL's audio thread calls the mixer through FillStream,
 * which permutes the mixer's channel slots into SDL's speaker order when the two differ. An event
 * watch catches removal of that device and wakes the watch thread that StartMixThread starts. That
 * thread then closes the SDL device, switches to the silent format and runs the null device's
 * mixing loop. m_deviceId is the shared switch, where zero means closed, and m_sdlLock keeps
 * pausing and closing apart. The destructor stops and joins the watch thread before it removes the
 * watch and closes the device.
 */
#include "runner/sound/device/SDLOutputDevice.h"

#include <SDL.h>

#include <cstring>

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Thread.h"
#include "runner/sound/ALContext.h"
#include "runner/sound/ALu.h"
#include "runner/sound/Panning.h"
#include "runner/sound/device/NullDevice.h"
#include "runner/sound/device/OutputDevice.h"

namespace {

// Events are started with audio because the removal notice arrives as an SDL event through the
// watch.
constexpr Uint32 kSubsystems = SDL_INIT_AUDIO | SDL_INIT_EVENTS;

// SDL's channel order for each channel count the mixer can fill.
struct SdlChannelOrder {
    int channels;
    int ids[8];
};

constexpr SdlChannelOrder kSdlOrders[] = {
    {1, {ALChannel_FrontCenter}},
    {2, {ALChannel_FrontLeft, ALChannel_FrontRight}},
    {4, {ALChannel_FrontLeft, ALChannel_FrontRight, ALChannel_BackLeft, ALChannel_BackRight}},
    {6, {ALChannel_FrontLeft, ALChannel_FrontRight, ALChannel_FrontCenter, ALChannel_LFE, ALChannel_BackLeft,
         ALChannel_BackRight}},
    {7, {ALChannel_FrontLeft, ALChannel_FrontRight, ALChannel_FrontCenter, ALChannel_LFE, ALChannel_BackCenter,
         ALChannel_SideLeft, ALChannel_SideRight}},
    {8, {ALChannel_FrontLeft, ALChannel_FrontRight, ALChannel_FrontCenter, ALChannel_LFE, ALChannel_BackLeft,
         ALChannel_BackRight, ALChannel_SideLeft, ALChannel_SideRight}},
};

const SdlChannelOrder* FindOrder(int channels)
{
    for (const SdlChannelOrder& order : kSdlOrders) {
        // A channel count missing from the table gives null, and callers treat that count as
        // having no layout.
        if (order.channels == channels) return &order;
    }
    return nullptr;
}

// About one 10 ms period, as a power of two as SDL prefers.
Uint16 PeriodFrames(int frequency)
{
    Uint16 frames = 64;
    while (frames < 8192 && frames * 100 < frequency) frames = static_cast<Uint16>(frames * 2);
    return frames;
}

void SDLCALL AudioCallback(void* userdata, Uint8* stream, int bytes)
{
    static_cast<ALCdevice_sdl*>(userdata)->FillStream(stream, bytes);
}

int SDLCALL EventWatch(void* userdata, SDL_Event* event)
{
    ALCdevice_sdl* device = static_cast<ALCdevice_sdl*>(userdata);
    // Only output-device removals of this device's id count, and a closed device (id 0) ignores
    // all of them.
    if (event->type == SDL_AUDIODEVICEREMOVED && event->adevice.iscapture == 0 &&
        event->adevice.which == device->DeviceId() && device->DeviceId() != 0)
        device->NoteDeviceLost();
    // Returning 1 leaves the event in SDL's queue for the rest of the program.
    return 1;
}

SDL_AudioDeviceID OpenSdlDevice(int frequency, int channels, bool allowChannelChange, void* userdata,
                                SDL_AudioSpec* obtained)
{
    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = frequency;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = PeriodFrames(frequency);
    wanted.callback = AudioCallback;
    wanted.userdata = userdata;
    const int allowed = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | (allowChannelChange ? SDL_AUDIO_ALLOW_CHANNELS_CHANGE : 0);
    // A null name and 0 open the default playback device.
    return SDL_OpenAudioDevice(nullptr, 0, &wanted, obtained, allowed);
}

}  // namespace

bool ALCdevice_MapPlatformSlots(const int* channelMap, int channels, int* slotSource)
{
    const SdlChannelOrder* order = FindOrder(channels);
    bool moves = false;
    // With no table order, nothing is written and no slot moves.
    for (int slot = 0; order != nullptr && slot < order->channels; ++slot) {
        slotSource[slot] = slot;
        for (int i = 0; i < order->channels; ++i) {
            // A speaker absent from the mixer's map leaves the slot on itself. Stereo with
            // channelMap {FrontRight, FrontLeft} gives slotSource {1, 0}, and moves is true.
            if (channelMap[i] == order->ids[slot]) slotSource[slot] = i;
        }
        if (slotSource[slot] != slot) moves = true;
    }
    return moves;
}

ALCdevice_sdl::~ALCdevice_sdl()
{
    StopMixThread();
    // The watch thread may be in GoSilent or the silent loop, so it is joined before the device
    // and its buffer go.
    thread->Join();
    if (m_watchAdded) SDL_DelEventWatch(EventWatch, this);
    CloseSdlDevice();
    MemoryManager_Free(m_silentBuffer);
    if (m_subsystemStarted) SDL_QuitSubSystem(kSubsystems);
}

void ALCdevice_sdl::OpenPlayback(const char*)
{
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        ALCcontext_SetError(nullptr, AL_INVALID_VALUE);
        return;
    }
    m_subsystemStarted = true;
    int rate = 48000;
    int channels = 2;
    SDL_AudioSpec preferred;
    if (SDL_GetDefaultAudioInfo(nullptr, &preferred, 0) == 0) {
        if (preferred.freq > 0) rate = preferred.freq;
        // SDL's preferred channel count is taken only if the mixer has a layout for it; otherwise
        // stereo is used.
        if (FindOrder(preferred.channels) != nullptr) channels = preferred.channels;
    }
    SDL_AudioSpec obtained;
    m_deviceId = OpenSdlDevice(rate, channels, true, this, &obtained);
    if (DeviceId() != 0 && FindOrder(obtained.channels) == nullptr) {
        // A channel count the mixer has no layout for: let SDL convert.
        CloseSdlDevice();
        // Stereo with channel changes forbidden makes SDL convert to the real speakers.
        m_deviceId = OpenSdlDevice(rate, 2, false, this, &obtained);
    }
    if (DeviceId() == 0 || obtained.freq <= 0) {
        CloseSdlDevice();
        ALCcontext_SetError(nullptr, AL_INVALID_VALUE);
        return;
    }
    frequency = obtained.freq;
    // Format and counts come from what SDL granted, so the panning set-up matches the callback's
    // stream.
    format = ALCdevice_FormatFromMix(true, 32, obtained.channels);
    channelCount = obtained.channels;
    SDL_AddEventWatch(EventWatch, this);
    m_watchAdded = true;
}

void ALCdevice_sdl::StartPlayback()
{
    std::lock_guard<std::mutex> guard(m_sdlLock);
    // Under the lock, pausing cannot meet a close running on the watch thread.
    if (const SDL_AudioDeviceID id = DeviceId()) SDL_PauseAudioDevice(id, 0);
}

void ALCdevice_sdl::StopPlayback()
{
    std::lock_guard<std::mutex> guard(m_sdlLock);
    if (const SDL_AudioDeviceID id = DeviceId()) SDL_PauseAudioDevice(id, 1);
}

void ALCdevice_sdl::StartMixThread()
{
    if (DeviceId() == 0) return;
    // The panning set-up has fixed which channel each mixer slot carries.
    m_reorder = ALCdevice_MapPlatformSlots(channelMap, channelCount, m_slotSource);
    // Set before the thread starts, so the callback mixes from its next period.
    m_mixing.store(true, std::memory_order_release);
    // SDL's own audio thread mixes; this one waits for a lost device and
    // then keeps time as the null device's thread does.
    thread->Start(WatchThread, this, "ALCdevice_sdl watch", ThreadPriority_Normal);
}

void ALCdevice_sdl::StopMixThread()
{
    m_mixing.store(false, std::memory_order_release);
    thread->RequestQuit();
    // Taking the lock orders the quit flag before a waiter's next check.
    { std::lock_guard<std::mutex> guard(m_wakeLock); }
    m_wake.notify_all();
}

void ALCdevice_sdl::FillStream(uint8_t* stream, int bytes)
{
    // Zeroing first means a callback that does not mix still plays silence.
    std::memset(stream, 0, static_cast<size_t>(bytes));
    const int channels = channelCount;
    const int frames = bytes / static_cast<int>(sizeof(float) * channels);
    if (!m_mixing.load(std::memory_order_acquire) || frames <= 0) return;
    // Advance runs after Mix, so mixed time moves by exactly the frames played.
    ALu_Mix(this, stream, frames);
    ALu_Advance(this, frames);
    if (!m_reorder) return;
    float* samples = reinterpret_cast<float*>(stream);
    for (int frame = 0; frame < frames; ++frame) {
        float slots[8];
        float* out = samples + frame * channels;
        // A table order has at most 8 channels, which is what slots holds.
        std::memcpy(slots, out, sizeof(float) * channels);
        // With slotSource {1, 0}, SDL's left slot takes the mixer's slot 1.
        for (int slot = 0; slot < channels; ++slot) out[slot] = slots[m_slotSource[slot]];
    }
}

void ALCdevice_sdl::NoteDeviceLost()
{
    {
        std::lock_guard<std::mutex> guard(m_wakeLock);
        // Setting the flag under the lock keeps the waiter from missing it between its check and
        // its wait.
        m_lost = true;
    }
    m_wake.notify_all();
}

void ALCdevice_sdl::WatchThread(CThread* thread)
{
    ALCdevice_sdl* device = static_cast<ALCdevice_sdl*>(thread->argument);
    {
        std::unique_lock<std::mutex> guard(device->m_wakeLock);
        device->m_wake.wait(guard, [&] { return device->m_lost || thread->QuitRequested(); });
        // If a quit and a loss both arrived, the quit wins and nothing goes silent.
        if (thread->QuitRequested()) return;
    }
    device->GoSilent();
    ALCdevice_RunSilentMixing(device, thread, device->m_silentBuffer);
}

void ALCdevice_sdl::GoSilent()
{
    // Cleared before closing, so a callback that starts now only writes zeros.
    m_mixing.store(false, std::memory_order_release);
    CloseSdlDevice();  // waits for a callback in progress
    OutputConsole->Output("Could not initialize audio output device.  Falling back to use dummy output.\n");
    // From here on this thread is the only one that mixes for the device.
    format = AL_FORMAT_STEREO16;
    frequency = 48000;
    // Panning is redone because the format and rate just changed.
    ALCdevice_SetupPanning(this);
    // Published last, so IsSilent is true only once the silent set-up is complete.
    m_silent.store(true, std::memory_order_release);
}

void ALCdevice_sdl::CloseSdlDevice()
{
    std::lock_guard<std::mutex> guard(m_sdlLock);
    // The exchange closes each id at most once, whether from the destructor, GoSilent or a failed
    // open.
    const SDL_AudioDeviceID id = m_deviceId.exchange(0);
    if (id != 0) SDL_CloseAudioDevice(id);
}
