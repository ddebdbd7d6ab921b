/*
 * Streams live in a slot table in the shared audio state; each id is the stream base plus its
 * slot. Creating a stream resolves the file to a full path and fills a streamed, compressed sound
 * record. Destroying a stream stops its active voices and only marks the record. The tick deletes
 * a marked record once no active voice plays it and no sync group uses it. Freeing all deletes
 * every record without those checks.
 */
#include "runner/sound/AudioStream.h"

#include "runner/core/Console.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/AudioRecords.h"
#include "runner/sound/AudioState.h"
#include "runner/sound/SyncGroup.h"
#include "runner/support/SaveSandbox.h"

namespace {

constexpr uint32_t kStreamPathRoom = 2048;

// The save area's file first, then the game's; false when neither exists.
bool ResolveStreamPath(const char* fileName, char* path)
{
    // A file in the save area wins over a game file of the same name.
    if (File_ExistsSavePath(fileName) && ResolveSavePath(path, kStreamPathRoom, fileName))
        return true;
    return File_ExistsReadPath(fileName) && ResolveReadPath(path, kStreamPathRoom, fileName);
}

bool VoicePlays(int32_t id)
{
    for (int32_t i = 0; i < Audio_GetVoiceCount(); ++i) {
        const CAudioVoice* voice = Audio_GetVoice(i);
        if (voice->active && voice->soundId == id)
            return true;
    }
    return false;
}

}  // namespace

int32_t Audio_CreateStream(const char* fileName)
{
    char path[kStreamPathRoom] = "";
    if (fileName == nullptr || !ResolveStreamPath(fileName, path)) {
        MainConsole->Output("audio_create_stream : could not file file '%s'\n", fileName != nullptr ? fileName : "");
        return -1;
    }
    const size_t slot = AudioState_TakeSlot(g_Audio.streams);
    // Ids stop below the voice base: a slot past them is given back.
    if (slot >= size_t(AUDIO_VOICE_BASE - AUDIO_STREAM_BASE)) {
        g_Audio.streams.pop_back();
        MainConsole->Output("audio_create_stream : too many streams\n");
        return -1;
    }
    auto* stream = new CAudioSound();
    stream->alBuffer = 0;
    stream->channels = 1;
    stream->length = 0.0f;
    stream->streamed = true;
    stream->compressed = true;
    stream->fileName = path;
    stream->resolvedPath = path;
    stream->resolvedAnchor = SaveSandbox_AnchorOf(path);
    g_Audio.streams[slot] = stream;
    const int32_t id = AUDIO_STREAM_BASE + int32_t(slot);
    MainConsole->Output("create stream %d\n", id);
    return id;
}

CAudioSound* AudioStream_Get(int32_t id)
{
    const int64_t slot = int64_t(id) - AUDIO_STREAM_BASE;
    // Both the id range and the table size are checked. A destroyed record answers null, as if its
    // slot were empty, so every caller that goes through here stops seeing it at once.
    if (slot < 0 || id >= AUDIO_VOICE_BASE || slot >= int64_t(g_Audio.streams.size()))
        return nullptr;
    CAudioSound* stream = g_Audio.streams[size_t(slot)];
    return stream != nullptr && !stream->destroyed ? stream : nullptr;
}

int32_t Audio_DestroyStream(int32_t id)
{
    if (id < AUDIO_STREAM_BASE || id >= AUDIO_VOICE_BASE) {
        MainConsole->Output("audio_destroy_stream : Invalid stream id: %d\n", id);
        return -1;
    }
    CAudioSound* stream = AudioStream_Get(id);
    // An empty slot or an already destroyed stream fails silently, unlike an out-of-range id.
    // Destroying the same stream twice therefore gives 1, then -1.
    if (stream == nullptr)
        return -1;
    for (int32_t i = 0; i < Audio_GetVoiceCount(); ++i) {
        CAudioVoice* voice = Audio_GetVoice(i);
        if (voice->active && voice->soundId == id)
            Audio_StopVoice(voice, true);
    }
    // The stream is only marked here; its record stays in the table until the tick finds it
    // unused.
    stream->destroyed = true;
    return 1;
}

void AudioStream_Tick()
{
    for (size_t i = 0; i < g_Audio.streams.size(); ++i) {
        CAudioSound*& stream = g_Audio.streams[i];
        // A new stream can reuse this slot only after it is set to null here.
        if (stream != nullptr && stream->destroyed && !VoicePlays(AUDIO_STREAM_BASE + int32_t(i)) &&
            !SyncGroup_UsesSound(stream)) {
            delete stream;
            stream = nullptr;
        }
    }
}

void AudioStream_FreeAll()
{
    for (CAudioSound*& stream : g_Audio.streams) {
        delete stream;
        stream = nullptr;
    }
    g_Audio.streams.clear();
}
