#pragma once
// Texture references of sprite frames and backgrounds as the texture
// built-ins resolve them: a texture id below the table's size, or the
// handle of a texture-page entry whose page is the id.

#include <cstdint>

struct GraphicsTexture;
struct RValue;

// The texture object a reference leads to; null for -1, a released handle
// or an id without an entry.
GraphicsTexture* TextureReference_Resolve(int32_t reference);

// The elements of a one-row array argument of the `_multi` built-ins.
// False, with "<name>: parameter should be array of ..." or "<name>: array
// parameter invalid" on the main console, when the argument is not such an
// array; `what` names the elements ("sprite indices").
bool TextureReference_Row(const RValue* argument, const char* name, const char* what, const RValue** items,
                          int32_t* count);
