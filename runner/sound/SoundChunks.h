#pragma once
// The readers of the sound chunks: the sounds (SOND), the audio groups
// (AGRP) and the sound data (AUDO), handed to the audio engine when the
// game's options select it and to the legacy sound tables otherwise.

struct WadChunk;

bool SoundChunks_LoadSounds(const WadChunk& chunk);
bool SoundChunks_LoadGroups(const WadChunk& chunk);
bool SoundChunks_LoadData(const WadChunk& chunk);
// At the start of the chunk pass: the legacy sound tables emptied.
void SoundChunks_Reset();
