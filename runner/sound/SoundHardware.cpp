/*
 * Plays the legacy sounds. Each loaded sound owns a slot in g_Hardware.slots with one layer buffer
 * shared by four sources, and plays take those sources in turn, so up to four copies can overlap.
 * Names ending in .mp3, .mid or .midi go to the MP3 player instead of a slot. Volume changes fade
 * by whole frames, and SoundTick advances every fade one step before running the audio engine's
 * tick. Sound_Prepare opens the layer and starts the engine before any sound is preloaded;
 * Sound_Quit frees the slots and closes both players.
 */
#include "runner/sound/SoundHardware.h"

#include <cstring>
#include <string>

#include "runner/core/Console.h"
#include "runner/data/GameHeader.h"
#include "runner/room/Room.h"
#include "runner/core/GameSpeed.h"
#include "runner/sound/AL.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/AudioLayer.h"
#include "runner/sound/MciAbsent.h"
#include "runner/sound/Sound.h"
#include "runner/sound/SoundResources.h"



// nextSource is the source the next play takes, cycling 0 to 3. volume is the sample's own level,
// which the tick keeps within 0..1, before masterVolume is applied. fadeStep and fadeCount
// describe a running fade.
struct LegacySample {
    ALuint buffer = 0;
    ALuint sources[4] = {0, 0, 0, 0};
    int32_t nextSource = 0;
    float volume = 1.0f;
    float fadeStep = 0.0f;
    int32_t fadeCount = 0;
};

namespace {

// inUse false marks a slot that Sound_AllocSlot may hand out again. A slot of kind 1 redirects
// volume changes to the music.
struct HardwareSlot {
    bool inUse = false;
    int32_t kind = 0;
    LegacySample* sample = nullptr;
};

// The legacy player's state: made by the preparation, ended by the quit.
struct SoundHardwareState {
    // made is set by every preparation, even without audio. initialised is set only when the layer
    // was opened, and Sound_Quit closes the layer only when it is set.
    bool made = false;
    bool initialised = false;
    float masterVolume = 1.0f;
    // The name given to the MP3 player. When it is not empty, music was started and is stopped
    // before new music begins.
    std::string musicCopy;
    float musicVolume = 1.0f;
    float musicFadeStep = 0.0f;
    int32_t musicFadeCount = 0;
    std::string musicName;  // the resource file name that started the music
    // Given as the debug name of each buffer loaded afterwards.
    std::string loadName;
    std::vector<HardwareSlot> slots;
};

SoundHardwareState g_Hardware;

bool NoAudio() { return Audio_NoAudio(); }

void CheckError()
{
    // alGetError also clears the pending error, so each check reports only what happened since the
    // previous one.
    if (ALenum error = alGetError())
        MainConsole->Output("AL Error : %08x(%d)\n", unsigned(error), error);
}

LegacySample* LoadSample(const uint8_t* bytes, uint32_t size)
{
    if (NoAudio())
        return nullptr;
    // A buffer id of 0 means the wave could not be made into a buffer.
    ALuint buffer = AudioLayer_CreateBufferFromWave(bytes, size);
    if (buffer == 0) {
        MainConsole->Output("error on loading sfx\n");
        return nullptr;
    }
    if (ALenum error = alGetError()) {
        MainConsole->Output("AL error on load %08x(%d)\n", unsigned(error), error);
        alDeleteBuffers(1, &buffer);
        return nullptr;
    }
    auto* sample = new LegacySample();
    sample->buffer = buffer;
    // All four sources are bound to the same buffer, so the sample's data is held only once.
    alGenSources(4, sample->sources);
    CheckError();
    for (ALuint source : sample->sources) {
        alSourcei(source, AL_BUFFER, ALint(buffer));
        CheckError();
        alBufferDebugName(buffer, g_Hardware.loadName.c_str());
        CheckError();
    }
    return sample;
}

void FreeSample(LegacySample* sample)
{
    if (sample == nullptr)
        return;
    alDeleteSources(4, sample->sources);
    alDeleteBuffers(1, &sample->buffer);
    // Errors from the deletions are discarded, so the next CheckError does not report them.
    alGetError();
    delete sample;
}

bool ValidSlot(int32_t id) { return id >= 0 && id < int32_t(g_Hardware.slots.size()); }

void PlaySample(LegacySample* sample, bool loop)
{
    if (NoAudio() || sample == nullptr)
        return;
    ALuint source = sample->sources[sample->nextSource];
    // With nextSource at 3, this play uses source 3 and the next one uses source 0, so a fifth
    // overlapping play restarts the oldest copy.
    sample->nextSource = (sample->nextSource + 1) % 4;
    // The gain is fixed at the time of the play. Later changes to masterVolume reach a playing
    // source only through a fade step.
    alSourcef(source, AL_GAIN, sample->volume * g_Hardware.masterVolume);
    CheckError();
    alSourcei(source, AL_LOOPING, loop ? 1 : 0);
    CheckError();
    alSourcePlay(source);
    CheckError();
}

bool SamplePlaying(LegacySample* sample)
{
    if (NoAudio() || sample == nullptr)
        return false;
    for (ALuint source : sample->sources) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        CheckError();
        if (state == AL_PLAYING)
            return true;
    }
    return false;
}

