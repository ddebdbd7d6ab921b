#pragma once
// Backgrounds added and replaced at run time from image files and URLs.

#include <cstdint>

// A name beginning "http://" or "https://" (exactly so) is fetched: the
// index is answered at once and the picture arrives with the image loaded
// event (60). Other names are looked for in the save area, then beside the
// game; a failed load gives -1.
int32_t Background_Add(const char* name, bool removeBackground, bool smooth, bool preload);
// A fetched replacement answers false at once and fills the slot later.
bool Background_Replace(int32_t index, const char* name, bool removeBackground, bool smooth, bool preload);
