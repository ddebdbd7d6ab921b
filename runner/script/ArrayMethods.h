#pragma once
// The Array prototype's methods that work on the element store of the
// array they are called on: every, some, forEach, map, filter, reduce,
// reduceRight, indexOf, lastIndexOf, sort and unshift. Called on a this
// value that is not an array they throw a TypeError.
//
// The iteration methods fix the count at the start and read each slot when
// they reach it: a callback that shortens the array makes the positions it
// removed holes, which are skipped. sort orders a snapshot of the elements
// (each value held for the whole sort, whatever the comparator does to the
// array) and writes it back to the positions the array still has.

struct RValue;
class VXObjectBase;

void JS_Array_Every(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Array_Some(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Array_ForEach(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Array_Map(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Array_Filter(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Array_Reduce(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Array_ReduceRight(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Array_IndexOf(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Array_LastIndexOf(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Array_Sort(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Array_Unshift(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);

// The comparisons of sort: -1, 0 or 1; -4 when an exception is pending, -5
// when a value cannot be converted or the comparefn is no function object.
// Without a comparefn undefined sorts last and the rest by the unsigned
// bytes of their texts.
int JS_Array_CompareDefault(const RValue* x, const RValue* y);
int JS_Array_CompareUser(const RValue* comparefn, const RValue* x, const RValue* y);