void StopSample(LegacySample* sample)
{
    if (NoAudio() || sample == nullptr)
        return;
    for (ALuint source : sample->sources) {
        alSourceStop(source);
        CheckError();
    }
}

void StopMusic()
{
    if (NoAudio())
        return;
    g_Hardware.musicCopy.clear();
    MP3_Stop();
}

void PlayMusic(const char* fileName, bool loop, bool midi)
{
    if (NoAudio())
        return;
    if (!g_Hardware.musicCopy.empty())
        StopMusic();
    g_Hardware.musicCopy = fileName;
    // The last three characters are replaced, so song.mid is played as song.mp3.
    if (midi && g_Hardware.musicCopy.size() >= 3)
        g_Hardware.musicCopy.replace(g_Hardware.musicCopy.size() - 3, 3, "mp3");
    MP3_Play(g_Hardware.musicCopy.c_str(), loop);
}

// Frames per second of the fades: the game speed, or the room's speed, or
// 30. A rate of 0 (a room speed of 0) also counts as 30.
int32_t FadeFrameRate()
{
    int32_t rate = 30;
    if (Game_NewObjectModel()) {
        rate = int32_t(GameSpeed.GetFPS());
    } else if (CRoom* room = Room_GetCurrent()) {
        rate = room->speed;
    }
    return rate > 0 ? rate : 30;
}

// Starts a fade of `*volume` to `target` by whole frames.
void StartFade(float* volume, float target, int32_t milliseconds, float* step, int32_t* count)
{
    // At 60 frames per second a frame lasts 16 ms, so a 500 ms fade from 1 to 0 takes 31 steps of
    // -1/31. Above 1000 frames per second the frame length would be 0 and is raised to 1.
    int32_t frameLength = 1000 / FadeFrameRate();
    if (frameLength <= 0)
        frameLength = 1;
    int32_t steps = milliseconds / frameLength;
    // A fade of 0 ms still takes one step, finishing on the next tick.
    if (steps < 1)
        steps = 1;
    *count = steps;
    *step = (target - *volume) / float(steps);
}

// The comparison is case-sensitive, so a name ending in .MP3 is treated as a slot sound.
bool EndsWith(const std::string& text, const char* ending)
{
    size_t n = std::strlen(ending);
    return text.size() >= n && text.compare(text.size() - n, n, ending) == 0;
}

}  // namespace

bool Sound_Prepare()
{
    g_Hardware.made = true;
    g_Hardware.masterVolume = 1.0f;
    if (!NoAudio()) {
        MP3_Init();
        g_Hardware.initialised = true;
        g_Hardware.musicCopy.clear();
        // The layer is opened with no arguments.
        const int count = 0;
        const char* const empty[1] = {""};
        AudioLayer_Open(&count, empty);
        CheckError();
    }
    // Slots loaded before this preparation are freed and the table is emptied.
    for (HardwareSlot& slot : g_Hardware.slots)
        FreeSample(slot.sample);
    g_Hardware.slots.clear();
    g_Hardware.slots.shrink_to_fit();
    // The engine counts as available exactly when the game selects it.
    Audio_SetAvailable(Audio_UseNewAudio());
    Audio_Init();
    return true;
}

