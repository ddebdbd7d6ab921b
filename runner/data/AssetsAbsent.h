#pragma once
// Asset kinds that the rest of the engine asks about but that are not built
// yet: paths, fonts, timelines and shaders. Each answers as a
// game that has none.

#include <cstdint>

// The index of the asset of that kind named exactly `name`; -1 for none.
int32_t Path_FindByName(const char* name);
int32_t Font_FindByName(const char* name);
int32_t TimeLine_FindByName(const char* name);
int32_t Shader_FindByName(const char* name);
// The timeline's name, or "<undefined>" for an index that names none.
const char* TimeLine_GetName(int32_t index);
