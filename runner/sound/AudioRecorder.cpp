/*
 * Records from capture devices and hands the samples to the game. `Audio_GetRecorderCount`
 * refreshes the device name list that `Audio_GetRecorderInfo` and `Audio_StartRecording` index, so
 * it has to run before them. Starting opens one capture device per name into a recorder slot and
 * returns that slot. `AudioRecorder_Tick` passes waiting samples as buffers through kind 73
 * events, and stopping closes the device and empties the slot.
 */
#include "runner/sound/AudioRecorder.h"

#include <cstring>

#include "runner/core/Console.h"
#include "runner/support/AsyncRequest.h"
#include "runner/sound/ALC.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/AudioState.h"
#include "runner/support/BufferManager.h"
#include "runner/support/DSMap.h"

namespace {

constexpr int32_t kEventAudioRecording = 73;
// Mono 16-bit capture at 16000 samples a second; the ring holds 32000 samples, two seconds.
constexpr int32_t kRecordRate = 16000;
constexpr int32_t kRecordRingSamples = 32000;
// The layer's capture list holds at most this many bytes; a list without
// its closing empty name is cut there.
constexpr size_t kDeviceListRoom = 1024;

// Null for an index outside the table or for an empty slot.
CAudioRecorder* RecorderAt(int32_t index)
{
    if (index < 0 || index >= int32_t(g_Audio.recorders.size()))
        return nullptr;
    return g_Audio.recorders[size_t(index)];
}

int32_t RecorderIndexOf(const CAudioRecorder* recorder)
{
    for (size_t i = 0; i < g_Audio.recorders.size(); ++i)
        if (g_Audio.recorders[i] == recorder)
            return int32_t(i);
    return -1;
}

CAudioRecorder* RecorderForDevice(const std::string& name)
{
    for (CAudioRecorder* recorder : g_Audio.recorders)
        if (recorder != nullptr && recorder->deviceName == name)
            return recorder;
    return nullptr;
}

// Hands the recorder's waiting samples to the game when there are more than
// 100 milliseconds of them.
void Deliver(CAudioRecorder* recorder, int32_t index)
{
    ALint waiting = -1;
    alcGetIntegerv(recorder->device, ALC_CAPTURE_SAMPLES, 1, &waiting);
    // At 16000 Hz, more than 1600 waiting samples are needed; exactly 1600 (0.1 s) still waits.
    if (waiting <= 0 || double(waiting) / double(recorder->sampleRate) <= 0.1)
        return;
    // Two bytes per mono 16-bit sample: 2000 waiting samples give 4000 bytes.
    const int64_t bytes = int64_t(waiting) * 2;
    const int32_t buffer = Buffer_Create(bytes, BUFFER_KIND_FAST, 1);
    IBuffer* target = Buffer_GetByIndex(buffer);
    // A buffer that cannot hold every waiting sample is freed, and the samples stay in the device
    // ring for a later tick.
    if (target == nullptr || target->data == nullptr || target->size < bytes) {
        Buffer_Free(buffer);
        return;
    }
    alcCaptureSamples(recorder->device, target->data, waiting);
    target->usedSize = bytes < target->size ? bytes : target->size;
    // The event carries the buffer, the recorder's slot as the channel index, and the byte count.
    Async_PostEventEx(DsMap_CreateWithEntries(3, "buffer_id", double(buffer), nullptr, "channel_index",
                                              double(index), nullptr, "data_len", double(bytes), nullptr),
                      buffer, kEventAudioRecording);
}

}  // namespace

int32_t Audio_GetRecorderCount()
{
    // The earlier list is dropped first, so the names always match the last query.
    g_Audio.recorderNames.clear();
    const char* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    if (list == nullptr)
        return 0;
    // The names are zero-terminated one after another, ending with an empty name. A name without a
    // zero before the room ends is dropped, and the scan stops there.
    const char* end = list + kDeviceListRoom;
    for (const char* name = list; name < end && *name != '\0';) {
        const size_t length = strnlen(name, size_t(end - name));
        if (name + length >= end)
            break;
        g_Audio.recorderNames.emplace_back(name, length);
        name += length + 1;
    }
    return int32_t(g_Audio.recorderNames.size());
}

