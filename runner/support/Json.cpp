#include "runner/support/Json.h"

#include <json-c/json.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "runner/core/Arguments.h"
#include "runner/support/CsvLoader.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/RefArray.h"
#include "runner/object/ZipUnzip.h"
#include "runner/script/ExceptionDispatch.h"
#include "runner/script/PropertyIterator.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/support/DSList.h"
#include "runner/support/DSMap.h"
#include "runner/support/JsonScan.h"
#include "runner/support/SupportAbsent.h"

namespace {

// A tree of maps, lists and objects is written recursively, with a frame
// per level several times a reader's (and larger again under the
// sanitizers): 1,024 levels stay well inside a thread's stack; deeper is
// refused as nesting too deep.
constexpr int kJsonMaxDepth = 1024;

// The maps, lists, arrays and script objects being converted, innermost
// last: meeting one of them again means the tree holds itself.
struct JsonWalk {
    std::vector<const void*> open;
    bool failed = false;
    const char* why = nullptr;
    // Reals in their shortest round-trip digits rather than json_encode's
    // six decimals.
    bool exactReals = false;
};

json_object* JsonFromMap(const CDS_Map* map, JsonWalk& walk);
json_object* JsonFromList(const CDS_List* list, JsonWalk& walk);
json_object* JsonFromObject(VXObjectBase* object, JsonWalk& walk);

// Reals as "%lf" (six decimals), or exact when the walk asks. JSON has no
// spelling for NaN and the infinities, so they are written as null: the
// text stays JSON that any reader takes.
json_object* JsonNewReal(double value, bool exact)
{
    if (!std::isfinite(value))
        return nullptr;
    char text[400];
    if (exact)
        *std::to_chars(text, text + sizeof text - 1, value).ptr = '\0';
    else
        std::snprintf(text, sizeof text, "%lf", value);
    return json_object_new_double_s(value, text);
}

// `text` with every byte sequence that is not well-formed UTF-8 replaced by
// U+FFFD, one for each maximal ill-formed part (overlong forms, surrogates
// and code points past U+10FFFF included): a JSON text must be UTF-8.
std::string JsonWellFormedText(const char* text)
{
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    const auto* at = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
    while (*at != 0) {
        const unsigned char lead = *at;
        if (lead < 0x80) {
            out += char(lead);
            ++at;
            continue;
        }
        // Continuation bytes wanted, and the range of the first one.
        int need = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        int got = 1;
        while (got <= need && at[got] >= (got == 1 ? low : 0x80) && at[got] <= (got == 1 ? high : 0xBF))
            ++got;
        if (need > 0 && got == need + 1)
            out.append(reinterpret_cast<const char*>(at), size_t(got));
        else
            out += kReplacement;
        at += got;
    }
    return out;
}

// `scriptObject` tells a script object from a map, list or engine array in
// the reason given.
// `text` itself when it is plain ASCII, as most keys and texts are; else
// its well-formed copy, kept in `scratch`.
const char* JsonSafeText(const char* text, std::string& scratch)
{
    const char* plain = text != nullptr ? text : "";
    for (const char* at = plain; *at != 0; ++at) {
        if (static_cast<unsigned char>(*at) >= 0x80) {
            scratch = JsonWellFormedText(plain);
            return scratch.c_str();
        }
    }
    return plain;
}

bool JsonEnter(JsonWalk& walk, const void* structure, bool scriptObject = false)
{
    for (const void* open : walk.open)
        if (open == structure) {
            walk.failed = true;
            walk.why = scriptObject ? "an object holds itself" : "a map or list holds itself";
            return false;
        }
    if (walk.open.size() >= size_t(kJsonMaxDepth)) {
        walk.failed = true;
        walk.why = scriptObject ? "objects nest too deep" : "maps and lists nest too deep";
        return false;
    }
    walk.open.push_back(structure);
    return true;
}

json_object* JsonFromValue(const RValue* value, JsonWalk& walk)
{
    if ((value->kind & DS_MARK_MAP) != 0) {
        const auto* map = static_cast<const CDS_Map*>(DsTable_Get(&DsMapTable, Value_ToInt32(value)));
        return map != nullptr ? JsonFromMap(map, walk) : nullptr;
    }
    if ((value->kind & DS_MARK_LIST) != 0) {
        const auto* list = static_cast<const CDS_List*>(DsTable_Get(&DsListTable, Value_ToInt32(value)));
        return list != nullptr ? JsonFromList(list, walk) : nullptr;
    }
    switch (Value_Kind(value)) {
    case VALUE_NUMBER:
        return JsonNewReal(value->val, walk.exactReals);
    case VALUE_STRING: {
        std::string scratch;
        return json_object_new_string(JsonSafeText(Value_GetCString(value), scratch));
    }
    case VALUE_ARRAY: {
        json_object* array = json_object_new_array();
        const RefArray* items = value->pArray;
        if (items == nullptr || !JsonEnter(walk, items))
            return array;
        for (int32_t row = 0; row < items->rowCount && !walk.failed; ++row)
            for (int32_t i = 0; i < items->rows[row].length; ++i)
                json_object_array_add(array, JsonFromValue(&items->rows[row].items[i], walk));
        walk.open.pop_back();
        return array;
    }
    case VALUE_PTR: {
        char text[32];
        std::snprintf(text, sizeof text, "%p", value->ptr);
        return json_object_new_string(text);
    }
    case VALUE_INT32:
        return json_object_new_int(value->v32);
    case VALUE_INT64:
        // Kept at 64 bits: ids and hashes games store this way survive.
        return json_object_new_int64(value->v64);
    case VALUE_BOOL:
        return json_object_new_boolean(value->val != 0.0);
    case VALUE_OBJECT:
        return value->pObject != nullptr ? JsonFromObject(value->pObject, walk) : nullptr;
    default:
        return nullptr;  // undefined and the kinds without a JSON form: null
    }
}

json_object* JsonFromMap(const CDS_Map* map, JsonWalk& walk)
{
    json_object* object = json_object_new_object();
    if (!JsonEnter(walk, map))
        return object;
    struct Pair {
        json_object* object;
        JsonWalk* walk;
        const RValue* key;
    } pair{object, &walk, nullptr};
    // The collector's walk hands over key, then value, in iteration order.
    map->VisitValues(
        [](const RValue* value, void* context) {
            auto* p = static_cast<Pair*>(context);
            if (p->walk->failed)
                return;
            if (p->key == nullptr) {
                p->key = value;
                return;
            }
            std::string key;
            if (Value_Kind(p->key) == VALUE_STRING) {
                key = Value_GetCString(p->key) != nullptr ? Value_GetCString(p->key) : "";
            } else {
                int32_t capacity = 64;
                char* start = static_cast<char*>(MemoryManager_Alloc(uint32_t(capacity), __FILE__, __LINE__, true));
                char* cursor = start;
                Value_AppendText(&cursor, &start, &capacity, p->key);
                key = start;
                MemoryManager_Free(start);
            }
            json_object_object_add(p->object, JsonWellFormedText(key.c_str()).c_str(), JsonFromValue(value, *p->walk));
            p->key = nullptr;
        },
        &pair);
    walk.open.pop_back();
    return object;
}

json_object* JsonFromList(const CDS_List* list, JsonWalk& walk)
{
    json_object* array = json_object_new_array();
    if (!JsonEnter(walk, list))
        return array;
    for (int32_t i = 0; i < list->GetSize() && !walk.failed; ++i)
        json_object_array_add(array, JsonFromValue(list->GetItem(i), walk));
    walk.open.pop_back();
    return array;
}

// A script object's own enumerable properties, read without calling
// getters (an accessor property gives its accessor object).
json_object* JsonFromObject(VXObjectBase* object, JsonWalk& walk)
{
    json_object* json = json_object_new_object();
    if (!JsonEnter(walk, object, true))
        return json;
    CPropertyIterator names(object, PROPERTY_ENUMERABLE);
    RValue name;
    while (!walk.failed && names.Next(&name)) {
        const char* key = Value_GetCString(&name);
        RValue member;
        JS_GetProperty(object, &member, key != nullptr ? key : "");
        std::string scratch;
        json_object_object_add(json, JsonSafeText(key, scratch), JsonFromValue(&member, walk));
        Value_Release(&member);
    }
    Value_Release(&name);
    walk.open.pop_back();
    return json;
}

// json-c's spaced text of a script value, written straight from the value
// with the same walk, checks and spellings as JsonFromValue and json-c's
// serialiser, without building json-c's tree. False where json-c must
// decide: a value marked as a map or list, an object with elements or with
// a key that had to be repaired (json-c would merge equal keys).
class JsonTextWriter {
public:
    explicit JsonTextWriter(JsonWalk& walk) : walk_(walk) {}

