#pragma once
// The array arguments of the texture built-ins' `_multi` forms; the
// references they hold resolve through graphics/TextureReference.h.

#include <cstdint>

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/Value.h"
#include "runner/graphics/TextureReference.h"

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
