#pragma once
// The arrays String and RegExp operations answer with (split pieces, exec
// and match results), filled front to back.

#include <cstdint>
#include <string>

struct RValue;
class VXObjectBase;

class JS_ResultArray {
public:
    // `*result` becomes a new empty array.
    explicit JS_ResultArray(RValue* result);

    void Append(const std::string& text);
    void AppendValue(const RValue* value);
    uint32_t Count() const { return m_count; }
    VXObjectBase* Object() const { return m_array; }

private:
    RValue* m_result;
    VXObjectBase* m_array;
    uint32_t m_count = 0;
};