    bool Value(const RValue* value)
    {
        if ((value->kind & DS_MARK_MAP) != 0) {
            const auto* map = static_cast<const CDS_Map*>(DsTable_Get(&DsMapTable, Value_ToInt32(value)));
            if (map == nullptr) {
                out += "null";
                return true;
            }
            return Map(map);
        }
        if ((value->kind & DS_MARK_LIST) != 0) {
            const auto* list = static_cast<const CDS_List*>(DsTable_Get(&DsListTable, Value_ToInt32(value)));
            if (list == nullptr) {
                out += "null";
                return true;
            }
            return List(list);
        }
        switch (Value_Kind(value)) {
        case VALUE_NUMBER: {
            if (!std::isfinite(value->val)) {
                out += "null";
                return true;
            }
            char text[400];
            if (walk_.exactReals)
                out.append(text, std::to_chars(text, text + sizeof text, value->val).ptr);
            else  // "%lf", as the standard defines this form of to_chars
                out.append(text, std::to_chars(text, text + sizeof text, value->val, std::chars_format::fixed, 6).ptr);
            return true;
        }
        case VALUE_STRING: {
            std::string scratch;
            Quoted(JsonSafeText(Value_GetCString(value), scratch));
            return true;
        }
        case VALUE_ARRAY:
            return Array(value->pArray);
        case VALUE_PTR: {
            char text[32];
            std::snprintf(text, sizeof text, "%p", value->ptr);
            Quoted(text);
            return true;
        }
        case VALUE_INT32:
            out += std::to_string(value->v32);
            return true;
        case VALUE_INT64:
            out += std::to_string(value->v64);
            return true;
        case VALUE_BOOL:
            out += value->val != 0.0 ? "true" : "false";
            return true;
        case VALUE_OBJECT:
            if (value->pObject == nullptr) {
                out += "null";
                return true;
            }
            return Object(value->pObject);
        default:
            out += "null";
            return true;
        }
    }

