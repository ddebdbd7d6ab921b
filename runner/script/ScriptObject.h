#pragma once
// Script objects and their properties: the object runtime's view of
// `VXObjectBase`.
//
// A property is the value stored under its name's variable slot; its
// attributes live in the value's flags word. A slot that is unset is no
// property; a property whose value is an accessor object (object kind 2,
// getter in slot 0, setter in slot 1) is an accessor property. Each object
// may carry its own get-own, define and delete hooks; a null hook means the
// nearest hook along the prototype chain, and the defaults below when none.
//
// Every value handed out here (`out` parameters) is an owned copy: the
// caller releases it. `out` is released before it is written.

#include <cstdint>

struct RValue;
class VXObjectBase;

constexpr uint32_t PROPERTY_ENUMERABLE = 1;
constexpr uint32_t PROPERTY_CONFIGURABLE = 2;
constexpr uint32_t PROPERTY_WRITABLE = 4;
// The attributes of properties the runtime makes for itself.
constexpr uint32_t PROPERTY_HIDDEN = PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE;
constexpr uint32_t PROPERTY_ALL = 7;

// Results of the define operations.
enum : int {
    JS_DEFINE_REFUSED = 0,
    JS_DEFINE_DONE = 1,
    JS_DEFINE_THROW = 2,  // refused; the caller throws a TypeError
};

// Reads `name` through the object's get hook and prototype chain; `out`
// stays as it was (unset) when the property is absent.
void JS_GetProperty(VXObjectBase* object, RValue* out, const char* name);
// [[GetOwnProperty]] through the hook found along the chain.
void JS_CallGetHook(VXObjectBase* object, RValue* out, const char* name);
// True when the hook found along the chain is the default one: an own named
// property then reads as `JS_CopyStoredProperty` copies its stored value.
bool JS_ReadsStoredProperties(VXObjectBase* object);
// `out` becomes what the default hook reads of a stored own property: a
// copy of it, a pointer's ownership flag cleared.
void JS_CopyStoredProperty(RValue* out, const RValue* stored);
// [[Get]]: `JS_GetProperty`, then an accessor's getter is called with
// `object` as this; an accessor without a getter gives undefined.
void JS_GetPropertyValue(VXObjectBase* object, RValue* out, const char* name);
bool JS_CanPut(VXObjectBase* object, const char* name);
// [[Put]]; false when refused (a TypeError is thrown when `throwFlag`).
bool JS_PutProperty(VXObjectBase* object, const RValue* value, const char* name, bool throwFlag);
// [[DefineOwnProperty]] through the hook found along the chain. The
// descriptor's payload is the value (an accessor object for an accessor
// property), its flags the attributes; unset gives no value.
int JS_DefineOwnProperty(VXObjectBase* object, const char* name, const RValue* descriptor, bool throwFlag);
int JS_DefineOwnPropertyByValue(VXObjectBase* object, const RValue* name, const RValue* descriptor,
                                bool throwFlag);
// [[Delete]] through the hook found along the chain; `result` a bool value.
void JS_DeleteProperty(VXObjectBase* object, RValue* result, const char* name, bool strict);

// The default hooks.
void JS_DefaultGetOwnProperty(VXObjectBase* object, RValue* out, const char* name);
int JS_DefaultDefineOwnProperty(VXObjectBase* object, const char* name, const RValue* descriptor,
                                bool throwFlag);
void JS_DefaultDeleteProperty(VXObjectBase* object, RValue* result, const char* name, bool strict);

// Defines `value` with `flags` through the define hook, throw flag clear:
// the way the runtime adds its own properties.
void JS_AddProperty(VXObjectBase* object, const char* name, const RValue* value, uint32_t flags);
void JS_AddObjectProperty(VXObjectBase* object, const char* name, VXObjectBase* value, uint32_t flags);

// Stores `value` (may be null) as an object value with `flags` in the
// reserved slot `slot` (0: the prototype object, 1: the element store).
void JS_SetReservedSlot(VXObjectBase* object, int32_t slot, VXObjectBase* value, uint32_t flags);
// The object in reserved slot `slot`, or null.
VXObjectBase* JS_ReservedSlotObject(VXObjectBase* object, int32_t slot);

// A new plain object: instance-sized, extensible, class "Object", prototype
// the Object prototype, the default hooks.
VXObjectBase* JS_NewPlainObject();
// A new accessor object (kind 2) with `getter` and `setter` (function
// objects or null) in slots 0 and 1 as accessor values.
VXObjectBase* JS_NewAccessorObject(VXObjectBase* getter, VXObjectBase* setter);
bool JS_IsAccessorValue(const RValue* value);
// The value's object as an accessor object, or null.
VXObjectBase* JS_AccessorOf(const RValue* value);
// The getter (slot 0) or setter (slot 1) of an accessor object, null when
// absent.
VXObjectBase* JS_AccessorFunction(VXObjectBase* accessor, int32_t which);

// True for a non-empty text of decimal digits only, its value in `*index`
// (saturating above 2^32).
bool JS_IsIndexName(const char* name, uint64_t* index);
