// Checked reading of a JSON description with json-c. Every reader knows
// the path of the value it reads ("rooms[1].instances[0].x") and throws
// CDescriptionError with that path when the value is missing, of the wrong
// type or out of range. Objects refuse fields nobody asked for, so a
// misspelt key is reported instead of silently ignored.
#pragma once

#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>

struct json_object;

namespace datafile {

class CDescriptionError : public std::runtime_error {
public:
    CDescriptionError(const std::string& path, const std::string& message);
};

[[noreturn]] void Json_Fail(const std::string& path, const std::string& message);

std::string Json_ChildPath(const std::string& path, const std::string& key);
std::string Json_ItemPath(const std::string& path, size_t index);

// The fields of one JSON object.
class CJsonFields {
public:
    CJsonFields(json_object* node, std::string path);

    // The value of a field and marks it as known; null when the field is
    // absent or JSON null.
    json_object* Take(const char* key);
    // As Take, but a missing field is an error.
    json_object* Require(const char* key);
    std::string PathOf(const std::string& key) const { return Json_ChildPath(m_path, key); }
    // Fails on the first field that no Take asked for.
    void CheckAllKnown() const;

private:
    json_object* m_node;
    std::string m_path;
    std::set<std::string> m_known;
};

int64_t Json_Int(json_object* value, const std::string& path, int64_t min, int64_t max);
double Json_Number(json_object* value, const std::string& path);
std::string Json_Text(json_object* value, const std::string& path);
// true, false, 0 or 1.
uint32_t Json_Flag(json_object* value, const std::string& path);
// A 32-bit word given as a number or as hexadecimal text ("0xFF8800").
uint32_t Json_Word(json_object* value, const std::string& path);
// The length of an array (failing for anything else).
size_t Json_ArrayLength(json_object* value, const std::string& path);
json_object* Json_ArrayItem(json_object* array, size_t index);
bool Json_IsText(json_object* value);

// Optional fields: out keeps its value when the field is absent.
template <class T>
void Json_OptInt(CJsonFields& fields, const char* key, T& out)
{
    if (json_object* v = fields.Take(key))
        out = static_cast<T>(Json_Int(v, fields.PathOf(key), std::numeric_limits<T>::min(),
                                      std::numeric_limits<T>::max()));
}
void Json_OptFloat(CJsonFields& fields, const char* key, float& out);
void Json_OptFlag(CJsonFields& fields, const char* key, uint32_t& out);
void Json_OptText(CJsonFields& fields, const char* key, std::string& out);
void Json_OptWord(CJsonFields& fields, const char* key, uint32_t& out);
// The optional "colour" and "alpha" fields as one blend word: alpha x 255
// in the top byte (white and opaque when absent).
uint32_t Json_OptBlend(CJsonFields& fields);

}  // namespace datafile
