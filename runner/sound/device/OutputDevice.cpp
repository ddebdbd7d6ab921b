// Choosing and closing the output device.
#include "runner/sound/device/OutputDevice.h"

#include "runner/core/Console.h"
#include "runner/sound/AL.h"
#include "runner/sound/Panning.h"
#include "runner/sound/device/NullDevice.h"
#include "runner/sound/device/SDLOutputDevice.h"

namespace {

// One row per channel count, holding its float, 16-bit and 8-bit layer formats.
struct MixFormats {
    int channels;
    ALenum float32, int16, int8;
};

constexpr MixFormats kMixFormats[] = {
    {2, AL_FORMAT_STEREO_FLOAT32, AL_FORMAT_STEREO16, AL_FORMAT_STEREO8},
    {4, AL_FORMAT_QUAD32, AL_FORMAT_QUAD16, AL_FORMAT_QUAD8},
    {6, AL_FORMAT_51CHN32, AL_FORMAT_51CHN16, AL_FORMAT_51CHN8},
    {7, AL_FORMAT_61CHN32, AL_FORMAT_61CHN16, AL_FORMAT_61CHN8},
    {8, AL_FORMAT_71CHN32, AL_FORMAT_71CHN16, AL_FORMAT_71CHN8},
};
// Taken for any channel count that has no row of its own.
constexpr MixFormats kMonoFormats = {1, AL_FORMAT_MONO_FLOAT32, AL_FORMAT_MONO16, AL_FORMAT_MONO8};

// Runs the opening steps in order and stops at the first that leaves a
// pending layer error.
bool StartOutput(ALCdevice_struct* device)
{
    // Each step is followed by alGetError, so an error still pending from earlier also fails the
    // start.
    device->OpenPlayback("null");
    if (alGetError() != AL_NO_ERROR) return false;
    ALCdevice_SetupPanning(device);
    if (alGetError() != AL_NO_ERROR) return false;
    device->StartPlayback();
    if (alGetError() != AL_NO_ERROR) return false;
    device->StartMixThread();
    return alGetError() == AL_NO_ERROR;
}

}  // namespace

ALenum ALCdevice_FormatFromMix(bool isFloat, int bitsPerSample, int channels)
{
    // Any other integer width, such as 24, gives float stereo whatever the channel count.
    if (!isFloat && bitsPerSample != 16 && bitsPerSample != 8) return AL_FORMAT_STEREO_FLOAT32;
    const MixFormats* row = &kMonoFormats;
    // Counts are distinct, so at most one row matches; 3 or 5 channels keep the mono row.
    for (const MixFormats& candidate : kMixFormats) {
        if (candidate.channels == channels) row = &candidate;
    }
    if (isFloat) return row->float32;
    return bitsPerSample == 16 ? row->int16 : row->int8;
}

ALCdevice_struct* ALCdevice_OpenOutput()
{
    // The platform device is tried first. If any step fails it is closed, which stops its thread
    // and playback, before the null device replaces it.
    ALCdevice_struct* device = new ALCdevice_sdl;
    if (StartOutput(device)) return device;
    ALCdevice_Close(device);
    OutputConsole->Output("Could not initialize audio output device.  Falling back to use dummy output.\n");
    device = new ALCdevice_null;
    // These steps are not checked, so a device is always returned.
    device->OpenPlayback("null");
    ALCdevice_SetupPanning(device);
    device->StartPlayback();
    device->StartMixThread();
    return device;
}

void ALCdevice_Close(ALCdevice_struct* device)
{
    if (device == nullptr) return;
    // The quit request comes before the playback stops; delete then waits for the thread.
    device->StopMixThread();
    device->StopPlayback();
    delete device;
}
