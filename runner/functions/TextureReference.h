#pragma once
// Texture references of sprite frames and backgrounds as the texture
// built-ins resolve them: a texture id below the table's size, or the
// handle of a texture-page entry whose page is the id.

#include <cstdint>

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/Value.h"

struct GraphicsTexture;

// The texture object a reference leads to; null for -1, a released handle
// or an id without an entry.
GraphicsTexture* TextureReference_Resolve(int32_t reference);

// The elements of a one-row array argument of the `_multi` built-ins.
// False, with "<name>: parameter should be array of ..." or "<name>: array
// parameter invalid" on the main console, when the argument is not such an
// array; `what` names the elements ("sprite indices").
bool TextureReference_Row(const RValue* argument, const char* name, const char* what, const RValue** items,
                          int32_t* count);

// Calls `visit(index)` for each number of such a row, in order; an entry of
// another kind is reported ("<name>: array entry N has wrong type") and
// skipped. `visit` answers false to stop the walk.
template <typename Visit>
void TextureReference_ForEachIndex(const RValue* items, int32_t count, const char* name, Visit visit)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t kind = Value_Kind(&items[i]);
        if (kind != VALUE_NUMBER && kind != VALUE_INT32 && kind != VALUE_INT64 && kind != VALUE_BOOL) {
            MainConsole->Output("%s: array entry %d has wrong type\n", name, i);
            continue;
        }
        if (!visit(VXGI32(items, i)))
            return;
    }
}
