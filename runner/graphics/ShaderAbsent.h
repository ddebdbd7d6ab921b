#pragma once
// What drawing asks of the data file's shaders, which are not built yet:
// a layer's shader made active and reset, and whether a user shader is
// active. Until they are, the built-in shaders stay in use.

#include <cstdint>

// `shader_set` and `shader_reset`.
void Shader_Set(int32_t shader);
void Shader_Reset();
bool Shader_IsUserShaderActive();
