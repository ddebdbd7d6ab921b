#pragma once
// Recording from the system's capture devices: the devices are listed by
// name, one is opened as a recorder (16000 samples per second, mono, signed
// 16-bit), and every tick that finds more than 100 milliseconds captured
// hands them to the game as a new buffer in an audio recording event (kind
// 73: "buffer_id", "channel_index", "data_len"; the buffer is deleted once
// the event has been dispatched).

#include <cstdint>
#include <string>

class ALCdevice_struct;

class CAudioRecorder {
public:
    int32_t sampleRate = 16000;
    int32_t format = 0;
    std::string deviceName;
    bool recording = false;
    ALCdevice_struct* device = nullptr;
};

// Lists the capture devices anew: how many there are.
int32_t Audio_GetRecorderCount();
// A new map describing device `index` of the last list, or -1.
int32_t Audio_GetRecorderInfo(int32_t index);
// Starts recording from device `index` of the last list: the recorder's
// index, or -1.
int32_t Audio_StartRecording(int32_t index);
// Stops and frees recorder `recorder`: 0, or -1 when it is not recording.
int32_t Audio_StopRecording(int32_t recorder);

// The tick's part: captured samples of every recorder become events.
void AudioRecorder_Tick();
// Stops every recorder (shut-down).
void AudioRecorder_StopAll();
