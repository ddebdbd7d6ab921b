#pragma once
// 3-D models of the older 3-D built-ins: lists of drawing commands that
// scripts add one by one or load from a model text, replayed through the
// 3-D primitive builder into a graphics recording per texture the model is
// drawn with. Models are addressed by their slot in one table; an id
// outside it or on an empty slot is ignored everywhere. Main thread only.

#include "runner/graphics/Model3DText.h"

#include <cstdint>
#include <string>

int32_t Model_Create();
// Frees the commands and recordings; destroy also empties the slot.
void Model_Clear(int32_t id);
void Model_Destroy(int32_t id);
bool Model_Exists(int32_t id);
void Model_AddCommand(int32_t id, const ModelCommand& command);
// The commands, or null for no model.
const std::vector<ModelCommand>* Model_Commands(int32_t id);

// Replays (first draw with a texture) or reuses the recording for
// `texture` (-1, a texture id or a texture-page entry handle) and draws it
// moved by (x, y, z).
void Model_Draw(int32_t id, float x, float y, float z, int32_t texture);
// The number of recordings the model holds.
int32_t Model_RecordingCount(int32_t id);

// Model texts: the model is cleared first; false (the model left empty)
// when the text is not a version-100 model text.
bool Model_LoadText(int32_t id, const char* text, size_t size);
// The text of a model file.
std::string Model_FileText(int32_t id);

// Frees every model (game end, tests).
void Model_FreeAll();
