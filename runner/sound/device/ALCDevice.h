#pragma once
// The sound layer's devices: an output device owns the thread that pulls
// mixed blocks out of the layer and hands them to the platform; a capture
// device records into a ring buffer that the engine reads 16-bit samples
// from. Every device derives from `ALCdevice_struct`, whose operations do
// nothing (and answer 0) unless a device class gives them a body.
//
// Nothing outside runner/sound/device/ sees which platform library is used.

#include <cstdint>

#include "runner/sound/ALConstants.h"

class CThread;

class ALCdevice_struct {
public:
    ALCdevice_struct();
    // Waits for the device's thread (its owner has asked it to quit).
    virtual ~ALCdevice_struct();

    ALCdevice_struct(const ALCdevice_struct&) = delete;
    ALCdevice_struct& operator=(const ALCdevice_struct&) = delete;

    virtual void OpenPlayback(const char* name);
    virtual void StopPlayback();
    virtual void StartPlayback();
    virtual void StartMixThread();
    // Asks the mixing thread to quit; does not wait for it.
    virtual void StopMixThread();
    virtual void OpenCapture(int rate, int bytes);
    virtual void CloseCapture();
    // Between start and stop the capture delivers the recorded sound; outside
    // it, silence of the same length.
    virtual void StartCapture();
    virtual void StopCapture();
    // Moves up to `count` 16-bit samples out of the capture's ring buffer.
    virtual void ReadCaptureSamples(void* buffer, int count);
    // 16-bit samples waiting in the capture's ring buffer.
    virtual int GetCaptureSamples();

    int32_t attachedCount = 0;
    ALenum format = AL_FORMAT_STEREO16;
    int32_t frequency = 48000;
    int32_t updateSize = 1600;  // frames per block of the null device
    uint32_t listenerMask = 1;  // sources play here when their mask shares a bit

    // Panning, filled by `ALCdevice_SetupPanning` before mixing starts and
    // read-only afterwards.
    int32_t channelCount = 2;
    bool duplicateStereo = false;
    float channelMatrix[9][9] = {};
    int32_t channelMap[9] = {};  // the channel id each output slot carries
    float panningTable[512][9] = {};

    CThread* thread;
};

// Opens the platform's output device, or the silent null device when that
// fails (saying so on the output console); never null. The device is set up
// for panning and its mixing has started.
ALCdevice_struct* ALCdevice_OpenOutput();
// Stops the mixing thread and the playback, then deletes the device (which
// waits for the thread).
void ALCdevice_Close(ALCdevice_struct* device);

// Names of the capture devices: each ended by a zero byte, the list ended by
// an empty name. The text stays valid until the next call.
const char* ALCdevice_EnumerateCaptureDevices();
// Opens and starts the named capture device (exact name from the last
// list) recording mono 16-bit samples at 16000 per second into a ring buffer
// of two seconds; null when it is not listed or does not open.
ALCdevice_struct* ALCdevice_OpenCaptureDevice(const char* name);

// The configuration the panning set-up reads. Every key answers its default.
const char* AudioConfig_GetString(const char* block, const char* key, const char* defaultValue);
int AudioConfig_GetInt(const char* block, const char* key, int defaultValue);
