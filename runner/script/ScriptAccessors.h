#pragma once
// The script object runtime's accessors: the accessor properties an
// instance gets for the built-in instance variables when the
// garbage-collected object runtime is on, and the calls that read and write
// through an accessor object. Main thread only.

#include <cstdint>

class CInstance;
class VXObjectBase;
struct RValue;

void Instance_AddBuiltinAccessors(CInstance* instance);

// An accessor object value (object kind 2) found on `owner`: the getter's
// result replaces `*out`, which the caller has made unset.
void JS_CallGetter(VXObjectBase* owner, RValue* out, const RValue* accessor);
// Performs a write through the accessor object value `*accessor` found on
// `owner`; false when no setter ran and the caller writes the slot itself.
bool JS_CallSetter(VXObjectBase* owner, const RValue* value, RValue* accessor);
// The same for the interpreter's reads and writes of a variable: a built-in
// variable's native accessor reads or writes its element `arrayIndex`
// (the calls above use element 0).
void JS_CallGetterAt(VXObjectBase* owner, RValue* out, const RValue* accessor, int32_t arrayIndex);
bool JS_CallSetterAt(VXObjectBase* owner, const RValue* value, const RValue* accessor, int32_t arrayIndex);

// With the garbage-collected runtime: the standard objects, built when the
// header is read, and the resource object, built after the load.
void JS_CreateStandardObjects();
void JS_CreateResourceObject();
