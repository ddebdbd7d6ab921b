#pragma once
// The conversions of script values: to a primitive, a string, an object
// and the integer forms, with the runtime's status codes (0 done, 1 cannot
// convert: the caller throws a TypeError, 2 a called method threw). The
// conversion to a number is `F_JS_ToNumber` (runner/core/ScriptNumber.h).
// Every `out` value is released before it is written.

#include <cstdint>

struct RValue;
class VXObjectBase;

bool JS_IsPrimitive(const RValue* value);
// [[DefaultValue]]: the primitive that the object's "valueOf" or
// "toString" answers, in the order the hint kind asks (VALUE_STRING: text
// first; a number kind: number first; anything else: by class). Status 0
// done, 1 no primitive, 2 a method threw.
int JS_Object_DefaultValue(VXObjectBase* object, RValue* out, uint32_t hintKind);
// `hintKind` VALUE_STRING for a text hint, a number kind for a number
// hint, anything else for none.
int F_JS_ToPrimitive(RValue* out, const RValue* value, uint32_t hintKind);
int F_JS_ToString(RValue* out, const RValue* value);
// Numbers, strings and bools are wrapped in new objects; objects copied;
// undefined and null answer 1.
int F_JS_ToObject(RValue* out, const RValue* value);
int JS_ObjectCtor_ToObject(RValue* out, int argumentCount, const RValue* value);
int F_JS_ToObjectNoWrap(RValue* out, const RValue* value);
double F_JS_ToInteger(const RValue* value);
int F_JS_ToInt32(RValue* out, const RValue* value);
int F_JS_ToUint32(RValue* out, const RValue* value);

// The text ToString gives a number (NaN, Infinity, shortest digits).
void JS_NumberToText(double number, char* buffer, int32_t size);
