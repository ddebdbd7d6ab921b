#pragma once
// Asset kinds that the rest of the engine asks about but that are not built
// yet: shaders. Each answers as a game that has none.

#include <cstdint>

// The index of the asset of that kind named exactly `name`; -1 for none.
int32_t Shader_FindByName(const char* name);
