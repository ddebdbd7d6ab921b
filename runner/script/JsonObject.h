#pragma once
// The JSON object of the script runtime: JSON.parse and JSON.stringify
// through json-c (no reviver, replacer or indentation).
//
// Parsed values map as the engine's JSON does: null reads as undefined,
// true and false as the numbers 1 and 0; objects become plain objects whose
// properties are enumerable, arrays script arrays whose elements are not
// (so JSON.stringify, which writes enumerable properties, writes a parsed
// array as an empty object).
// JSON.stringify writes a script object's own enumerable properties and
// throws TypeError for a value that holds itself.

struct RValue;
struct json_object;
class VXObjectBase;

// Builds the JSON object and stores it on the global object as "JSON".
void JS_CreateJSONObject();

void JS_JSON_Parse(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_JSON_Stringify(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);

// The script value of a parsed json-c value (null is the JSON null).
void JS_JsonToValue(json_object* json, RValue* out);