    std::string out;

private:
    // json_escape_str: the two-letter escapes, "/" escaped, other control
    // characters as \u00xx; every other byte as it is.
    void Quoted(const char* text)
    {
        static const char kHex[] = "0123456789abcdef";
        out += '"';
        for (const unsigned char* at = reinterpret_cast<const unsigned char*>(text); *at != 0; ++at) {
            switch (*at) {
            case '\b': out += "\\b"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\f': out += "\\f"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '/': out += "\\/"; break;
            default:
                if (*at < ' ') {
                    out += "\\u00";
                    out += kHex[*at >> 4];
                    out += kHex[*at & 0xF];
                } else {
                    out += char(*at);
                }
            }
        }
        out += '"';
    }

    bool Array(const RefArray* items)
    {
        out += '[';
        bool any = false;
        if (items != nullptr && JsonEnter(walk_, items)) {
            for (int32_t row = 0; row < items->rowCount && !walk_.failed; ++row)
                for (int32_t i = 0; i < items->rows[row].length; ++i) {
                    out += any ? ", " : " ";
                    any = true;
                    if (!Value(&items->rows[row].items[i]))
                        return false;
                }
            walk_.open.pop_back();
        }
        out += " ]";
        return true;
    }

public:
    bool List(const CDS_List* list)
    {
        out += '[';
        bool any = false;
        if (JsonEnter(walk_, list)) {
            for (int32_t i = 0; i < list->GetSize() && !walk_.failed; ++i) {
                out += any ? ", " : " ";
                any = true;
                if (!Value(list->GetItem(i)))
                    return false;
            }
            walk_.open.pop_back();
        }
        out += " ]";
        return true;
    }

