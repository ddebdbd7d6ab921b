#pragma once
// The Ogg Vorbis player: compressed and streamed sounds play through
// per-voice channels that decode 16384-byte blocks into two layer buffers
// queued on the voice's source, on four decoder threads ("OggThread");
// sounds marked for it are decoded whole when prepared.
//
// The channel of the voice with source index k is slot k / 4 of thread
// k mod 4. Every member here runs on the main thread; requests reach a
// decoder thread through its channels under the thread's "OggMutex".

#include <cstddef>
#include <cstdint>

class CAudioSound;
struct OggVorbis_File;

// Reads an Ogg image in memory for the decoder.
struct OggMemorySource {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

// Decodes up to `capacity` bytes of 16-bit samples into `out`, going back
// to the start at the end when looping. The bytes decoded, or -1 when the
// decoder fails; `failure` gets the text to report for a failed read or a
// failed seek back to the start (which ends the block early).
int32_t OggAudio_DecodeBlock(OggVorbis_File* decoder, char* out, int32_t capacity, bool looping,
                             char (&failure)[64]);

void OggAudio_InitChannels(int32_t threads, int32_t channels);
// -1 when the play cannot start (no file, or no decoder thread); otherwise
// the channel's slot. With a sync group (not -1) the sound joins that group
// instead: its position in the group, 0 for a group index that names none.
int32_t OggAudio_PlaySound(int32_t sourceIndex, CAudioSound* sound, bool loop, float start, uint32_t mask,
                           int32_t syncGroup);
void OggAudio_Stop(int32_t sourceIndex);
void OggAudio_Pause(int32_t sourceIndex);
void OggAudio_Resume(int32_t sourceIndex);
void OggAudio_SetPosition(int32_t sourceIndex, float seconds);
// The playing position in seconds of the voice's channel from its consumed
// buffers and the source's sample offset; 0 without a channel or rate.
float OggAudio_ChannelPosition(int32_t sourceIndex, const CAudioSound* sound, int32_t sampleOffset);
// Finds the streamed sound's file beside the game and keeps its path when
// it exists.
void OggAudio_ResolvePath(CAudioSound* sound);
// Rate, channel count, sample count and length from the sound's header.
void OggAudio_ReadInfo(CAudioSound* sound);
// Prints the threads' collected messages and frees the voices whose
// channel has gone idle.
void OggAudio_Tick();
// Stops and joins every decoder thread and frees their channels.
void OggAudio_Shutdown();
// The whole sound decoded into a new layer buffer (the caller marks it as
// owning its block); 0 on failure.
uint32_t OggAudio_Decompress(CAudioSound* sound);
// The number of the decoder thread serving the source index, -1 when none
// has started (tests).
int32_t OggAudio_ThreadOf(int32_t sourceIndex);
// Opens the sound's data into `decoder`: its file when streamed (beneath
// its anchor), else its bytes in memory through `memory`. 0 on success, else
// the decoder's code (-1 for a file that does not open). Any thread.
int OggAudio_OpenSound(CAudioSound* sound, OggVorbis_File* decoder, OggMemorySource* memory);
// An open stream the player takes: one or two channels, a positive rate and
// length.
bool OggAudio_Playable(OggVorbis_File* decoder);