int32_t Audio_GetRecorderInfo(int32_t index)
{
    const int32_t count = int32_t(g_Audio.recorderNames.size());
    // An index equal to the count answers -1 with its own message; negative or larger indexes
    // answer -1 too.
    if (index < 0 || index > count) {
        MainConsole->Output("audio_get_recorder_info: device %d not available\n", index);
        return -1;
    }
    if (index == count) {
        MainConsole->Output("audio_get_recorder_info: device %d no longer attached\n", index);
        return -1;
    }
    // Returns the id of a new map of five entries describing the device.
    return DsMap_CreateWithEntries(5, "name", 0.0, g_Audio.recorderNames[size_t(index)].c_str(), "index",
                                   double(index), nullptr, "data_format", 4.0, nullptr, "sample_rate",
                                   double(kRecordRate), nullptr, "channels", 0.0, nullptr);
}

int32_t Audio_StartRecording(int32_t index)
{
    const int32_t count = int32_t(g_Audio.recorderNames.size());
    if (index < 0 || index > count) {
        MainConsole->Output("audio_start_recording: device %d out of range\n", index);
        return -1;
    }
    if (index == count) {
        MainConsole->Output("audio_start_recording: device %d not available\n", index);
        return -1;
    }
    const std::string& name = g_Audio.recorderNames[size_t(index)];
    // There is one recorder per device name: one already recording is refused, and an existing one
    // that is not recording is started again.
    CAudioRecorder* recorder = RecorderForDevice(name);
    if (recorder != nullptr && recorder->recording) {
        MainConsole->Output("audio_start_recording: device %d already recording\n", index);
        return -1;
    }
    if (recorder == nullptr) {
        const size_t slot = AudioState_TakeSlot(g_Audio.recorders);
        ALCdevice* device = alcCaptureOpenDevice(name.c_str(), kRecordRate, AL_FORMAT_MONO16, kRecordRingSamples);
        Audio_CheckError("alcCaptureOpenDevice");
        if (device == nullptr) {
            MainConsole->Output("audio_start_recording : Unable to open recording device '%s'\n", name.c_str());
            return -1;
        }
        recorder = new CAudioRecorder();
        recorder->sampleRate = kRecordRate;
        recorder->format = AL_FORMAT_MONO16;
        recorder->deviceName = name;
        recorder->device = device;
        g_Audio.recorders[slot] = recorder;
    }
    alcCaptureStart(recorder->device);
    Audio_CheckError("alcCaptureStart");
    recorder->recording = true;
    // The slot is the recorder's number for the game: the events' channel index and the argument
    // `Audio_StopRecording` expects.
    const int32_t slot = RecorderIndexOf(recorder);
    if (slot < 0)
        MainConsole->Output("audio_start_recording: error finding recording device\n");
    return slot;
}

// Answers -1 for an unknown slot or a recorder that is not recording; otherwise the device is
// stopped and closed, the recorder freed and its slot emptied.
int32_t Audio_StopRecording(int32_t index)
{
    CAudioRecorder* recorder = RecorderAt(index);
    if (recorder == nullptr || !recorder->recording) {
        MainConsole->Output("audio_stop_recording : recorder %d is not currently recording\n", index);
        return -1;
    }
    alcCaptureStop(recorder->device);
    alcCaptureCloseDevice(recorder->device);
    delete recorder;
    g_Audio.recorders[size_t(index)] = nullptr;
    return 0;
}

// Runs once per audio tick; each recording recorder delivers when enough samples wait.
void AudioRecorder_Tick()
{
    for (size_t i = 0; i < g_Audio.recorders.size(); ++i) {
        CAudioRecorder* recorder = g_Audio.recorders[i];
        if (recorder != nullptr && recorder->recording)
            Deliver(recorder, int32_t(i));
    }
}

// Each slot is stopped in turn, then both tables are emptied, so the next start opens its device
// afresh.
void AudioRecorder_StopAll()
{
    for (size_t i = 0; i < g_Audio.recorders.size(); ++i)
        Audio_StopRecording(int32_t(i));
    g_Audio.recorders.clear();
    g_Audio.recorderNames.clear();
}