    // Keys as JsonFromMap spells them; two keys of the same text (a number
    // and its digits) are json-c's to merge.
    bool Map(const CDS_Map* map)
    {
        out += '{';
        bool any = false;
        if (JsonEnter(walk_, map)) {
            std::vector<const RValue*> pairs;
            map->VisitValues(
                [](const RValue* value, void* context) {
                    static_cast<std::vector<const RValue*>*>(context)->push_back(value);
                },
                &pairs);
            // Keys of one text can only come from keys of other kinds or from
            // repaired text: only then are they checked.
            bool plainKeys = true;
            for (size_t i = 0; i + 1 < pairs.size() && plainKeys; i += 2) {
                const char* text = Value_Kind(pairs[i]) == VALUE_STRING ? Value_GetCString(pairs[i]) : nullptr;
                std::string scratch;
                plainKeys = text != nullptr && JsonSafeText(text, scratch) == text;
            }
            std::unordered_set<std::string> seen;
            for (size_t i = 0; i + 1 < pairs.size() && !walk_.failed; i += 2) {
                const RValue* key = pairs[i];
                if (plainKeys) {
                    out += any ? ", " : " ";
                    any = true;
                    Quoted(Value_GetCString(key));
                    out += ": ";
                    if (!Value(pairs[i + 1]))
                        return false;
                    continue;
                }
                std::string text;
                if (Value_Kind(key) == VALUE_STRING) {
                    text = Value_GetCString(key) != nullptr ? Value_GetCString(key) : "";
                } else {
                    int32_t capacity = 64;
                    char* start = static_cast<char*>(MemoryManager_Alloc(uint32_t(capacity), __FILE__, __LINE__, true));
                    char* cursor = start;
                    Value_AppendText(&cursor, &start, &capacity, key);
                    text = start;
                    MemoryManager_Free(start);
                }
                text = JsonWellFormedText(text.c_str());
                if (!seen.insert(text).second)
                    return false;
                out += any ? ", " : " ";
                any = true;
                Quoted(text.c_str());
                out += ": ";
                if (!Value(pairs[i + 1]))
                    return false;
            }
            walk_.open.pop_back();
        }
        out += " }";
        return true;
    }

private:
    bool Object(VXObjectBase* object)
    {
        // Element names could meet a property of the same name: json-c
        // would keep one, so keys are checked when there are elements.
        VXObjectBase* store = JS_ElementStore(object);
        const bool checkKeys = store != nullptr && store->m_slotCount > 0;
        std::unordered_set<std::string> seen;
        out += '{';
        bool any = false;
        if (JsonEnter(walk_, object, true)) {
            CPropertyIterator names(object, PROPERTY_ENUMERABLE);
            RValue name;
            bool done = true;
            while (!walk_.failed && names.Next(&name)) {
                const char* key = Value_GetCString(&name);
                std::string scratch;
                const char* safe = JsonSafeText(key, scratch);
                if (!scratch.empty() || (checkKeys && !seen.insert(safe).second)) {
                    done = false;
                    break;
                }
                RValue member;
                JS_GetProperty(object, &member, key != nullptr ? key : "");
                out += any ? ", " : " ";
                any = true;
                Quoted(safe);
                out += ": ";
                done = Value(&member);
                Value_Release(&member);
                if (!done)
                    break;
            }
            Value_Release(&name);
            if (!done)
                return false;
            walk_.open.pop_back();
        }
        out += " }";
        return true;
    }

