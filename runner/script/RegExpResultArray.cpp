/*
 * Wraps a new script array as the caller's result value and appends texts or values to it in
 * order, counting each push that succeeded.
 */
#include "runner/script/RegExpResultArray.h"

#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/script/ScriptArray.h"

JS_ResultArray::JS_ResultArray(RValue* result) : m_array(JS_NewArrayObject(0))
{
    Value_Release(result);
    result->kind = VALUE_OBJECT;
    result->pObject = m_array;
    result->flags = 0;
}

bool JS_ResultArray::Append(const std::string& text)
{
    RValue value;
    Value_SetString(&value, text.c_str());
    const bool done = AppendValue(&value);
    Value_Release(&value);
    return done;
}

bool JS_ResultArray::AppendValue(const RValue* value)
{
    if (!JS_ArrayPush(m_array, value))
        return false;
    // Count() counts only pushes that succeeded, so a failed push leaves it unchanged.
    ++m_count;
    return true;
}
