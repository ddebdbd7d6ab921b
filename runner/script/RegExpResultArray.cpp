#include "runner/script/RegExpResultArray.h"

#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/script/ScriptObject.h"

// Until the array objects exist, a plain object of class "Array" with
// index properties and a "length".
JS_ResultArray::JS_ResultArray(RValue* result) : m_result(result), m_array(JS_NewPlainObject())
{
    m_array->m_className = "Array";
    Value_Release(result);
    result->kind = VALUE_OBJECT;
    result->pObject = m_array;
    result->flags = 0;
    RValue length;
    length.kind = VALUE_NUMBER;
    length.val = 0.0;
    JS_AddProperty(m_array, "length", &length, PROPERTY_WRITABLE);
}

void JS_ResultArray::Append(const std::string& text)
{
    RValue value;
    Value_SetString(&value, text.c_str());
    AppendValue(&value);
    Value_Release(&value);
}

void JS_ResultArray::AppendValue(const RValue* value)
{
    JS_AddProperty(m_array, std::to_string(m_count).c_str(), value, PROPERTY_ALL);
    ++m_count;
    RValue length;
    length.kind = VALUE_NUMBER;
    length.val = double(m_count);
    JS_AddProperty(m_array, "length", &length, PROPERTY_WRITABLE);
}
