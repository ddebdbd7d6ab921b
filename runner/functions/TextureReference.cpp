/*
 * Checks that an argument of a `_multi` built-in is a one-row array and hands back that row's
 * elements and count. Otherwise it writes a console line and answers false.
 */
#include "runner/functions/TextureReference.h"

#include "runner/core/Console.h"
#include "runner/core/RefArray.h"
#include "runner/core/Value.h"

bool TextureReference_Row(const RValue* argument, const char* name, const char* what, const RValue** items,
                          int32_t* count)
{
    *items = nullptr;
    *count = 0;
    if (Value_Kind(argument) != VALUE_ARRAY) {
        MainConsole->Output("%s: parameter should be array of %s\n", name, what);
        return false;
    }
    const RefArray* array = argument->pArray;
    if (array == nullptr || array->rows == nullptr || array->rowCount != 1) {
        MainConsole->Output("%s: array parameter invalid\n", name);
        return false;
    }
    *items = array->rows[0].items;
    *count = array->rows[0].items != nullptr ? array->rows[0].length : 0;
    return true;
}
