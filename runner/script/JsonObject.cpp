/*
 * JSON.parse first runs a direct scanner whose ScriptValueBuilder builds script values as it
 * reads. Only when the scanner declines the text does it go to json-c's tokener, whose tree
 * JS_JsonToValue then converts. Both paths add object members through AddMember and array elements
 * through the element store, so they give the same values. JSON.stringify likewise tries
 * Json_WriteValueText first and falls back to building a json-c tree with Json_FromValue.
 * JS_CreateJSONObject puts both functions on a "JSON" object and stores it on the global object.
 */
#include "runner/script/JsonObject.h"

#include <json-c/json.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runner/core/GCContext.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableNames.h"
#include "runner/script/ScriptArray.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/TypeConversion.h"
#include "runner/support/JsonEncode.h"
#include "runner/support/JsonScan.h"

namespace {

// Member `key` of a new plain object, as VXObjectBase::AddValue adds it,
// with one lookup of the name. Keys that name the reserved slots (the
// prototype object and the element store) are dropped: text must not plant
// an element store in an object.
void AddMember(VXObjectBase* object, const char* key, const RValue* value)
{
    const int32_t slot = Variable_Slot_FindOrAdd(object, key);
    if (slot == 0 || slot == 1)
        return;
    // A negative slot, or an object that already keeps a slot array, goes through AddValue, which
    // does its own name lookup. Otherwise the slot found above is written in place, which saves
    // the second lookup.
    if (slot < 0 || object->HasSlotArray()) {
        object->AddValue(key, value, PROPERTY_ALL);
        return;
    }
    RValue* place = object->GetOrCreateVar(slot);
    // The copy is made inside a GCContextScope for `object`, after GetOrCreateVar has made sure
    // the slot exists.
    GCContextScope context(object);
    *place = *value;
    // The flags are set after the copy, so they replace whatever flags the copied value carried.
    place->flags = PROPERTY_ALL;
}

// The script values of JSON text read directly (JsonScan.h), the same
// values JS_JsonToValue makes of json-c's tree.
struct ScriptValueBuilder {
    // JSON null leaves `out` released, as the default case of JS_JsonToValue does.
    static void Null(RValue* out) { Value_Release(out); }
    static void Bool(RValue* out, bool value) { Number(out, value ? 1.0 : 0.0); }
    static void Number(RValue* out, double value)
    {
        Value_Release(out);
        out->kind = VALUE_NUMBER;
        out->val = value;
    }
    static void String(RValue* out, const char* text) { Value_SetString(out, text); }
    static void BeginObject(RValue* out);
    // The trailing flag is ignored. A member always reports success, even when AddMember drops a
    // reserved key. The value is released once AddMember has copied it.
    static bool Member(RValue* object, const char* key, RValue* value, bool)
    {
        AddMember(object->pObject, key, value);
        Value_Release(value);
        return true;
    }
    static void Discard(RValue* value) { Value_Release(value); }
    // The array starts empty; Element stores each value at its index and returns the put's result
    // to the scanner.
    static void BeginArray(RValue* out) { JS_CreateArray(out, nullptr, nullptr, 0, nullptr); }
    static bool Element(RValue* array, uint32_t index, RValue* value)
    {
        const bool stored = JS_ElementStorePut(JS_ElementStore(array->pObject), index, value);
        Value_Release(value);
        return stored;
    }
};

// Any earlier contents of `out` are released before it is overwritten with the new object and
// flags 0.
VXObjectBase* NewObjectValue(RValue* out)
{
    VXObjectBase* object = JS_NewPlainObject();
    Value_Release(out);
    out->kind = VALUE_OBJECT;
    out->pObject = object;
    out->flags = 0;
    return object;
}

void ScriptValueBuilder::BeginObject(RValue* out)
{
    NewObjectValue(out);
}

// Elements are stored with flags 6 (not enumerable), the length the
// json-c array's. An array past the arrays' cap throws RangeError.
void JsonArrayToValue(json_object* json, RValue* out)
{
    const size_t count = json_object_array_length(json);
    if (count > JS_ARRAY_MAX_LENGTH) {
        JS_ThrowRangeError(JS_ARRAY_TOO_LONG);
        return;
    }
    // The array is created with the full count as its length before any element is stored.
    JS_CreateArray(out, nullptr, nullptr, uint32_t(count), nullptr);
    VXObjectBase* store = JS_ElementStore(out->pObject);
    for (size_t i = 0; i < count; ++i) {
        RValue element;
        JS_JsonToValue(json_object_array_get_idx(json, i), &element);
        const bool stored = JS_ElementStorePut(store, uint32_t(i), &element);
        Value_Release(&element);
        // When a put fails the loop stops, leaving the later indexes without elements while the
        // length stays `count`.
        if (!stored)
            return;
    }
}

void JsonObjectToValue(json_object* json, RValue* out)
{
    VXObjectBase* object = NewObjectValue(out);
    json_object_object_foreach(json, key, member)
    {
        RValue value;
        JS_JsonToValue(member, &value);
        AddMember(object, key, &value);
        Value_Release(&value);
    }
}

}  // namespace

