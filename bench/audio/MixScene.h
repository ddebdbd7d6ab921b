#pragma once
// One mixing scene for both sides of the comparison: looping positioned
// mono 16-bit voices around the listener, mixed into 48 kHz stereo float.

#include <cstdint>
#include <vector>

struct MixScene {
    int voices = 256;
    float pitch = 1.0f;
    double seconds = 10.0;
    int rate = 48000;
    int block = 1024;  // frames per mix call
    std::vector<int16_t> samples;  // one second of tone, 48 kHz mono

    // Voice i's position: around the listener at distances 1 to 10.
    void Position(int i, float* x, float* y, float* z) const;
};

// CPU seconds each side takes to mix the scene; the second answers -1 when
// OpenAL Soft cannot be loaded. `checksum` keeps the output from being
// optimised away and tells the two apart when printed.
double ProjectMixer_Seconds(const MixScene& scene, double* checksum);
double OpenAlSoft_Seconds(const MixScene& scene, double* checksum);
// The calling thread's CPU time in seconds.
double ThreadCpuSeconds();
