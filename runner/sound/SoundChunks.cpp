/*
 * Sends the bytes of each sound chunk, together with the whole image and its length, to the audio
 * engine when Audio_UseNewAudio holds, and to the legacy sound and wave tables otherwise.
 */
#include "runner/sound/SoundChunks.h"

#include "runner/data/WadImage.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/AudioGroups.h"
#include "runner/sound/SoundResources.h"

bool SoundChunks_LoadSounds(const WadChunk& chunk)
{
    if (Audio_UseNewAudio())
        return Audio_Load(chunk.payload, chunk.size, Wad_Image, Wad_Length);
    return Sound_Init(chunk.payload, chunk.size, Wad_Image, Wad_Length);
}

bool SoundChunks_LoadGroups(const WadChunk& chunk)
{
    // Audio groups exist only for the engine; in legacy mode the chunk is accepted without being
    // read.
    if (Audio_UseNewAudio())
        return AudioGroup_Load(chunk.payload, chunk.size, Wad_Image, Wad_Length);
    return true;
}

bool SoundChunks_LoadData(const WadChunk& chunk)
{
    if (Audio_UseNewAudio())
        return Audio_WAVs(chunk.payload, chunk.size, Wad_Image, Wad_Length, 0);
    return Wave_Init(chunk.payload, chunk.size, Wad_Image, Wad_Length);
}

void SoundChunks_Reset()
{
    Sound_ClearAll();
}
