// libFuzzer target: the sound chunks of a data file (SOND, AGRP, AUDO) read
// by the audio engine and by the legacy sound tables, and every sound's
// data prepared (WAVE images parsed, Ogg data decoded) with a context
// current as in a running game. Damaged input must only give sounds
// without data.
#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/core/Console.h"
#include "runner/data/WadImage.h"
#include "runner/sound/AL.h"
#include "runner/sound/ALContext.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/AudioGroups.h"
#include "runner/sound/AudioRecords.h"
#include "runner/sound/Panning.h"
#include "runner/sound/SoundResources.h"
#include "runner/sound/device/ALCDevice.h"

namespace {

DummyConsole g_quiet;
// A device that lives only in memory, set to mono float at 48 kHz, so no sound hardware is needed.
ALCdevice_struct g_device;

// This runs once, through the static in the target. It makes a context current so the preparing
// steps find one, as in a running game.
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

// These hold the last chunk seen with each tag. The pointers point into `all`, so `all` must not
// grow after they are taken.
struct Chunks {
    const WadChunk* sounds = nullptr;
    const WadChunk* groups = nullptr;
    const WadChunk* data = nullptr;
    std::vector<WadChunk> all;
};

bool Collect(const WadChunk& chunk, void* context)
{
    static_cast<Chunks*>(context)->all.push_back(chunk);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool installed = Install();
    (void)installed;
    // Inputs shorter than 8 bytes or larger than 16 MiB are skipped.
    if (size < 8 || size > (1u << 24))
        return 0;
    std::vector<uint8_t> image(data, data + size);
    uint32_t length = uint32_t(size);
    // A refused container still clears the load error, so the next input does not start with it.
    if (!Wad_CheckContainer(image.data(), length)) {
        Wad_ClearLoadError();
        return 0;
    }
    Chunks chunks;
    Wad_ForEachChunk(image.data(), length, Collect, &chunks);
    // When a tag repeats, the later chunk wins.
    for (const WadChunk& chunk : chunks.all) {
        if (std::memcmp(chunk.tag, "SOND", 4) == 0)
            chunks.sounds = &chunk;
        else if (std::memcmp(chunk.tag, "AGRP", 4) == 0)
            chunks.groups = &chunk;
        else if (std::memcmp(chunk.tag, "AUDO", 4) == 0)
            chunks.data = &chunk;
    }
    if (chunks.sounds != nullptr) {
        // SOND is read twice, once by the audio engine and once by the legacy sound tables.
        Audio_Load(chunks.sounds->payload, chunks.sounds->size, image.data(), length);
        Sound_Init(chunks.sounds->payload, chunks.sounds->size, image.data(), length);
    }
    if (chunks.groups != nullptr)
        AudioGroup_Load(chunks.groups->payload, chunks.groups->size, image.data(), length);
    if (chunks.data != nullptr) {
        // The wave data is read for groups 0 and 1.
        for (int32_t group = 0; group < 2; ++group)
            Audio_WAVs(chunks.data->payload, chunks.data->size, image.data(), length, group);
        Wave_Init(chunks.data->payload, chunks.data->size, image.data(), length);
    }
    Audio_SetAvailable(true);
    AudioGroup_CountMembers();
    // A null entry is skipped. Each sound is prepared for the group it says it belongs to.
    for (int32_t i = 0; i < Audio_GetSoundCount(); ++i)
        if (CAudioSound* sound = Audio_GetSound(i))
            Audio_PrepareSound(sound, sound->group);
    // Sounds from both readers are freed, and the pending AL error and the load error are cleared,
    // so nothing carries into the next input.
    Audio_Free();
    Sound_FreeAll();
    alGetError();
    Wad_ClearLoadError();
    return 0;
}
