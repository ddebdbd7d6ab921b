#pragma once
// Boolean objects, the error types' prototypes and constructors, and the
// routines through which the runtime throws its own errors.
//
// A throw routine leaves the exception pending and returns; its caller
// returns at once.

#include <cstdint>

#include "runner/object/ScriptRef.h"

struct RValue;
class VXObjectBase;

void JS_ThrowRangeError(const char* message);
void JS_ThrowReferenceError(const char* message);
void JS_ThrowSyntaxError(const char* message);
void JS_ThrowTypeError(const char* message);

// Builds the Boolean prototype and constructor (JS_Prototypes).
void JS_CreateBooleanObject();
// A new Boolean object holding `truth`.
VXObjectBase* JS_NewBooleanObject(bool truth);
void JS_Boolean_Call(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Boolean_Construct(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Boolean_ToString(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Boolean_ValueOf(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);

// The prototype of one error type (stored in `*place` first) with "name",
// "message", "toString" and "constructor"; answers the constructor, whose
// call and construct entries are both `routine`.
CScriptRef* JS_MakeErrorType(const char* name, ScriptRefNativeFn routine, VXObjectBase** place,
                             VXObjectBase* parent);
// Error.prototype.toString: "name: message", or the one that is not empty.
void JS_Error_ToString(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);

// The object "[[PrimitiveValue]]" of a wrapper object holds, unset when none.
void JS_PrimitiveValueOf(VXObjectBase* object, RValue* out);
// Gives a wrapper object its primitive value and its slot-0 object whose
// "constructor" is the wrapper.
void JS_SetPrimitiveValue(VXObjectBase* object, const RValue* value);
// Gives `object` a slot-0 object whose "constructor" is `object`.
void JS_AttachConstructorLink(VXObjectBase* object);