void SoundTick()
{
    if (NoAudio())
        return;
    if (g_Hardware.made) {
        Audio_CheckError("SoundHardware::Tick");
        for (HardwareSlot& slot : g_Hardware.slots) {
            LegacySample* sample = slot.sample;
            // Free slots, slots without a sample and slots with no fade running are skipped.
            if (!slot.inUse || sample == nullptr || sample->fadeCount <= 0)
                continue;
            sample->volume += sample->fadeStep;
            sample->volume = sample->volume < 0.0f ? 0.0f : sample->volume > 1.0f ? 1.0f : sample->volume;
            --sample->fadeCount;
            for (ALuint source : sample->sources) {
                ALint state = 0;
                alGetSourcei(source, AL_SOURCE_STATE, &state);
                CheckError();
                // Only playing sources are updated; a stopped source takes the new volume at its
                // next play.
                if (state == AL_PLAYING) {
                    alSourcef(source, AL_GAIN, g_Hardware.masterVolume * sample->volume);
                    CheckError();
                }
            }
        }
        if (g_Hardware.musicFadeCount >= 1) {
            --g_Hardware.musicFadeCount;
            // Each tick moves the music volume by one step and hands it to the MP3 player.
            g_Hardware.musicVolume += g_Hardware.musicFadeStep;
            MP3_SetVolume(g_Hardware.musicVolume);
        }
    }
    // The engine's tick runs even when the legacy player was never made.
    Audio_Tick();
}

bool Sound_Quit()
{
    // Under no-audio, or when the layer was never opened, only the engine's records are freed, and
    // the slots and the layer are left as they are.
    if (NoAudio() || !g_Hardware.initialised) {
        // The engine's records exist for every game that selects it.
        Audio_Free();
        return true;
    }
    Audio_Free();
    for (HardwareSlot& slot : g_Hardware.slots)
        FreeSample(slot.sample);
    g_Hardware.slots.clear();
    AudioLayer_Close();
    MP3_Quit();
    g_Hardware.initialised = false;
    g_Hardware.made = false;
    g_Hardware.musicName.clear();
    return true;
}

void SoundHardware_Stop()
{
    Sound_Quit();
}

int32_t Sound_AllocSlot(int32_t kind)
{
    size_t index = 0;
    // The first free slot is reused, otherwise a new one is appended. Ids stay valid until
    // preparation or quit empties the table.
    while (index < g_Hardware.slots.size() && g_Hardware.slots[index].inUse)
        ++index;
    if (index == g_Hardware.slots.size())
        g_Hardware.slots.emplace_back();
    HardwareSlot& slot = g_Hardware.slots[index];
    slot.inUse = true;
    slot.sample = nullptr;
    // Kind 3 is stored as 1, so Sound_SetVolume treats such a slot as music.
    slot.kind = kind == 3 ? 1 : kind;
    return int32_t(index);
}

int32_t Sound_LoadStream(const std::vector<uint8_t>& bytes, int32_t kind)
{
    int32_t id = Sound_AllocSlot(kind);
    // The sample stays null when loading fails or there is no audio; the slot id is returned all
    // the same.
    g_Hardware.slots[size_t(id)].sample = LoadSample(bytes.data(), uint32_t(bytes.size()));
    return id;
}

int32_t Sound_LoadMemory(const uint8_t* block, uint32_t blockCapacity, int32_t kind)
{
    int32_t id = Sound_AllocSlot(kind);
    HardwareSlot& slot = g_Hardware.slots[size_t(id)];
    // The block starts with a 4-byte size in host byte order, followed by the data. With a
    // capacity of 100, a size of 96 loads and 97 does not. The capacity is checked first so that
    // the subtraction cannot wrap. Only kinds 0 and 2 load a sample.
    if (block != nullptr && blockCapacity >= 4 && (slot.kind == 0 || slot.kind == 2)) {
        uint32_t size = 0;
        std::memcpy(&size, block, 4);
        if (size <= blockCapacity - 4)
            slot.sample = LoadSample(block + 4, size);
    }
    return id;
}

