#pragma once
// Source spatialisation: the gain of a source on every output slot and its
// doppler ratio, read from the speaker panning table that each output device
// builds once when it is opened.
//
// Channel ids of the layer's nine-channel space: FL 0, FR 1, FC 2, LFE 3,
// BL 4, BR 5, BC 6, SL 7, SR 8. Pan angles are radians from straight ahead,
// positive to the right.

class ALCdevice_struct;
struct ALCcontext;
struct SourceEntry;

enum ALChannel : int {
    ALChannel_FrontLeft = 0,
    ALChannel_FrontRight = 1,
    ALChannel_FrontCenter = 2,
    ALChannel_LFE = 3,
    ALChannel_BackLeft = 4,
    ALChannel_BackRight = 5,
    ALChannel_BackCenter = 6,
    ALChannel_SideLeft = 7,
    ALChannel_SideRight = 8,
};

// Writes ten floats: the gain of every output slot below the device's channel
// count (the rest 0) and, in slot 9, the doppler ratio. `gain` is the
// source's gain parameter. Called with the context's lock held.
void ALu_ComputeSourceGains(const SourceEntry* source, const ALCcontext* context,
                            const ALCdevice_struct* device, float gain, float out[10]);

// Fills the device's panning fields from its format; called after the format
// is known and before the mixing thread starts.
void ALCdevice_SetupPanning(ALCdevice_struct* device);

// The angle of a pan index (0 to 511), single precision.
float ALu_PanIndexToAngle(int index);

// Applies the layout text configured under `key` to the first `count`
// speakers (see `ALCdevice_ApplyLayout`); an empty text changes nothing.
void ALCdevice_ParseLayout(const char* key, float* angles, int* channels, int count);
// Applies a layout text ("fl=-30, fr=30, ...": speaker names and angles in
// degrees, at most 255 characters used) to the first `count` speakers, then
// sorts them by angle. Bad entries are reported on the main console (naming
// `key`) and skipped.
void ALCdevice_ApplyLayout(const char* layout, const char* key, float* angles, int* channels, int count);
