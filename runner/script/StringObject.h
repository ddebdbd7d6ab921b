#pragma once
// String objects, the String constructor and the methods of
// String.prototype.
//
// Script strings are UTF-8; the methods count and index in UTF-16 code
// units, as scripts expect, except where a method works on bytes (replace
// and split with a text pattern report byte offsets, as the RegExp side
// does). A String object keeps the UTF-16 form of its text beside the
// value so that its length and index reads need no decoding.

#include <cstdint>
#include <string>

struct RValue;
class VXObjectBase;
class C_UTF16String;

// Builds String.prototype and its methods, the String constructor with
// "fromCharCode", and stores "String" on the global object.
void JS_CreateStringObject();

// A new String object of `text`: "[[PrimitiveValue]]", its UTF-16 form,
// the index names "0".."n-1" (so enumeration lists them) and "length".
VXObjectBase* JS_NewStringObject(const char* text);

// The UTF-16 unit at `index` of a UTF-8 text; 0 for a negative index or
// one at or past the end.
uint32_t JS_String_CodeUnitAt(const char* text, int32_t index);
// UTF-8 of the units [start, start + count): a high surrogate followed by a
// low one is one character, a high one followed by anything else is
// dropped, lone surrogates are kept in their three-byte form, and a unit 0
// ends the text.
std::string JS_String_UnitsToText(const uint16_t* units, int32_t count);

// The text of `value` by ToString into `*text`. False when the script got
// an exception instead: the conversion's own, or a TypeError `message` when
// the value has no text.
bool JS_String_TextOf(const RValue* value, std::string* text, const char* message);
// The text of a method's this (a null this has none).
bool JS_String_ThisText(VXObjectBase* self, std::string* text);
// The argument `index`, undefined when the caller passed fewer.
const RValue* JS_String_Argument(int argc, const RValue* args, int index);

// The getOwnProperty hook of String objects: index names read the
// character; other names are the object's own properties.
void JS_String_GetOwnProperty(VXObjectBase* object, RValue* out, const char* name);

// Built-ins: (result, this, other, argument count, arguments).
void JS_String_Call(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_String_Construct(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_String_FromCharCode(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_String_ToString(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_String_CharAt(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_String_CharCodeAt(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_String_Concat(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_String_IndexOf(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_String_LastIndexOf(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_String_LocaleCompare(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_String_Replace(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_String_Slice(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_String_Split(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_String_Substring(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_String_ToLowerCase(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_String_ToUpperCase(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_String_ToLocaleCase(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_String_Trim(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
// match and search work through a RegExp (RegExpStringMethods.cpp).
void JS_String_Match(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_String_Search(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