    JsonWalk& walk_;
};

// Encodes map `mapId` into `*text`; `*failure` names why a tree that holds
// itself or nests too deep was refused (nothing is reported here).
bool JsonEncodeMap(int32_t mapId, char** text, const char** failure)
{
    MemoryManager_Free(*text);
    *text = nullptr;
    DsLock lock;
    CDS_Map* map = DsMap_Get(mapId);
    if (map == nullptr)
        return false;
    {
        JsonWalk walk;
        JsonTextWriter writer(walk);
        if (writer.Map(map)) {
            if (walk.failed) {
                *failure = walk.why;
                return false;
            }
            *text = static_cast<char*>(MemoryManager_Alloc(uint32_t(writer.out.size() + 1), __FILE__, __LINE__, false));
            std::memcpy(*text, writer.out.c_str(), writer.out.size() + 1);
            return true;
        }
    }
    JsonWalk walk;
    json_object* object = JsonFromMap(map, walk);
    if (walk.failed) {
        json_object_put(object);
        *failure = walk.why;
        return false;
    }
    const char* json = json_object_to_json_string_ext(object, JSON_C_TO_STRING_SPACED);
    const size_t length = std::strlen(json);
    *text = static_cast<char*>(MemoryManager_Alloc(uint32_t(length + 1), __FILE__, __LINE__, false));
    std::memcpy(*text, json, length + 1);
    json_object_put(object);
    return true;
}

void JsonReportFailure(const char* why)
{
    char message[128];
    std::snprintf(message, sizeof message, "json_encode - %s", why);
    // With script objects the failure is the script's to catch.
    if (JS_RuntimeReady())
        JS_ThrowTypeError(message);
    else
        Error_Show(message, false);
}

RValue JsonMarked(int32_t id, uint32_t mark)
{
    RValue value = Ds_NumberValue(double(id));
    value.kind |= mark;
    return value;
}

void JsonFillMap(CDS_Map* map, json_object* object);
void JsonFillList(CDS_List* list, json_object* array);

// The script value of a JSON value; objects and arrays become new marked
// maps and lists.
RValue JsonUndefined()
{
    RValue value;
    value.kind = VALUE_UNDEFINED;
    return value;
}

RValue JsonToValue(json_object* json)
{
    switch (json_object_get_type(json)) {
    case json_type_object: {
        int32_t id = DsMap_Create();
        JsonFillMap(DsMap_Get(id), json);
        return JsonMarked(id, DS_MARK_MAP);
    }
    case json_type_array: {
        int32_t id = DsList_Create();
        JsonFillList(static_cast<CDS_List*>(DsTable_Get(&DsListTable, id)), json);
        return JsonMarked(id, DS_MARK_LIST);
    }
    case json_type_boolean:
        return Ds_NumberValue(json_object_get_boolean(json) ? 1.0 : 0.0);
    case json_type_double:
        return Ds_NumberValue(json_object_get_double(json));
    case json_type_int:
        return Ds_NumberValue(double(json_object_get_int64(json)));
    case json_type_string:
        return Ds_TextValue(json_object_get_string(json));
    default:
        return JsonUndefined();
    }
}

void JsonFillMap(CDS_Map* map, json_object* object)
{
    json_object_object_foreach(object, key, member)
    {
        if (member == nullptr)
            continue;  // null members are left out
        RValue keyValue = Ds_TextValue(key);
        RValue value = JsonToValue(member);
        map->Add(&keyValue, &value);
        Value_Release(&keyValue);
        Value_Release(&value);
    }
}

void JsonFillList(CDS_List* list, json_object* array)
{
    const size_t count = json_object_array_length(array);
    for (size_t i = 0; i < count; ++i) {
        RValue value = JsonToValue(json_object_array_get_idx(array, i));
        list->Add(&value);
        Value_Release(&value);
    }
}

// json_tokener_parse with the nesting limit JSON.parse has.
json_object* JsonParseText(const char* text)
{
    json_tokener* tokener = json_tokener_new_ex(JSON_MAX_NESTING);
    json_object* parsed = json_tokener_parse_ex(tokener, text, -1);
    if (json_tokener_get_error(tokener) != json_tokener_success) {
        json_object_put(parsed);
        parsed = nullptr;
    }
    json_tokener_free(tokener);
    return parsed;
}

// The maps, lists and values of JSON text read directly (JsonScan.h), the
// same that JsonToValue makes of json-c's tree. Runs under "DsMutex".
// `out`, which holds nothing to release, takes `value` over with its count.
void JsonPlace(RValue* out, const RValue& value)
{
    out->v64 = value.v64;
    out->flags = value.flags;
    out->kind = value.kind;
}

struct DsValueBuilder {
    static void Null(RValue* out) { JsonPlace(out, JsonUndefined()); }
    static void Bool(RValue* out, bool value) { JsonPlace(out, Ds_NumberValue(value ? 1.0 : 0.0)); }
    static void Number(RValue* out, double value) { JsonPlace(out, Ds_NumberValue(value)); }
    static void String(RValue* out, const char* text) { JsonPlace(out, Ds_TextValue(text)); }
    static void BeginObject(RValue* out) { JsonPlace(out, JsonMarked(DsMap_Create(), DS_MARK_MAP)); }
    // Null members are left out. A repeated key is json-c's to settle (it
    // keeps the last value in the first one's place).
    static bool Member(RValue* object, const char* key, RValue* value, bool isNull)
    {
        if (isNull)
            return true;
        CDS_Map* map = DsMap_Get(Value_ToInt32(object));
        RValue keyValue = Ds_TextValue(key);
        const bool added = map != nullptr && map->Add(&keyValue, value);
        Value_Release(&keyValue);
        if (added)
            Value_Release(value);
        else
            Discard(value);
        return added;
    }
    static void BeginArray(RValue* out) { JsonPlace(out, JsonMarked(DsList_Create(), DS_MARK_LIST)); }
    static bool Element(RValue* list, uint32_t, RValue* value)
    {
        auto* items = static_cast<CDS_List*>(DsTable_Get(&DsListTable, Value_ToInt32(list)));
        if (items != nullptr)
            items->Add(value);
        Value_Release(value);
        return true;
    }
    // Maps and lists go with everything nested in them.
    static void Discard(RValue* value)
    {
        if ((value->kind & DS_MARK_MAP) != 0)
            DsMap_DestroySlot(Value_ToInt32(value));
        else if ((value->kind & DS_MARK_LIST) != 0)
            DsList_DestroySlot(Value_ToInt32(value));
        else
            Value_Release(value);
        JsonPlace(value, JsonUndefined());
    }
};

// The text read directly into a new map or list value in `out`; false
// (nothing made) where json-c must decide.
bool JsonScanStructure(const char* text, RValue* out)
{
    DsValueBuilder builder;
    JsonScanner<DsValueBuilder> scanner(text, std::strlen(text), builder);
    JsonPlace(out, JsonUndefined());
    if (scanner.Run(out) == JsonScanOutcome::Done && (out->kind & (DS_MARK_MAP | DS_MARK_LIST)) != 0)
        return true;
    DsValueBuilder::Discard(out);
    return false;
}

// {"default": value}, built as objects: no text is ever spliced into JSON.
json_object* JsonWrapDefault(json_object* value)
{
    json_object* object = json_object_new_object();
    json_object_object_add(object, "default", value);
    return object;
}

// The JSON object `json_decode` turns into a map.
json_object* JsonDecodeText(const char* text)
{
    if (std::strncmp(text, "\xEF\xBB\xBF", 3) == 0)
        text += 3;
    const char* first = text;
    while (*first != 0 && std::isspace(static_cast<unsigned char>(*first)))
        ++first;
    const char* last = text + std::strlen(text);
    while (last > first && std::isspace(static_cast<unsigned char>(last[-1])))
        --last;
    const char open = first < last ? *first : 0;
    const char close = first < last ? last[-1] : 0;
    if ((open == '{' && close == '}') || (open == '[' && close == ']')) {
        json_object* parsed = JsonParseText(text);
        if (parsed != nullptr && open == '{' && json_object_get_type(parsed) == json_type_object)
            return parsed;
        if (parsed != nullptr && open == '[' && json_object_get_type(parsed) == json_type_array)
            return JsonWrapDefault(parsed);
        json_object_put(parsed);
    }
    return JsonWrapDefault(json_object_new_string(text));
}

// json_decode of plain JSON text that is an object or an array, read
// directly: the new map's id, or -1 where JsonDecodeText must decide.
int32_t JsonDecodeDirect(const char* text)
{
    if (std::strncmp(text, "\xEF\xBB\xBF", 3) == 0)
        text += 3;
    DsLock lock;
    RValue value;
    if (!JsonScanStructure(text, &value))
        return -1;
    if ((value.kind & DS_MARK_MAP) != 0)
        return Value_ToInt32(&value);
    const int32_t id = DsMap_Create();
    RValue key = Ds_TextValue("default");
    DsMap_Get(id)->Add(&key, &value);
    Value_Release(&key);
    return id;
}

void JsonSetReal(RValue& result, double value)
{
    Value_Release(&result);
    result.val = value;
    result.kind = VALUE_NUMBER;
}

int32_t JsonNewMapFrom(json_object* object)
{
    DsLock lock;
    int32_t id = DsMap_Create();
    JsonFillMap(DsMap_Get(id), object);
    return id;
}

// json_encode(map): the empty string for an id that names no map.
void F_JsonEncode(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    char* text = nullptr;
    const char* failure = nullptr;
    if (!JsonEncodeMap(VXGI32(args, 0), &text, &failure) && failure != nullptr)
        JsonReportFailure(failure);
    Value_Release(&result);
    result.pString = nullptr;
    result.kind = VALUE_STRING;
    Value_InitString(&result, text != nullptr ? text : "");
    MemoryManager_Free(text);
}

// json_decode(text): a new map's id. Anything that is not an object is
// wrapped under the key "default".
void F_JsonDecode(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    json_object* object = nullptr;
    if (Value_Kind(&args[0]) == VALUE_STRING) {
        const char* text = Value_GetCString(&args[0]);
        const int32_t direct = JsonDecodeDirect(text != nullptr ? text : "");
        if (direct >= 0) {
            JsonSetReal(result, double(direct));
            return;
        }
        object = JsonDecodeText(text != nullptr ? text : "");
    } else {
        char text[400];
        std::snprintf(text, sizeof text, "%.2f", VXGR(args, 0));
        object = JsonWrapDefault(json_object_new_string(text));
    }
    JsonSetReal(result, double(JsonNewMapFrom(object)));
    json_object_put(object);
}

// load_csv(name): a new grid of the file's fields, or -1.
void F_LoadCsv(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    JsonSetReal(result, -1.0);
    if (Value_Kind(&args[0]) != VALUE_STRING || Value_GetCString(&args[0]) == nullptr) {
        Error_Show("load_csv - parameter should be a filename", false);
        return;
    }
    JsonSetReal(result, double(CSV_Load(Value_GetCString(&args[0]))));
}

// zip_unzip(archive, folder): the number of entries unpacked into the
// folder inside the save area (0 when the archive does not open); entries
// refused for leaving the folder, or that fail, are not counted. The
// archive is the save area's copy when there is one, else the game's.
void F_ZipUnzip(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[2];
    args = Ds_PadArguments(argc, args, 2, spare);
    JsonSetReal(result, 0.0);
    const char* archive = VXGS(args, 0);
    const std::string name = archive != nullptr ? archive : "";
    const char* folder = VXGS(args, 1);
    const std::string destination = folder != nullptr ? folder : "";
    JsonSetReal(result, double(Command_Unzip(name.c_str(), destination.c_str(), 0, 0, nullptr)));
}

const DsBuiltinEntry kJsonCsvZipRows[] = {
    {"json_encode", F_JsonEncode, 1},
    {"json_decode", F_JsonDecode, 1},
    {"zip_unzip", F_ZipUnzip, 2},
    {"load_csv", F_LoadCsv, 1},
};

}  // namespace

