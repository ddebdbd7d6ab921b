/*
 * Base bodies shared by every device. The constructor makes the thread object each device owns,
 * and the destructor joins and deletes it, so the thread must already have been asked to quit
 * (StopMixThread does that) or the join keeps waiting. The other operations do nothing, capture
 * reports no samples, and each configuration key answers its default.
 */
#include "runner/sound/device/ALCDevice.h"

#include "runner/core/Thread.h"

ALCdevice_struct::ALCdevice_struct() : thread(new CThread) {}

ALCdevice_struct::~ALCdevice_struct()
{
    thread->Join();
    delete thread;
}

void ALCdevice_struct::OpenPlayback(const char*) {}
void ALCdevice_struct::StopPlayback() {}
void ALCdevice_struct::StartPlayback() {}
void ALCdevice_struct::StartMixThread() {}

void ALCdevice_struct::StopMixThread()
{
    thread->RequestQuit();
}

void ALCdevice_struct::OpenCapture(int, int) {}
void ALCdevice_struct::CloseCapture() {}
void ALCdevice_struct::StartCapture() {}
void ALCdevice_struct::StopCapture() {}
void ALCdevice_struct::ReadCaptureSamples(void*, int) {}

int ALCdevice_struct::GetCaptureSamples()
{
    return 0;
}

const char* AudioConfig_GetString(const char*, const char*, const char* defaultValue)
{
    return defaultValue;
}

int AudioConfig_GetInt(const char*, const char*, int defaultValue)
{
    return defaultValue;
}
