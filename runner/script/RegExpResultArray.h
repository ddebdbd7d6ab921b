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

    // Append a copy; false (a RangeError thrown) once the array is at its
    // size cap, after which the caller stops.
    bool Append(const std::string& text);
    bool AppendValue(const RValue* value);
    uint32_t Count() const { return m_count; }
    VXObjectBase* Object() const { return m_array; }

private:
    VXObjectBase* m_array;
    uint32_t m_count = 0;
};
