#pragma once
// Array objects of the script runtime and their element stores.
//
// An array is a plain object of class "Array" whose elements do not live
// among its named properties: reserved slot 1 holds a second object, the
// element store, whose direct slot array holds the values by index
// (`m_slotCount` is the array's length, `m_slotCapacity` the room
// allocated). Every slot at or above the length is unset; an unset slot
// below it is a hole (no element), while undefined is an element. Named
// properties, "length" among them (an accessor shared by all arrays), stay
// in the array's variable map. Reserved slot 0 holds an object whose
// "constructor" is the array itself.
//
// Every `out` value is released before it is written.

#include <cstdint>

struct RValue;
class VXObjectBase;

// No array grows past this many elements (2 GB of values, the engine
// arrays' cap too): the Array constructor, a "length" write, an element
// write and every method that would go beyond it throw a RangeError
// instead, and Function.prototype.apply refuses longer argument arrays.
constexpr uint32_t JS_ARRAY_MAX_LENGTH = 134217728;
// The RangeError message of a size beyond the cap.
constexpr const char* JS_ARRAY_TOO_LONG = "Array length exceeds the limit of 134217728 elements";

// True for an object of class "Array" (the Array prototype is not one).
bool JS_IsArrayObject(const VXObjectBase* object);
// The array's length; 0 for an object that is no array.
uint32_t JS_ArrayLength(VXObjectBase* array);
// The element slot `index` of an element store (arrays and arguments
// objects alike), or null at or beyond its length. A hole is an unset slot.
RValue* JS_ElementSlot(VXObjectBase* store, uint32_t index);

// A new empty array whose store has room for `capacity` elements.
VXObjectBase* JS_NewArrayObject(uint32_t capacity);
// The same as a value: `out` becomes the new array (self, other and
// arguments are not used: the built-in call shape).
void JS_CreateArray(RValue* out, VXObjectBase* self, VXObjectBase* other, uint32_t capacity, RValue* arguments);
// `out` becomes a new array of copies of `values` (flags 7).
void JS_ArrayFromValues(RValue* out, int32_t count, const RValue* values);

// Element `index` of the store becomes a copy of `value` (flags 6), growing
// the store (slots skipped over become undefined). False, with a
// RangeError thrown, when `index` is at or beyond the cap.
bool JS_ElementStorePut(VXObjectBase* store, uint32_t index, const RValue* value);
// Appends a copy of `value` to the array; false with a RangeError at the cap.
bool JS_ArrayPush(VXObjectBase* array, const RValue* value);

// Reads `container[index]`. On an array a number (or index text) reads the
// element: a hole gives unset, past the length undefined. On any other
// object the key's text (a number's ToString text) names an own property.
// True when the read was done (`out` written); false when nothing was found
// or the container holds no object.
bool JS_ArrayGetElement(const RValue* container, const RValue* index, RValue* out);
// Writes `container[index]`: true when an element of an array was written.
// Any other key names a property (flags 0) of an extensible object.
bool JS_ArraySetElement(const RValue* container, const RValue* index, const RValue* value);

// The property hooks of arrays: index names reach the elements.
void JS_Array_GetOwnProperty(VXObjectBase* array, RValue* out, const char* name);
int JS_Array_DefineOwnProperty(VXObjectBase* array, const char* name, const RValue* descriptor, bool throwFlag);
// [[Put]] of arrays: index names to the elements, other names through the
// define hook with the throw flag clear.
bool JS_ArrayPutByName(VXObjectBase* array, const RValue* value, const char* name);

// Built-ins: the "length" getter and setter, the Array constructor (its
// call and construct entries alike) and Array.isArray.
void JS_Array_GetLength(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Array_SetLength(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Array_Construct(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Array_IsArray(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);

// Builds the Array prototype with its methods and the Array constructor
// (JS_Prototypes.array, .arrayConstructor), and "Array" on the global
// object when there is one.
void JS_CreateArrayObject();
