#include "runner/data/AssetsAbsent.h"

// Answers for the data file's shaders, still to be built: no name is known.
int32_t Shader_FindByName(const char*) { return -1; }
