#pragma once
// The Array prototype's methods that work on any object with a "length"
// and properties named by decimal indexes: join, toString, toLocaleString,
// concat, push, pop, shift, reverse, slice and splice. They reach the
// elements through the property operations, so on arrays through the
// Array hooks; push, pop and shift take a direct path on arrays.
//
// A length beyond the array cap (ScriptArray.h) throws a RangeError rather
// than walking billions of names. join and toLocaleString of an array that
// contains itself give the empty text for the inner occurrence.

struct RValue;
class VXObjectBase;

void JS_Array_Join(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Array_ToString(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Array_ToLocaleString(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Array_Concat(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Array_Push(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Array_Pop(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Array_Shift(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Array_Reverse(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Array_Slice(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Array_Splice(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