// json-c reports json_type_null for a JSON null and also for a null pointer. Both fall to the
// default case.
void JS_JsonToValue(json_object* json, RValue* out)
{
    switch (json_object_get_type(json)) {
    case json_type_object:
        JsonObjectToValue(json, out);
        return;
    case json_type_array:
        JsonArrayToValue(json, out);
        return;
    case json_type_boolean:
        Value_Release(out);
        out->kind = VALUE_NUMBER;
        out->val = json_object_get_boolean(json) ? 1.0 : 0.0;
        return;
    case json_type_double:
        Value_Release(out);
        out->kind = VALUE_NUMBER;
        out->val = json_object_get_double(json);
        return;
    case json_type_int:
        Value_Release(out);
        out->kind = VALUE_NUMBER;
        // Integers pass through a double, so values above 2^53 lose precision: 9007199254740993
        // becomes 9007199254740992.
        out->val = double(json_object_get_int64(json));
        return;
    case json_type_string:
        Value_SetString(out, json_object_get_string(json));
        return;
    default:
        Value_Release(out);
        return;
    }
}

void JS_JSON_Parse(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    RValue undefined;
    undefined.kind = VALUE_UNDEFINED;
    RValue text;
    // Status 1 means the argument could not be converted and gets a TypeError. Any other nonzero
    // status returns with nothing thrown here.
    const int status = F_JS_ToString(&text, argc >= 1 ? &args[0] : &undefined);
    if (status != 0) {
        if (status == 1)
            JS_ThrowTypeError("Could not convert JSON.parse argument to string before parsing");
        Value_Release(&text);
        return;
    }
    const char* chars = Value_GetCString(&text);
    if (chars == nullptr)
        chars = "";
    // The length comes from strlen, so an embedded zero character ends the text.
    const size_t length = std::strlen(chars);
    char tooDeep[64];
    // The message is built once because two places throw it: the scanner's TooDeep outcome and
    // json-c's depth error.
    std::snprintf(tooDeep, sizeof tooDeep, "JSON.parse - nesting deeper than %d", JSON_MAX_NESTING);
    // Plain JSON is read directly; anything else, errors included, goes to
    // json-c, which then decides.
    ScriptValueBuilder builder;
    JsonScanner<ScriptValueBuilder> scanner(chars, length, builder);
    // The result is released first because the scanner writes the parsed value straight into it.
    Value_Release(result);
    // Done and Refused both return with the result as the scanner left it. Only Declined moves on
    // to json-c.
    switch (scanner.Run(result)) {
    case JsonScanOutcome::Done:
    case JsonScanOutcome::Refused:
        Value_Release(&text);
        return;
    case JsonScanOutcome::TooDeep:
        Value_Release(&text);
        JS_ThrowSyntaxError(tooDeep);
        return;
    case JsonScanOutcome::Declined:
        break;
    }
    json_tokener* tokener = json_tokener_new_ex(JSON_MAX_NESTING);
    // The terminating zero is handed over too: it ends a number or literal
    // that ends the text, which the tokenizer would otherwise wait on.
    json_object* parsed = json_tokener_parse_ex(tokener, chars, int(length + 1));
    // parse_end counts the characters the tokener took. For "[1]]" it stops after 3 of 4, and the
    // message reports pos 3.
    const size_t consumed = json_tokener_get_parse_end(tokener);
    const json_tokener_error error = json_tokener_get_error(tokener);
    json_tokener_free(tokener);
    Value_Release(&text);
    // The depth error is checked first so it always gives the nesting message. Leftover text is
    // checked before any other error.
    if (error == json_tokener_error_depth) {
        JS_ThrowSyntaxError(tooDeep);
    } else if (consumed < length) {
        char message[128];
        std::snprintf(message, sizeof message, "JSON.parse - unexpected non-whitespace character at pos %d of input",
                      int(consumed));
        JS_ThrowSyntaxError(message);
    } else if (error != json_tokener_success) {
        JS_ThrowSyntaxError("JSON.parse - error parsing input data");
    } else {
        JS_JsonToValue(parsed, result);
    }
    // The parsed tree is released on every path, after JS_JsonToValue has copied what it needs.
    json_object_put(parsed);
}

void JS_JSON_Stringify(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    RValue undefined;
    undefined.kind = VALUE_UNDEFINED;
    const char* failure = nullptr;
    std::string written;
    // A true return means the direct writer handled the value. A failure text set alongside it
    // becomes a TypeError.
    if (Json_WriteValueText(argc >= 1 ? &args[0] : &undefined, &written, &failure)) {
        if (failure != nullptr) {
            char message[128];
            std::snprintf(message, sizeof message, "JSON.stringify - %s", failure);
            JS_ThrowTypeError(message);
            return;
        }
        Value_SetString(result, written.c_str());
        return;
    }
    json_object* json = Json_FromValue(argc >= 1 ? &args[0] : &undefined, &failure);
    if (failure != nullptr) {
        char message[128];
        std::snprintf(message, sizeof message, "JSON.stringify - %s", failure);
        JS_ThrowTypeError(message);
        return;
    }
    // When Json_FromValue gives no tree, the text "null" is written.
    Value_SetString(result, json != nullptr ? json_object_to_json_string(json) : "null");
    json_object_put(json);
}

void JS_CreateJSONObject()
{
    VXObjectBase* json = JS_NewPlainObject();
    json->m_className = "JSON";
    // parse and stringify are hidden properties, while "JSON" itself is added to the global object
    // with flags 0.
    JS_AddObjectProperty(json, "parse", JS_NewBuiltinFunction(JS_JSON_Parse, 0), PROPERTY_HIDDEN);
    JS_AddObjectProperty(json, "stringify", JS_NewBuiltinFunction(JS_JSON_Stringify, 0), PROPERTY_HIDDEN);
    if (Variable_GlobalObject != nullptr)
        JS_AddObjectProperty(Variable_GlobalObject, "JSON", json, 0);
}
