#include "runner/support/JsonEncode.h"

#include <json-c/json.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/RefArray.h"
#include "runner/support/DSList.h"
#include "runner/support/DSMap.h"
#include "runner/support/DataStructures.h"

namespace {

// A tree of maps, lists and objects is written recursively, with a frame
// per level several times a reader's (and larger again under the
// sanitizers): 1,024 levels stay well inside a thread's stack; deeper is
// refused as nesting too deep.
constexpr int kJsonMaxDepth = 1024;

JsonScriptObjectCalls g_scriptObjects;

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

// A key of any kind in its text form, as the map's text form spells it.
std::string JsonKeyText(const RValue* key)
{
    if (Value_Kind(key) == VALUE_STRING)
        return Value_GetCString(key) != nullptr ? Value_GetCString(key) : "";
    int32_t capacity = 64;
    char* start = static_cast<char*>(MemoryManager_Alloc(uint32_t(capacity), __FILE__, __LINE__, true));
    char* cursor = start;
    Value_AppendText(&cursor, &start, &capacity, key);
    std::string text = start;
    MemoryManager_Free(start);
    return text;
}

const CDS_Map* JsonMarkedMap(const RValue* value)
{
    return static_cast<const CDS_Map*>(DsTable_Get(&DsMapTable, Value_ToInt32(value)));
}

const CDS_List* JsonMarkedList(const RValue* value)
{
    return static_cast<const CDS_List*>(DsTable_Get(&DsListTable, Value_ToInt32(value)));
}

json_object* JsonTreeOfList(const CDS_List* list, JsonWalk& walk)
{
    json_object* array = json_object_new_array();
    if (!walk.Enter(list))
        return array;
    for (int32_t i = 0; i < list->GetSize() && !walk.failed; ++i)
        json_object_array_add(array, Json_TreeOfValue(list->GetItem(i), walk));
    walk.Leave();
    return array;
}

}  // namespace

json_object* Json_TreeOfMap(const CDS_Map* map, JsonWalk& walk)
{
    json_object* object = json_object_new_object();
    if (!walk.Enter(map))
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
            const std::string key = JsonKeyText(p->key);
            json_object_object_add(p->object, JsonWellFormedText(key.c_str()).c_str(),
                                   Json_TreeOfValue(value, *p->walk));
            p->key = nullptr;
        },
        &pair);
    walk.Leave();
    return object;
}

bool JsonWalk::Enter(const void* structure, bool scriptObject)
{
    for (const void* entered : open)
        if (entered == structure) {
            failed = true;
            why = scriptObject ? "an object holds itself" : "a map or list holds itself";
            return false;
        }
    if (open.size() >= size_t(kJsonMaxDepth)) {
        failed = true;
        why = scriptObject ? "objects nest too deep" : "maps and lists nest too deep";
        return false;
    }
    open.push_back(structure);
    return true;
}

const char* Json_SafeText(const char* text, std::string& scratch)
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

json_object* Json_TreeOfValue(const RValue* value, JsonWalk& walk)
{
    if ((value->kind & DS_MARK_MAP) != 0) {
        const CDS_Map* map = JsonMarkedMap(value);
        return map != nullptr ? Json_TreeOfMap(map, walk) : nullptr;
    }
    if ((value->kind & DS_MARK_LIST) != 0) {
        const CDS_List* list = JsonMarkedList(value);
        return list != nullptr ? JsonTreeOfList(list, walk) : nullptr;
    }
    switch (Value_Kind(value)) {
    case VALUE_NUMBER:
        return JsonNewReal(value->val, walk.exactReals);
    case VALUE_STRING: {
        std::string scratch;
        return json_object_new_string(Json_SafeText(Value_GetCString(value), scratch));
    }
    case VALUE_ARRAY: {
        json_object* array = json_object_new_array();
        const RefArray* items = value->pArray;
        if (items == nullptr || !walk.Enter(items))
            return array;
        for (int32_t row = 0; row < items->rowCount && !walk.failed; ++row)
            for (int32_t i = 0; i < items->rows[row].length; ++i)
                json_object_array_add(array, Json_TreeOfValue(&items->rows[row].items[i], walk));
        walk.Leave();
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
        if (value->pObject == nullptr || g_scriptObjects.buildTree == nullptr)
            return nullptr;
        return g_scriptObjects.buildTree(walk, value->pObject);
    default:
        return nullptr;  // undefined and the kinds without a JSON form: null
    }
}

bool JsonTextWriter::Value(const RValue* value)
{
    if ((value->kind & DS_MARK_MAP) != 0) {
        const CDS_Map* map = JsonMarkedMap(value);
        if (map == nullptr) {
            out += "null";
            return true;
        }
        return Map(map);
    }
    if ((value->kind & DS_MARK_LIST) != 0) {
        const CDS_List* list = JsonMarkedList(value);
        if (list == nullptr) {
            out += "null";
            return true;
        }
        return List(list);
    }
    switch (Value_Kind(value)) {
    case VALUE_NUMBER:
        Number(value->val);
        return true;
    case VALUE_STRING: {
        std::string scratch;
        Quoted(Json_SafeText(Value_GetCString(value), scratch));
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
        if (value->pObject == nullptr || g_scriptObjects.writeText == nullptr) {
            out += "null";
            return true;
        }
        return g_scriptObjects.writeText(*this, value->pObject);
    default:
        out += "null";
        return true;
    }
}

void JsonTextWriter::Number(double value)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char text[400];
    if (walk_.exactReals) {
        out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
        return;
    }
    // "%lf" of a whole number is its digits and six zeros: most numbers
    // games store are whole, and the integer digits come far cheaper.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        char* end = text;
        if (std::signbit(value))
            *end++ = '-';
        end = std::to_chars(end, text + sizeof text, uint64_t(std::fabs(value))).ptr;
        out.append(text, end);
        out.append(".000000", 7);
        return;
    }
    // "%lf", as the standard defines this form of to_chars
    out.append(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6).ptr);
}

