#include "runner/graphics/ShaderAbsent.h"

// Answers for the data file's shaders, still to be built: the built-in shaders stay in use.
void Shader_Set(int32_t) {}

// Answers for the data file's shaders, still to be built: the built-in shaders stay in use.
void Shader_Reset() {}

// Answers for the data file's shaders, still to be built: none is ever active.
bool Shader_IsUserShaderActive() { return false; }
// Answers for the data file's shaders, still to be built: none failed.
const char* Shader_FailedName() { return nullptr; }

// Answers for the data file's shaders, still to be built: no stage failed.
bool Shader_FailedIsFragment() { return false; }
