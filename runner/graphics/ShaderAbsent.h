#pragma once
// What drawing and error reports ask of the data file's shaders, which are
// not built yet: a layer's shader made active and reset, whether a user
// shader is active, and, while a shader's compile failure is being
// reported, its name and whether its fragment stage failed. Until they
// are, the built-in shaders stay in use and no failure is being reported.

#include <cstdint>

// `shader_set` and `shader_reset`.
void Shader_Set(int32_t shader);
void Shader_Reset();
bool Shader_IsUserShaderActive();

// Null while no failure is being reported.
const char* Shader_FailedName();
bool Shader_FailedIsFragment();
