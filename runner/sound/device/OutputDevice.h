#pragma once
// How a platform mix format becomes the layer's device format.

#include "runner/sound/ALConstants.h"

// Float formats by channel count (2, 4, 6, 7, 8; any other count is taken as
// mono); integer formats of 16 or 8 bits the same way; any other integer
// width falls back to float stereo.
ALenum ALCdevice_FormatFromMix(bool isFloat, int bitsPerSample, int channels);
