#pragma once
// The silent output device: its thread mixes whole blocks of `updateSize`
// frames in step with the engine clock and throws them away, so that sources
// play and end in headless runs as they would on a real device.

#include "runner/sound/device/ALCDevice.h"

class ALCdevice_null : public ALCdevice_struct {
public:
    ~ALCdevice_null() override;
    void StartMixThread() override;

    void* mixBuffer = nullptr;  // made by the thread
};

// The body of a null device's thread, shared with an output device that has
// lost its platform device and goes on silently: mixes and advances one
// block each time the clock has moved a block's length on, until the thread
// is asked to quit. `mixBuffer` is made here when it is still null; its
// owner frees it.
void ALCdevice_RunSilentMixing(ALCdevice_struct* device, CThread* thread, void*& mixBuffer);