void Sound_ReleaseSlot(int32_t id)
{
    if (!ValidSlot(id))
        return;
    HardwareSlot& slot = g_Hardware.slots[size_t(id)];
    FreeSample(slot.sample);
    // Resetting the slot to its defaults marks it free for reuse.
    slot = HardwareSlot{};
}

int32_t Sound_SlotCount() { return int32_t(g_Hardware.slots.size()); }

uint32_t Sound_SlotSource(int32_t id, int32_t index)
{
    // Each sample has four sources, indexed 0 to 3. Anything else, or a slot without a sample,
    // gives 0.
    if (!ValidSlot(id) || index < 0 || index > 3 || g_Hardware.slots[size_t(id)].sample == nullptr)
        return 0;
    return g_Hardware.slots[size_t(id)].sample->sources[index];
}

void Sound_Play(const char* fileName, int32_t id, bool loop)
{
    if (NoAudio())
        return;
    // A null name counts as empty, so the slot id decides what plays.
    std::string name = fileName != nullptr ? fileName : "";
    if (EndsWith(name, ".mp3")) {
        g_Hardware.musicName = name;
        PlayMusic(name.c_str(), loop, false);
    } else if (EndsWith(name, ".mid") || EndsWith(name, ".midi")) {
        g_Hardware.musicName = name;
        PlayMusic(name.c_str(), loop, true);
    } else if (ValidSlot(id)) {
        PlaySample(g_Hardware.slots[size_t(id)].sample, loop);
    }
}

bool Sound_IsPlaying(const char* fileName, int32_t id)
{
    if (NoAudio())
        return false;
    // A name matches only if it equals exactly the one that started the music.
    if (!g_Hardware.musicName.empty() && fileName != nullptr && g_Hardware.musicName == fileName)
        return MP3_IsPlaying();
    return ValidSlot(id) && SamplePlaying(g_Hardware.slots[size_t(id)].sample);
}

void Sound_Stop(const char* fileName, int32_t id)
{
    if (NoAudio())
        return;
    if (!g_Hardware.musicName.empty() && fileName != nullptr && g_Hardware.musicName == fileName) {
        StopMusic();
        g_Hardware.musicName.clear();
        return;
    }
    if (ValidSlot(id))
        StopSample(g_Hardware.slots[size_t(id)].sample);
}

void Sound_StopAll()
{
    if (NoAudio())
        return;
    for (HardwareSlot& slot : g_Hardware.slots)
        StopSample(slot.sample);
    StopMusic();
}

void Sound_SetVolume(int32_t id, double volume, int32_t milliseconds)
{
    if (NoAudio() || !ValidSlot(id))
        return;
    HardwareSlot& slot = g_Hardware.slots[size_t(id)];
    float target = float(volume);
    // A music slot fades the one shared music volume, whichever music is playing.
    if (slot.kind == 1) {
        StartFade(&g_Hardware.musicVolume, target, milliseconds, &g_Hardware.musicFadeStep,
                  &g_Hardware.musicFadeCount);
    } else if (slot.sample != nullptr) {
        StartFade(&slot.sample->volume, target, milliseconds, &slot.sample->fadeStep, &slot.sample->fadeCount);
    }
}

void Sound_SetGlobalVolume(float volume)
{
    // The new level takes effect at the next play or the next fade step of a sample.
    g_Hardware.masterVolume = volume;
}

void Sound_SetLoadName(const char* name)
{
    g_Hardware.loadName = name != nullptr ? name : "";
}

bool Sound_PrepareAndPreload()
{
    // Preparation always succeeds, so the result depends only on the preload.
    Sound_Prepare();
    return Sound_PreloadAll();
}
