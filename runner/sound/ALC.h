#pragma once
// Device-level calls of the sound layer: queries and the capture devices.
// Unsupported queries are reported on the main console.

#include "runner/sound/ALConstants.h"

class ALCdevice_struct;
typedef ALCdevice_struct ALCdevice;

// Only `ALC_CAPTURE_SAMPLES`: the 16-bit samples waiting on a capture device.
void alcGetIntegerv(ALCdevice* device, ALenum param, ALsizei size, ALint* values);
// `ALC_CAPTURE_DEVICE_SPECIFIER` without a device: the capture device names,
// each ended by a zero byte, the list ended by an empty name.
// `ALC_DEVICE_SPECIFIER` with a device: the device's name. Otherwise null.
const char* alcGetString(ALCdevice* device, ALenum param);

// Opens and starts recording mono 16-bit samples at 16000 per second from
// the named device (an exact name of the last list); the other arguments are
// not used. Null when the device is not listed or does not open.
ALCdevice* alcCaptureOpenDevice(const char* name, ALuint frequency, ALenum format, ALsizei bufferSize);
void alcCaptureStart(ALCdevice* device);
void alcCaptureStop(ALCdevice* device);
void alcCaptureSamples(ALCdevice* device, void* buffer, ALsizei samples);
// Stops recording and frees the device; always true.
ALboolean alcCaptureCloseDevice(ALCdevice* device);
