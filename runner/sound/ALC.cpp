/*
 * Passes the device-level calls on to the capture device object after null checks, and answers the
 * few queries it supports; any other query is logged on the main console and answers nothing. A
 * capture runs open, start, read samples, stop, close. Closing also stops the device and deletes
 * it, so the pointer must not be used afterwards.
 */
#include "runner/sound/ALC.h"

#include "runner/core/Console.h"
#include "runner/sound/device/ALCDevice.h"

// Only `values[0]` is ever written, so `size` just has to be at least 1. For an unsupported
// parameter the array is left untouched and no error code is recorded, only the console line.
void alcGetIntegerv(ALCdevice* device, ALenum param, ALsizei size, ALint* values)
{
    if (param != ALC_CAPTURE_SAMPLES) {
        MainConsole->Output("VUDeziRo alcGetIntegerv currently does not support parameter %d\n", param);
        return;
    }
    // A null device, null array or zero size makes this a no-op, without a console line.
    if (values != nullptr && size >= 1 && device != nullptr) values[0] = device->GetCaptureSamples();
}

const char* alcGetString(ALCdevice* device, ALenum param)
{
    switch (param) {
    case ALC_CAPTURE_DEVICE_SPECIFIER:
        // The list is only answered without a device; asking for the name of an open capture
        // device logs and returns null.
        if (device == nullptr) return ALCdevice_EnumerateCaptureDevices();
        MainConsole->Output("VUDeziRo alcGetString currently does not support getting the name of a device\n");
        return nullptr;
    case ALC_DEVICE_SPECIFIER:
        // Every non-null device answers the same fixed string; a null device answers null.
        return device != nullptr ? "VUDeziRO Device" : nullptr;
    default:
        MainConsole->Output("VUDeziRo alcGetIntegerv currently does not support parameter %d\n", param);
        return nullptr;
    }
}

ALCdevice* alcCaptureOpenDevice(const char* name, ALuint, ALenum, ALsizei)
{
    return ALCdevice_OpenCaptureDevice(name);
}

void alcCaptureStart(ALCdevice* device)
{
    if (device != nullptr) device->StartCapture();
}

void alcCaptureStop(ALCdevice* device)
{
    if (device != nullptr) device->StopCapture();
}

void alcCaptureSamples(ALCdevice* device, void* buffer, ALsizei samples)
{
    // A zero or negative sample count, a null destination or a null device does nothing.
    if (device != nullptr && buffer != nullptr && samples > 0) device->ReadCaptureSamples(buffer, samples);
}

ALboolean alcCaptureCloseDevice(ALCdevice* device)
{
    if (device != nullptr) {
        device->StopCapture();
        device->CloseCapture();
        // Nothing refers to a closed capture device again; keeping it would
        // leak one device per recording.
        delete device;
    }
    // The answer is 1 even for a null device.
    return 1;
}
