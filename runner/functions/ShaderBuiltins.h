#pragma once
// The shader built-ins of scripts: choosing the game's shaders, finding
// and setting their uniforms and samplers, and binding textures to the
// stages their samplers read.

#include <cstdint>

struct RValue;

void Shader_RegisterBuiltins();

// For compiled code: (uniform, up to four reals) as `shader_set_uniform_f`.
void Shader_SetUniformFFromArgs(int argc, const RValue* args);
