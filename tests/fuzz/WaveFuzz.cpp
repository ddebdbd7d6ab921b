// libFuzzer target: the WAVE reader over arbitrary bytes, with a context
// current as in a running game. A damaged image must only give buffer 0.
#include <cstdint>

#include "runner/core/Console.h"
#include "runner/sound/AL.h"
#include "runner/sound/ALContext.h"
#include "runner/sound/AudioLayer.h"
#include "runner/sound/Panning.h"
#include "runner/sound/device/ALCDevice.h"

namespace {

DummyConsole g_quiet;
ALCdevice_struct g_device;

bool Install()
{
    MainConsole = &g_quiet;
    DebugConsole = &g_quiet;
    OutputConsole = &g_quiet;
    g_device.format = AL_FORMAT_MONO_FLOAT32;
    g_device.frequency = 48000;
    ALCdevice_SetupPanning(&g_device);
    ALCcontext_MakeCurrent(ALCcontext_Create(&g_device));
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool installed = Install();
    (void)installed;
    ALuint buffer = AudioLayer_CreateBufferFromWave(data, size);
    if (buffer != 0)
        alDeleteBuffers(1, &buffer);
    alGetError();
    return 0;
}
