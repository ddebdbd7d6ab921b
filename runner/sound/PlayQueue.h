#pragma once
// Play queues: buffer sounds queued one after another on one voice (ids
// 200000 + slot). Queueing does not start the queue: a play of the queue id
// does. Each buffer that has been played is freed and handed back to the
// script as an audio playback event (kind 74: "queue_id", "buffer_id",
// "queue_shutdown").

#include <cstdint>

class CAudioSound;
class CAudioVoice;

// The new queue's id, or -1 (with an error) for an unknown channel kind or
// format. The rate is held to 1000 .. 48000.
int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t channels);
// Makes a buffer sound of the buffer's bytes in the queue's format and puts
// it at the end of the queue: the queue's voice id, or -1.
int32_t Audio_QueueSound(int32_t queue, int32_t buffer, int32_t offset, int32_t length);
// Returns every buffer still queued (with "queue_shutdown" 1), stops the
// queue's voice and frees the queue: 1, or 0 for an id that names no queue.
int32_t Audio_FreePlayQueue(int32_t queue);
// Frees the buffers the voice's source has played and posts one event for
// each when the voice plays a queue.
void Audio_ReleaseQueueBuffers(CAudioVoice* voice, int32_t queue, bool shutdown);

// The record of a queue id, or null.
CAudioSound* PlayQueue_Get(int32_t id);
// The tick's part: every queue's played buffers go back to the script.
void PlayQueue_Tick();
void PlayQueue_AdvanceFades(int64_t now);
// Frees every queue (shut-down).
void PlayQueue_FreeAll();