const DsBuiltinGroup JsonCsvZipBuiltins = {kJsonCsvZipRows,
                                           int32_t(sizeof(kJsonCsvZipRows) / sizeof(kJsonCsvZipRows[0]))};

bool DsMap_ToJsonString(int32_t mapId, char** text)
{
    const char* failure = nullptr;
    const bool done = JsonEncodeMap(mapId, text, &failure);
    if (failure != nullptr) {
        char message[128];
        std::snprintf(message, sizeof message, "json_encode - %s", failure);
        Error_Show(message, false);
    }
    return done;
}

bool Json_WriteValueText(const RValue* value, std::string* text, const char** failure)
{
    JsonWalk walk;
    walk.exactReals = true;
    JsonTextWriter writer(walk);
    if (!writer.Value(value))
        return false;
    if (walk.failed)
        *failure = walk.why;
    else
        *text = std::move(writer.out);
    return true;
}

json_object* Json_FromValue(const RValue* value, const char** failure)
{
    DsLock lock;
    JsonWalk walk;
    walk.exactReals = true;
    json_object* json = JsonFromValue(value, walk);
    if (walk.failed) {
        json_object_put(json);
        *failure = walk.why;
        return nullptr;
    }
    return json;
}

int32_t Json_ParseToMap(const char* text, int32_t mapId)
{
    if (text == nullptr)
        return -1;
    if (mapId < 0) {
        DsLock lock;
        RValue value;
        if (JsonScanStructure(text, &value)) {
            if ((value.kind & DS_MARK_MAP) != 0)
                return Value_ToInt32(&value);
            DsValueBuilder::Discard(&value);
            return -1;
        }
    }
    json_object* object = JsonParseText(text);
    if (object == nullptr || json_object_get_type(object) != json_type_object) {
        json_object_put(object);
        return -1;
    }
    int32_t answer = -1;
    if (mapId < 0) {
        answer = JsonNewMapFrom(object);
    } else {
        DsLock lock;
        if (CDS_Map* map = DsMap_Get(mapId))
            JsonFillMap(map, object);
    }
    json_object_put(object);
    return answer;
}
