#include "runner/sound/AudioLater.h"

#include "runner/core/Console.h"
#include "runner/sound/AudioEngine.h"

namespace {

bool g_LaterLogged = false;

void LaterLogOnce(const char* what)
{
    if (g_LaterLogged || Audio_NoAudio())
        return;
    g_LaterLogged = true;
    MainConsole->Output("%s: buffer sounds, play queues, streams, recording and sync groups are not available\n",
                        what);
}

}  // namespace

// Answers for buffer sounds, which come later: none can be made.
int32_t Audio_CreateBufferSound(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    LaterLogOnce("audio_create_buffer_sound");
    return -1;
}
// Answers for buffer sounds, which come later: no id names one.
int32_t Audio_FreeBufferSound(int32_t) { LaterLogOnce("audio_free_buffer_sound"); return 0; }
// Answers for play queues, which come later: none can be made.
int32_t Audio_CreatePlayQueue(int32_t, int32_t, int32_t) { LaterLogOnce("audio_create_play_queue"); return -1; }
// Answers for play queues, which come later: no id names one.
int32_t Audio_FreePlayQueue(int32_t) { LaterLogOnce("audio_free_play_queue"); return 0; }
// Answers for play queues, which come later: nothing to queue on.
int32_t Audio_QueueSound(int32_t, int32_t, int32_t, int32_t) { LaterLogOnce("audio_queue_sound"); return -1; }
// Answers for streams, which come later: none can be made.
int32_t Audio_CreateStream(const char*) { LaterLogOnce("audio_create_stream"); return -1; }
// Answers for streams, which come later: no id names one.
int32_t Audio_DestroyStream(int32_t) { LaterLogOnce("audio_destroy_stream"); return -1; }
// Answers for recording, which comes later: no capture device.
int32_t Audio_GetRecorderCount() { LaterLogOnce("audio_get_recorder_count"); return 0; }
// Answers for recording, which comes later: no device to describe.
int32_t Audio_GetRecorderInfo(int32_t) { LaterLogOnce("audio_get_recorder_info"); return -1; }
// Answers for recording, which comes later: no device to record from.
int32_t Audio_StartRecording(int32_t) { LaterLogOnce("audio_start_recording"); return -1; }
// Answers for recording, which comes later: the recorder is not recording.
int32_t Audio_StopRecording(int32_t) { LaterLogOnce("audio_stop_recording"); return -1; }
// Answers for sync groups, which come later: none can be made.
int32_t Audio_CreateSyncGroup(bool) { LaterLogOnce("audio_create_sync_group"); return -1; }
// Answers for sync groups, which come later: the index names no group.
int32_t Audio_PlaySoundInSyncGroup(int32_t, int32_t) { LaterLogOnce("audio_play_in_sync_group"); return 0; }
// Answers for sync groups, which come later: no group to act on.
void Audio_SyncGroupCommand(const char* builtin, int32_t) { LaterLogOnce(builtin); }
// Answers for sync groups, which come later: the index names no group.
double Audio_SyncGroupTrackPos(int32_t) { LaterLogOnce("audio_sync_group_get_track_pos"); return -1.0; }
// Answers for sync groups, which come later: nothing plays.
bool Audio_SyncGroupIsPlaying(int32_t) { LaterLogOnce("audio_sync_group_is_playing"); return false; }
// Answers for the audio debug view, which comes later: nothing to show.
void Audio_SetDebug(bool) { LaterLogOnce("audio_debug"); }
