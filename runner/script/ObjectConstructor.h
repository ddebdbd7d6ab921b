#pragma once
// Object.prototype, the Object constructor and the Object functions
// (getPrototypeOf, keys, defineProperty, freeze ...): thin layers over the
// property model of ScriptObject.

#include <cstdint>

struct RValue;
class VXObjectBase;

// Builds Object.prototype (the prototype of every new plain object), its
// methods, the Object constructor and its functions, stores "Object" on
// the global object, and makes Object.prototype the Function prototype's
// prototype.
void JS_CreateObjectObject();

void JS_Object_Call(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Object_Construct(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Object_GetPrototypeOf(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Object_GetOwnPropertyDescriptor(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc,
                                        RValue* args);
void JS_Object_GetOwnPropertyNames(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc,
                                   RValue* args);
void JS_Object_Create(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Object_DefineProperty(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Object_DefineProperties(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Object_Seal(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Object_Freeze(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Object_PreventExtensions(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Object_IsSealed(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Object_IsFrozen(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Object_IsExtensible(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Object_Keys(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);

void JS_ObjectProto_ToString(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_ObjectProto_ToLocaleString(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc,
                                   RValue* args);
void JS_ObjectProto_ValueOf(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_ObjectProto_HasOwnProperty(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc,
                                   RValue* args);
// Answers a number 0 (not a bool) when the argument is no object.
void JS_ObjectProto_IsPrototypeOf(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc,
                                  RValue* args);
// Answers the number 1 or 0, not a bool.
void JS_ObjectProto_PropertyIsEnumerable(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc,
                                         RValue* args);