void JsonTextWriter::Quoted(const char* text)
{
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (const unsigned char* at = reinterpret_cast<const unsigned char*>(text); *at != 0; ++at) {
        // Runs of bytes that stand for themselves go in whole.
        const unsigned char* run = at;
        while (*at >= ' ' && *at != '"' && *at != '\\' && *at != '/')
            ++at;
        out.append(reinterpret_cast<const char*>(run), size_t(at - run));
        if (*at == 0)
            break;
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

bool JsonTextWriter::Array(const RefArray* items)
{
    out += '[';
    bool any = false;
    if (items != nullptr && walk_.Enter(items)) {
        for (int32_t row = 0; row < items->rowCount && !walk_.failed; ++row)
            for (int32_t i = 0; i < items->rows[row].length; ++i) {
                out += any ? ", " : " ";
                any = true;
                if (!Value(&items->rows[row].items[i]))
                    return false;
            }
        walk_.Leave();
    }
    out += " ]";
    return true;
}

bool JsonTextWriter::List(const CDS_List* list)
{
    out += '[';
    bool any = false;
    if (walk_.Enter(list)) {
        for (int32_t i = 0; i < list->GetSize() && !walk_.failed; ++i) {
            out += any ? ", " : " ";
            any = true;
            if (!Value(list->GetItem(i)))
                return false;
        }
        walk_.Leave();
    }
    out += " ]";
    return true;
}

// Keys as the tree spells them; two keys of the same text (a number and its
// digits) are json-c's to merge.
bool JsonTextWriter::Map(const CDS_Map* map)
{
    out += '{';
    bool any = false;
    if (walk_.Enter(map)) {
        // Key, value, ... of this map on top of the maps being written
        // around it, read by position: nested maps may move the store.
        const size_t first = pairs_.size();
        map->VisitValues(
            [](const RValue* value, void* context) {
                static_cast<std::vector<const RValue*>*>(context)->push_back(value);
            },
            &pairs_);
        const size_t end = pairs_.size();
        // Keys of one text can only come from keys of other kinds or from
        // repaired text: only then are they checked.
        bool plainKeys = true;
        for (size_t i = first; i + 1 < end && plainKeys; i += 2) {
            const char* text = Value_Kind(pairs_[i]) == VALUE_STRING ? Value_GetCString(pairs_[i]) : nullptr;
            std::string scratch;
            plainKeys = text != nullptr && Json_SafeText(text, scratch) == text;
        }
        std::unordered_set<std::string> seen;
        bool done = true;
        for (size_t i = first; i + 1 < end && !walk_.failed && done; i += 2) {
            const RValue* key = pairs_[i];
            if (plainKeys) {
                out += any ? ", " : " ";
                any = true;
                Quoted(Value_GetCString(key));
                out += ": ";
                done = Value(pairs_[i + 1]);
                continue;
            }
            const std::string text = JsonWellFormedText(JsonKeyText(key).c_str());
            if (!seen.insert(text).second) {
                done = false;
                break;
            }
            out += any ? ", " : " ";
            any = true;
            Quoted(text.c_str());
            out += ": ";
            done = Value(pairs_[i + 1]);
        }
        pairs_.resize(first);
        if (!done)
            return false;
        walk_.Leave();
    }
    out += " }";
    return true;
}

void Json_SetScriptObjectCalls(const JsonScriptObjectCalls& calls) { g_scriptObjects = calls; }

bool Json_HasScriptObjectCalls()
{
    return g_scriptObjects.writeText != nullptr && g_scriptObjects.buildTree != nullptr &&
           g_scriptObjects.throwToScript != nullptr;
}

void Json_ReportEncodeFailure(const char* why)
{
    char message[128];
    std::snprintf(message, sizeof message, "json_encode - %s", why);
    // With script objects the failure is the script's to catch.
    if (g_scriptObjects.throwToScript == nullptr || !g_scriptObjects.throwToScript(message))
        Error_Show(message, false);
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
    json_object* json = Json_TreeOfValue(value, walk);
    if (walk.failed) {
        json_object_put(json);
        *failure = walk.why;
        return nullptr;
    }
    return json;
}
