#pragma once
// Sample layout of the format enums the layer knows. Both answer 0 for any
// other value, so a caller can treat "unknown" and "no bytes" alike.

#include "runner/sound/ALConstants.h"

int ALformat_BytesPerSample(ALenum format);
int ALformat_Channels(ALenum format);
