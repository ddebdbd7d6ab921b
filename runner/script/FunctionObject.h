#pragma once
// The Function constructor and Function.prototype with toString, apply,
// call and bind. Function objects themselves and how they are called are
// ScriptFunction's.

#include <cstdint>

struct RValue;
class VXObjectBase;

// apply copies the array-like's elements into one argument block: a
// "length" above this is refused with a RangeError instead of asking the
// memory manager for a block it cannot give (whose failure ends the game).
constexpr double JS_APPLY_ARGUMENT_LIMIT = 1048576.0;

// Builds Function.prototype, its methods and the Function constructor, and
// stores "Function" on the global object. Runs before the Object
// prototype exists; the Object set-up links the two.
void JS_CreateFunctionObject();

void JS_Function_ToString(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Function_Apply(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Function_Call(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Function_Bind(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
// Function() and new Function(): no function is made from text; the
// result stays as the caller made it.
void JS_Function_Construct(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
// The body of Function.prototype: undefined, whatever the arguments.
void JS_Function_ReturnUndefined(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);

// The this object that apply, call and bind make of their first argument:
// an object value's object, a primitive wrapped, and the head of the
// global scope chain for undefined, null, a missing argument and any
// engine-only kind.
VXObjectBase* JS_ThisArgument(int argc, const RValue* args);
