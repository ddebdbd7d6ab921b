#include "runner/graphics/gl/GLDriverHeap.h"

#include <malloc.h>

namespace {

// Above a frame's worth of the rasteriser's memory for the largest rooms
// measured (50,000 sprites free about 8 MB at a time), and the size of the
// largest block the heap serves rather than mapping it (see the page
// decoder), so that a freed page of pixels is not handed back either.
constexpr int kTrimThreshold = 32 << 20;

}  // namespace

// Allocators other than glibc's (a sanitiser's) refuse the option, which
// changes nothing else.
void GLDriver_KeepHeap() { mallopt(M_TRIM_THRESHOLD, kTrimThreshold); }
