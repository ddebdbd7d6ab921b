#include "runner/data/AssetsAbsent.h"

// Answers for paths, whose Parts come later: no name is known.
int32_t Path_FindByName(const char*) { return -1; }

// Answers for fonts, whose Parts come later: no name is known.
int32_t Font_FindByName(const char*) { return -1; }

// Answers for timelines, whose Parts come later: no name is known.
int32_t TimeLine_FindByName(const char*) { return -1; }

// Answers for the data file's shaders, whose Parts come later: no name is known.
int32_t Shader_FindByName(const char*) { return -1; }

// Answers for timelines, whose Parts come later: no index names a timeline.
const char* TimeLine_GetName(int32_t) { return "<undefined>"; }
