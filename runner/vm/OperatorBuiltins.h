#pragma once
// The language operations that byte code reaches through built-ins with
// reserved names: typeof, new, delete, instanceof, throw and the try
// protocol, literals, for-in and the special receivers.

#include <cstdint>

class CInstance;
struct RValue;

// The function object of the script at `scriptIndex` ("@@script_ref@@"),
// its scope the running frame's locals; false (result untouched) when
// there is no such script.
bool JS_MakeScriptFunction(RValue* result, int32_t scriptIndex);

void JS_Print(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Fail(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_TypeOf(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_New(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Delete(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_TryHook(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_TryUnhook(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_ThrowOperator(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_FinishCatch(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_FinishFinally(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_ScriptRef(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_InstanceOf(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_This(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Other(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Null(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_GlobalScope(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_NewKWLArray(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_NewArray(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_NewObject(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_NewProperty(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_ForInIterator(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_ForInIteratorGetNext(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_ForInIteratorDelete(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// Registers the 26 reserved names, in their fixed order.
void InitJSOperatorFunctions();
