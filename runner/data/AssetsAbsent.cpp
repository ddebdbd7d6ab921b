#include "runner/data/AssetsAbsent.h"

// Answers for paths, still to be built: no name is known.
int32_t Path_FindByName(const char*) { return -1; }

// Answers for fonts, still to be built: no name is known.
int32_t Font_FindByName(const char*) { return -1; }

// Answers for timelines, still to be built: no name is known.
int32_t TimeLine_FindByName(const char*) { return -1; }

// Answers for the data file's shaders, still to be built: no name is known.
int32_t Shader_FindByName(const char*) { return -1; }

// Answers for timelines, still to be built: no index names a timeline.
const char* TimeLine_GetName(int32_t) { return "<undefined>"; }
