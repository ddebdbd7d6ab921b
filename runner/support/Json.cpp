#include "runner/support/Json.h"

#include <json-c/json.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "runner/core/Arguments.h"
#include "runner/support/CsvLoader.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/RefString.h"
#include "runner/support/DSList.h"
#include "runner/support/DSMap.h"
#include "runner/support/JsonEncode.h"
#include "runner/support/JsonScan.h"
#include "runner/support/SupportAbsent.h"
#include "runner/support/ZipUnzip.h"

namespace {

constexpr uint32_t kJsonFirstReserve = 64 * 1024;

// A string holder of a copy of `length` bytes of `text`: the result of
// json_encode goes straight into it, not through a second copy.
RefString* JsonHolderOf(const char* text, size_t length)
{
    RefString* holder = RefString_Make(length);
    std::memcpy(holder->text, text, length);
    return holder;
}

// A memory-manager copy of `length` bytes of `text` and its NUL.
char* JsonBlockOf(const char* text, size_t length)
{
    auto* block = static_cast<char*>(MemoryManager_Alloc(uint32_t(length + 1), __FILE__, __LINE__, false));
    if (block != nullptr)
        std::memcpy(block, text, length + 1);
    return block;
}

// Encodes map `mapId` and hands the text to `keep` (JsonHolderOf or
// JsonBlockOf), whose result is answered; null for no map, or with
// `*failure` naming why a tree that holds itself or nests too deep was
// refused (nothing is reported here).
template <class Keep>
auto JsonEncodeMap(int32_t mapId, const char** failure, Keep keep) -> decltype(keep("", 0))
{
    DsLock lock;
    CDS_Map* map = DsMap_Get(mapId);
    if (map == nullptr)
        return nullptr;
    {
        JsonWalk walk;
        JsonTextWriter writer(walk);
        // A large first chunk: most maps' text fits it, and a text of
        // megabytes doubles from it a few times rather than copying itself
        // through every size from a few bytes.
        writer.out.reserve(size_t(kJsonFirstReserve));
        if (writer.Map(map)) {
            if (walk.failed) {
                *failure = walk.why;
                return nullptr;
            }
            return keep(writer.out.c_str(), writer.out.size());
        }
    }
    JsonWalk walk;
    json_object* object = Json_TreeOfMap(map, walk);
    if (walk.failed) {
        json_object_put(object);
        *failure = walk.why;
        return nullptr;
    }
    const char* json = json_object_to_json_string_ext(object, JSON_C_TO_STRING_SPACED);
    auto kept = keep(json, std::strlen(json));
    json_object_put(object);
    return kept;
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
    bool Member(RValue* object, const char* key, RValue* value, bool isNull)
    {
        if (isNull)
            return true;
        CDS_Map* map = DsMap_Get(Value_ToInt32(object));
        const bool added = map != nullptr && map->Add(&Key(key), value);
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

    // The records of a document repeat their keys: a key met again shares
    // the string made for it before. A few recent keys are kept, by a cheap
    // hash of their text, so keys that never repeat cost next to nothing.
    const RValue& Key(const char* key)
    {
        const size_t length = std::strlen(key);
        const size_t slot = length == 0 ? 0
                                        : (length * 31 + static_cast<unsigned char>(key[0]) +
                                           static_cast<unsigned char>(key[length - 1]) * 7) % kKeySlots;
        RValue& kept = keys[slot];
        if (Value_Kind(&kept) == VALUE_STRING && kept.pString != nullptr && size_t(kept.pString->length) == length &&
            (length == 0 || std::memcmp(kept.pString->text, key, length) == 0))
            return kept;
        Value_Release(&kept);
        JsonPlace(&kept, Ds_TextValue(key));
        return kept;
    }

    ~DsValueBuilder()
    {
        for (RValue& kept : keys)
            Value_Release(&kept);
    }

    static constexpr size_t kKeySlots = 64;
    RValue keys[kKeySlots];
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
    const char* failure = nullptr;
    RefString* holder = JsonEncodeMap(VXGI32(args, 0), &failure, JsonHolderOf);
    if (holder == nullptr && failure != nullptr)
        Json_ReportEncodeFailure(failure);
    Value_Release(&result);
    result.pString = holder != nullptr ? holder : RefString_New("");
    result.kind = VALUE_STRING;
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
    MemoryManager_Free(*text);
    *text = nullptr;
    *text = JsonEncodeMap(mapId, &failure, JsonBlockOf);
    const bool done = *text != nullptr;
    if (failure != nullptr) {
        char message[128];
        std::snprintf(message, sizeof message, "json_encode - %s", failure);
        Error_Show(message, false);
    }
    return done;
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
