/*
 * Reads the JSON description with json-c and fails with a CDescriptionError whose message begins
 * with the value's path. CJsonFields records each key that Take or Require asks for, and
 * CheckAllKnown then fails on any key never asked for. For this to work, every field of an object
 * must be read before CheckAllKnown is called. The typed readers check the JSON type and range
 * before converting. The Opt helpers leave their output unchanged when the field is absent or
 * null.
 */
#include "tools/datafile/JsonFields.h"

#include <json-c/json.h>

#include <cmath>
#include <cstdlib>

namespace datafile {

namespace {

std::string RangeText(int64_t min, int64_t max)
{
    return "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max);
}

}  // namespace

// With an empty path, the message stands alone.
CDescriptionError::CDescriptionError(const std::string& path, const std::string& message)
    : std::runtime_error(path.empty() ? message : path + ": " + message)
{
}

void Json_Fail(const std::string& path, const std::string& message)
{
    throw CDescriptionError(path, message);
}

std::string Json_ChildPath(const std::string& path, const std::string& key)
{
    // An empty parent gives the bare key, and "rooms[1]" with "x" gives "rooms[1].x".
    return path.empty() ? key : path + "." + key;
}

std::string Json_ItemPath(const std::string& path, size_t index)
{
    return path + "[" + std::to_string(index) + "]";
}

CJsonFields::CJsonFields(json_object* node, std::string path) : m_node(node), m_path(std::move(path))
{
    if (!json_object_is_type(node, json_type_object))
        Json_Fail(m_path.empty() ? "(top level)" : m_path, "expected an object");
}

json_object* CJsonFields::Take(const char* key)
{
    // The key counts as known even when it is absent, so CheckAllKnown only flags keys that no
    // reader asked for. A field holding JSON null yields a null value, just like an absent one.
    m_known.insert(key);
    json_object* value = nullptr;
    return json_object_object_get_ex(m_node, key, &value) ? value : nullptr;
}

json_object* CJsonFields::Require(const char* key)
{
    json_object* value = Take(key);
    // A field set to JSON null is reported as missing too.
    if (!value)
        Json_Fail(PathOf(key), "missing");
    return value;
}

void CJsonFields::CheckAllKnown() const
{
    json_object_object_foreach(m_node, key, value)
    {
        (void)value;
        // Only the first unknown key is reported, in the object's own order.
        if (!m_known.count(key))
            Json_Fail(PathOf(key), "unknown field");
    }
}

int64_t Json_Int(json_object* value, const std::string& path, int64_t min, int64_t max)
{
    // Only JSON integers pass, so a number written as 3.0 is rejected.
    if (!json_object_is_type(value, json_type_int))
        Json_Fail(path, RangeText(min, max));
    // json-c clamps numbers beyond 64 bits, which are out of every range
    // used here.
    const int64_t n = json_object_get_int64(value);
    if (n < min || n > max)
        Json_Fail(path, RangeText(min, max));
    return n;
}

double Json_Number(json_object* value, const std::string& path)
{
    if (!json_object_is_type(value, json_type_int) && !json_object_is_type(value, json_type_double))
        Json_Fail(path, "expected a number");
    const double d = json_object_get_double(value);
    if (!std::isfinite(d))
        Json_Fail(path, "expected a finite number");
    return d;
}

std::string Json_Text(json_object* value, const std::string& path)
{
    if (!Json_IsText(value))
        Json_Fail(path, "expected a text");
    // The length comes from json-c rather than from the first zero, so an embedded zero byte is
    // found.
    std::string text(json_object_get_string(value), static_cast<size_t>(json_object_get_string_len(value)));
    // Texts in the data file end at their first zero byte.
    if (text.find('\0') != std::string::npos)
        Json_Fail(path, "text contains a zero character");
    return text;
}

uint32_t Json_Flag(json_object* value, const std::string& path)
{
    if (json_object_is_type(value, json_type_boolean))
        return json_object_get_boolean(value) ? 1 : 0;
    if (json_object_is_type(value, json_type_int)) {
        const int64_t n = json_object_get_int64(value);
        if (n == 0 || n == 1)
            return static_cast<uint32_t>(n);
    }
    // Integers other than 0 and 1, and every other type, end here.
    Json_Fail(path, "expected true, false, 0 or 1");
}

uint32_t Json_Word(json_object* value, const std::string& path)
{
    if (!Json_IsText(value))
        return static_cast<uint32_t>(Json_Int(value, path, 0, 0xFFFFFFFF));
    const std::string text = Json_Text(value, path);
    // Between three and ten characters with a "0x" prefix means one to eight hex digits, so the
    // value always fits 32 bits. A bare "0x" is rejected.
    const bool hex = text.size() > 2 && text.size() <= 10 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
                     text.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos;
    if (!hex)
        Json_Fail(path, "expected a number or hexadecimal text such as \"0xFFFFFF\"");
    return static_cast<uint32_t>(std::strtoul(text.c_str() + 2, nullptr, 16));
}

size_t Json_ArrayLength(json_object* value, const std::string& path)
{
    if (!json_object_is_type(value, json_type_array))
        Json_Fail(path, "expected an array");
    return json_object_array_length(value);
}

json_object* Json_ArrayItem(json_object* array, size_t index)
{
    return json_object_array_get_idx(array, index);
}

bool Json_IsText(json_object* value)
{
    return json_object_is_type(value, json_type_string);
}

void Json_OptFloat(CJsonFields& fields, const char* key, float& out)
{
    if (json_object* v = fields.Take(key)) {
        const double d = Json_Number(v, fields.PathOf(key));
        // The range is checked before the cast because converting an out-of-range double to float
        // is undefined.
        if (std::fabs(d) > std::numeric_limits<float>::max())
            Json_Fail(fields.PathOf(key), "out of single-precision range");
        out = static_cast<float>(d);
    }
}

void Json_OptFlag(CJsonFields& fields, const char* key, uint32_t& out)
{
    if (json_object* v = fields.Take(key))
        out = Json_Flag(v, fields.PathOf(key));
}

void Json_OptText(CJsonFields& fields, const char* key, std::string& out)
{
    if (json_object* v = fields.Take(key))
        out = Json_Text(v, fields.PathOf(key));
}

void Json_OptWord(CJsonFields& fields, const char* key, uint32_t& out)
{
    if (json_object* v = fields.Take(key))
        out = Json_Word(v, fields.PathOf(key));
}

uint32_t Json_OptBlend(CJsonFields& fields)
{
    uint32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
    Json_OptWord(fields, "colour", blend);
    Json_OptFloat(fields, "alpha", alpha);
    if (blend > 0xFFFFFF)
        Json_Fail(fields.PathOf("colour"), "expected a blend colour up to 0xFFFFFF (alpha is its own field)");
    // The negated test also rejects a NaN alpha.
    if (!(alpha >= 0.0f && alpha <= 1.0f))
        Json_Fail(fields.PathOf("alpha"), "expected a number from 0 to 1");
    // For example, colour 0xFF8800 with alpha 0.5 gives lround(127.5) = 128, so the word is
    // 0x80FF8800.
    return blend | static_cast<uint32_t>(std::lround(alpha * 255.0f)) << 24;
}

}  // namespace datafile
