// The audio engine's built-ins (the names that begin with "audio_"). Each
// returns at once under "-noaudio" (its result undefined); one that returns
// a value presets the number 0, converts its arguments in order, calls one
// engine operation and stores its answer.
#include "runner/sound/AudioBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/sound/AudioDebugView.h"
#include "runner/sound/AudioEmitters.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/AudioGroups.h"
#include "runner/sound/AudioRecorder.h"
#include "runner/sound/AudioStream.h"
#include "runner/sound/BufferSound.h"
#include "runner/sound/PlayQueue.h"
#include "runner/sound/SyncGroup.h"

// Registered first by InitSoundFunctions, so the legacy sound names come ahead of every audio_
// name in the registry order.
void RegisterLegacySoundBuiltins();

namespace {

using Args = RValue*;

// Every DO and VAL body and Deprecated test this before touching r, so under the no-audio mode the
// result is never written at all.
bool Skip() { return Audio_NoAudio(); }

// VAL writes through this twice, 0 first and then the answer, so r already holds a number before
// the engine call is made.
void Num(RValue& r, double x) { Builtin_SetNumber(r, x); }

// An unsigned mask as scripts see it: never negative.
double Mask(uint32_t mask) { return double(mask); }

// One registry row: the script name, its handler and the argument count handed to
// Function_Register.
struct Entry {
    const char* name;
    BuiltinFunctionPtr function;
    // No handler in the tables reads an argument beyond argc - 1; several read fewer, and the
    // music rows read none.
    int32_t argc;
};

// The common heading of every handler; a lambda with no captures converts to the plain function
// pointer BuiltinFunctionPtr. The two instance pointers and the count are left unnamed, so no
// handler reads them.
#define BI [](RValue & r, CInstance*, CInstance*, int, RValue* a)

// Returns nothing: only the no-audio test and the call.
#define DO(body) BI { (void)r; (void)a; if (Skip()) return; body; }
// Returns a value: the no-audio test, the preset 0, then the call.
#define VAL(expr) BI { (void)a; if (Skip()) return; Num(r, 0.0); Num(r, double(expr)); }

// Shared by the six music names: a console line, and for answersZero a 0 result; without it r is
// left unwritten.
void Deprecated(RValue& r, const char* name, bool answersZero)
{
    if (Skip())
        return;
    // Printed on every call, not once per run.
    MainConsole->Output("%s :: deprecated function\n", name);
    // Only audio_music_is_playing passes true in kDeprecatedMusic, so it alone answers 0.
    if (answersZero)
        Num(r, 0.0);
}

// The first names in registration order. Its listener calls pass listener 0 themselves, while the
// listener names in kSecondSet take the listener as their first argument.
// audio_system_is_available and audio_sound_is_playable skip the no-audio test: the first answers
// 1 always, the second 1 or 0 from Audio_Exists. Booleans from the engine reach scripts as 1 or 0
// through the ?: in each row.
const Entry kFirstSet[] = {
    {"audio_listener_position", DO(Audio_SetListenerPosition(0, float(VXGR(a, 0)), float(VXGR(a, 1)), float(VXGR(a, 2)))), 3},
    {"audio_listener_velocity", DO(Audio_SetListenerVelocity(0, float(VXGR(a, 0)), float(VXGR(a, 1)), float(VXGR(a, 2)))), 3},
    {"audio_listener_orientation",
     DO(Audio_SetListenerOrientation(0, float(VXGR(a, 0)), float(VXGR(a, 1)), float(VXGR(a, 2)), float(VXGR(a, 3)),
                                     float(VXGR(a, 4)), float(VXGR(a, 5)))), 6},
    {"audio_emitter_position",
     DO(Audio_SetEmitterPosition(VXGI32(a, 0), float(VXGR(a, 1)), float(VXGR(a, 2)), float(VXGR(a, 3)))), 4},
    {"audio_emitter_velocity",
     DO(Audio_SetEmitterVelocity(VXGI32(a, 0), float(VXGR(a, 1)), float(VXGR(a, 2)), float(VXGR(a, 3)))), 4},
    {"audio_system", VAL(Audio_IsAvailable()), 0},
    {"audio_emitter_create", VAL(Audio_CreateEmitter()), 0},
    {"audio_emitter_free", DO(Audio_FreeEmitter(VXGI32(a, 0))), 1},
    {"audio_play_sound", VAL(Audio_PlaySoundSimple(VXGI32(a, 0), VXGR(a, 1), VXGI32(a, 2))), 3},
    {"audio_play_sound_on", VAL(Audio_PlaySound(VXGI32(a, 0), VXGI32(a, 1), VXGI32(a, 2), VXGR(a, 3))), 4},
    {"audio_play_sound_at",
     VAL(Audio_PlaySoundAt(VXGI32(a, 0), VXGR(a, 1), VXGR(a, 2), VXGR(a, 3), VXGR(a, 4), VXGR(a, 5), VXGR(a, 6),
                           VXGI32(a, 7), VXGR(a, 8))), 9},
    {"audio_falloff_set_model", DO(Audio_SetFalloffModel(VXGI32(a, 0))), 1},
    {"audio_stop_sound", DO(Audio_StopSound(VXGI32(a, 0))), 1},
    {"audio_pause_sound", DO(Audio_PauseSound(VXGI32(a, 0))), 1},
    {"audio_resume_sound", DO(Audio_ResumeSound(VXGI32(a, 0))), 1},
    {"audio_pause_all", DO(Audio_PauseAll()), 0},
    {"audio_resume_all", DO(Audio_ResumeAll()), 0},
    {"audio_is_playing", VAL(Audio_IsPlaying(VXGI32(a, 0)) ? 1 : 0), 1},
    {"audio_is_paused", VAL(Audio_IsPaused(VXGI32(a, 0)) ? 1 : 0), 1},
    {"audio_exists", VAL(Audio_Exists(VXGI32(a, 0)) ? 1 : 0), 1},
    {"audio_system_is_available", BI { (void)a; Num(r, 1.0); }, 0},
    {"audio_sound_is_playable", BI { Num(r, 0.0); Num(r, Audio_Exists(VXGI32(a, 0)) ? 1.0 : 0.0); }, 1},
    {"audio_master_gain", DO(Audio_SetMasterGain(0, float(VXGR(a, 0)))), 1},
    {"audio_emitter_exists", VAL(Audio_EmitterExists(VXGI32(a, 0)) ? 1 : 0), 1},
    {"audio_get_type", VAL(Audio_GetType(VXGI32(a, 0))), 1},
    {"audio_emitter_gain", DO(Audio_SetEmitterGain(VXGI32(a, 0), float(VXGR(a, 1)))), 2},
    {"audio_emitter_pitch", DO(Audio_SetEmitterPitch(VXGI32(a, 0), float(VXGR(a, 1)))), 2},
    {"audio_emitter_falloff",
     DO(Audio_SetEmitterFalloff(VXGI32(a, 0), float(VXGR(a, 1)), float(VXGR(a, 2)), float(VXGR(a, 3)))), 4},
    {"audio_channel_num", DO(Audio_SetChannelCount(VXGI32(a, 0))), 1},
};

// Each row only reports the name as deprecated; the argument counts are kept so the names still
// register with those counts.
const Entry kDeprecatedMusic[] = {
    {"audio_play_music", BI { (void)a; Deprecated(r, "audio_play_music", false); }, 2},
    {"audio_stop_music", BI { (void)a; Deprecated(r, "audio_stop_music", false); }, 0},
    {"audio_pause_music", BI { (void)a; Deprecated(r, "audio_pause_music", false); }, 0},
    {"audio_resume_music", BI { (void)a; Deprecated(r, "audio_resume_music", false); }, 0},
    {"audio_music_is_playing", BI { (void)a; Deprecated(r, "audio_music_is_playing", true); }, 0},
    {"audio_music_gain", BI { (void)a; Deprecated(r, "audio_music_gain", false); }, 2},
};

// Fetches the whole vector and picks one axis (0 x, 1 y, 2 z); for an unknown emitter the getters
// fill zeros, so every axis answers 0.
float EmitterAxis(int32_t emitter, int axis, bool velocity)
{
    float v[3];
    if (velocity)
        Audio_GetEmitterVelocity(emitter, v);
    else
        Audio_GetEmitterPosition(emitter, v);
    // The tables pass only 0, 1 or 2 as axis.
    return v[axis];
}

// Overwrites the 0 that audio_get_name and audio_group_name preset, so those two answer a string.
void SetName(RValue& r, const char* text)
{
    Value_SetString(&r, text);
}

// For an unknown emitter the getters here answer gain 0, pitch 1 and position or velocity 0.
// audio_listener_get_data answers the id of a new map, or -1. Gains, pitches and track positions
// go through VXGF, other numbers through VXGR or VXGI32.
const Entry kSecondSet[] = {
    {"audio_sound_gain", DO(Audio_SetGain(VXGI32(a, 0), VXGF(a, 1), VXGI32(a, 2))), 3},
    {"audio_sound_pitch", DO(Audio_SetPitch(VXGI32(a, 0), VXGF(a, 1))), 2},
    {"audio_stop_all", DO(Audio_StopAll(false)), 0},
    {"audio_sound_length", VAL(Audio_GetLength(VXGI32(a, 0))), 1},
    {"audio_emitter_get_gain", VAL(Audio_GetEmitterGain(VXGI32(a, 0))), 1},
    {"audio_emitter_get_pitch", VAL(Audio_GetEmitterPitch(VXGI32(a, 0))), 1},
    {"audio_emitter_get_x", VAL(EmitterAxis(VXGI32(a, 0), 0, false)), 1},
    {"audio_emitter_get_y", VAL(EmitterAxis(VXGI32(a, 0), 1, false)), 1},
    {"audio_emitter_get_z", VAL(EmitterAxis(VXGI32(a, 0), 2, false)), 1},
    {"audio_emitter_get_vx", VAL(EmitterAxis(VXGI32(a, 0), 0, true)), 1},
    {"audio_emitter_get_vy", VAL(EmitterAxis(VXGI32(a, 0), 1, true)), 1},
    {"audio_emitter_get_vz", VAL(EmitterAxis(VXGI32(a, 0), 2, true)), 1},
    {"audio_listener_set_position",
     DO(Audio_SetListenerPosition(VXGI32(a, 0), float(VXGR(a, 1)), float(VXGR(a, 2)), float(VXGR(a, 3)))), 4},
    {"audio_listener_set_velocity",
     DO(Audio_SetListenerVelocity(VXGI32(a, 0), float(VXGR(a, 1)), float(VXGR(a, 2)), float(VXGR(a, 3)))), 4},
    {"audio_listener_set_orientation",
     DO(Audio_SetListenerOrientation(VXGI32(a, 0), float(VXGR(a, 1)), float(VXGR(a, 2)), float(VXGR(a, 3)),
                                     float(VXGR(a, 4)), float(VXGR(a, 5)), float(VXGR(a, 6)))), 7},
    {"audio_listener_get_data", VAL(Audio_GetListenerData(VXGI32(a, 0))), 1},
    {"audio_set_master_gain", DO(Audio_SetMasterGain(VXGI32(a, 0), float(VXGR(a, 1)))), 2},
    {"audio_get_master_gain", VAL(Audio_GetMasterGain(VXGI32(a, 0))), 1},
    {"audio_sound_get_gain", VAL(Audio_GetGain(VXGI32(a, 0))), 1},
    {"audio_sound_get_pitch", VAL(Audio_GetPitch(VXGI32(a, 0))), 1},
    {"audio_get_name", BI { if (Skip()) return; Num(r, 0.0); SetName(r, Audio_GetName(VXGI32(a, 0))); }, 1},
    {"audio_sound_set_track_position", DO(Audio_SetTrackPos(VXGI32(a, 0), VXGF(a, 1))), 2},
    {"audio_sound_get_track_position", VAL(Audio_GetTrackPos(VXGI32(a, 0))), 1},
};

// Group ids are passed straight through; the load, unload and loaded answers become 1 or 0.
const Entry kGroups[] = {
    {"audio_group_load", VAL(AudioGroup_StartLoad(VXGI32(a, 0)) ? 1 : 0), 1},
    {"audio_group_unload", VAL(AudioGroup_Unload(VXGI32(a, 0)) ? 1 : 0), 1},
    {"audio_group_is_loaded", VAL(AudioGroup_IsLoaded(VXGI32(a, 0)) ? 1 : 0), 1},
    {"audio_group_load_progress", VAL(AudioGroup_GetProgress(VXGI32(a, 0))), 1},
    {"audio_group_name", BI { if (Skip()) return; Num(r, 0.0); SetName(r, AudioGroup_GetName(VXGI32(a, 0))); }, 1},
    {"audio_group_stop_all", DO(AudioGroup_StopAll(VXGI32(a, 0))), 1},
    {"audio_group_set_gain", DO(AudioGroup_SetGain(VXGI32(a, 0), VXGF(a, 1), VXGI32(a, 2))), 3},
};

// Buffer sounds, play queues and recorders: every argument is converted as a 32-bit integer, and
// each engine answer is stored as it comes.
const Entry kBuffersAndRecording[] = {
    {"audio_create_buffer_sound",
     VAL(Audio_CreateBufferSound(VXGI32(a, 0), VXGI32(a, 1), VXGI32(a, 2), VXGI32(a, 3), VXGI32(a, 4),
                                 VXGI32(a, 5))), 6},
    {"audio_free_buffer_sound", VAL(Audio_FreeBufferSound(VXGI32(a, 0))), 1},
    {"audio_create_play_queue", VAL(Audio_CreatePlayQueue(VXGI32(a, 0), VXGI32(a, 1), VXGI32(a, 2))), 3},
    {"audio_free_play_queue", VAL(Audio_FreePlayQueue(VXGI32(a, 0))), 1},
    {"audio_queue_sound", VAL(Audio_QueueSound(VXGI32(a, 0), VXGI32(a, 1), VXGI32(a, 2), VXGI32(a, 3))), 4},
    {"audio_start_recording", VAL(Audio_StartRecording(VXGI32(a, 0))), 1},
    {"audio_stop_recording", BI { Num(r, 0.0); Num(r, Audio_StopRecording(VXGI32(a, 0))); }, 1},
    {"audio_get_recorder_count", VAL(Audio_GetRecorderCount()), 0},
    {"audio_get_recorder_info", VAL(Audio_GetRecorderInfo(VXGI32(a, 0))), 1},
};

// Masks go in as 32-bit integers cast to uint32_t and come out through Mask: a script passing -1
// sets all 32 bits, and reading that mask back gives 4294967295, not -1.
const Entry kListenerMasks[] = {
    {"audio_sound_get_listener_mask", VAL(Mask(Audio_GetVoiceListenerMask(VXGI32(a, 0)))), 1},
    {"audio_sound_set_listener_mask", DO(Audio_SetVoiceListenerMask(VXGI32(a, 0), uint32_t(VXGI32(a, 1)))), 2},
    {"audio_emitter_get_listener_mask", VAL(Mask(Audio_GetEmitterListenerMask(VXGI32(a, 0)))), 1},
    {"audio_emitter_set_listener_mask", DO(Audio_SetEmitterListenerMask(VXGI32(a, 0), uint32_t(VXGI32(a, 1)))), 2},
    {"audio_get_listener_mask", VAL(Mask(Audio_GetListenerMask())), 0},
    {"audio_set_listener_mask", DO(Audio_SetListenerMask(uint32_t(VXGI32(a, 0)))), 1},
    {"audio_get_listener_info", VAL(Audio_GetListenerInfo(VXGI32(a, 0))), 1},
    {"audio_get_listener_count", VAL(Audio_GetListenerCount()), 0},
};

// Engine calls that return nothing are wrapped with the comma operator so VAL stores 0 for them.
// The create and debug flags become booleans by > 0, so 0 and every negative number mean false.
const Entry kSyncStreamsDebug[] = {
    {"audio_create_sync_group", VAL(Audio_CreateSyncGroup(VXGI32(a, 0) > 0)), 1},
    {"audio_destroy_sync_group", VAL((Audio_DestroySyncGroup(VXGI32(a, 0)), 0)), 1},
    {"audio_play_in_sync_group", VAL(Audio_PlaySoundInSyncGroup(VXGI32(a, 0), VXGI32(a, 1))), 4},
    {"audio_start_sync_group", VAL((Audio_StartSyncGroup(VXGI32(a, 0)), 0)), 1},
    {"audio_pause_sync_group", VAL((Audio_PauseSyncGroup(VXGI32(a, 0)), 0)), 1},
    {"audio_resume_sync_group", VAL((Audio_ResumeSyncGroup(VXGI32(a, 0)), 0)), 1},
    {"audio_stop_sync_group", VAL((Audio_StopSyncGroup(VXGI32(a, 0)), 0)), 1},
    {"audio_sync_group_get_track_pos", VAL(Audio_SyncGroupTrackPos(VXGI32(a, 0))), 1},
    {"audio_sync_group_debug", VAL((Audio_SetSyncGroupDebug(VXGI32(a, 0)), 0)), 1},
    {"audio_sync_group_is_playing", VAL(Audio_SyncGroupIsPlaying(VXGI32(a, 0)) ? 1 : 0), 1},
    {"audio_create_stream", VAL(Audio_CreateStream(VXGS(a, 0))), 1},
    {"audio_destroy_stream", VAL(Audio_DestroyStream(VXGI32(a, 0))), 1},
    {"audio_debug", VAL((Audio_SetDebug(VXGI32(a, 0) > 0), 0)), 1},
};

#undef VAL
#undef DO
#undef BI

// Takes the array by reference so N is the table's own length, and registers its rows in array
// order.
template <size_t N>
void RegisterAll(const Entry (&entries)[N])
{
    for (const Entry& entry : entries)
        Function_Register(entry.name, entry.function, entry.argc, true);
}

}  // namespace

// The call order here is the registration order of every sound name: the legacy names, then the
// seven tables as listed.
void InitSoundFunctions()
{
    RegisterLegacySoundBuiltins();
    RegisterAll(kFirstSet);
    RegisterAll(kDeprecatedMusic);
    RegisterAll(kSecondSet);
    RegisterAll(kGroups);
    RegisterAll(kBuffersAndRecording);
    RegisterAll(kListenerMasks);
    RegisterAll(kSyncStreamsDebug);
}
