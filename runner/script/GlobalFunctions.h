#pragma once
// The global object as the script runtime sees it: undefined, NaN,
// Infinity, isNaN, isFinite, parseInt, parseFloat, the URI functions,
// "global" for itself and the engine scope object "kw" (the engine's
// built-in functions, constants and global built-in variables), linked as
// the outer scope of the global scope chain; and the seven error types.

struct RValue;
class VXObjectBase;

void JS_CreateGlobalFunctions();
void JS_CreateErrorTypes();

void JS_Global_IsNaN(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Global_IsFinite(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Global_ParseInt(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
// Text that reads past the range of a double gives NaN, not Infinity.
void JS_Global_ParseFloat(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
// Throws the ReferenceError "unimplemented function".
void JS_UnimplementedFunction(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
