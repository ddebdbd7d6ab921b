/*
 * Declares the native-library built-ins in three families: a general define and a general call,
 * each with numbered forms for counts 0 to 8, followed by free and the extension-option read.
 * Every entry has the runner's built-in signature, writing its answer into result from the argc
 * values in args while self and other name the calling instances. Only the names, the grouping and
 * the shared signature are fixed here.
 */
#pragma once
// Built-ins that define, call and free functions of native libraries, and
// read an extension's options: argument checks and translation only; the
// table of defined functions is runner/net/ExternalLibrary.h.

#include "runner/core/BuiltinTable.h"

namespace external_builtins {

// The general define comes first, ahead of the nine fixed-count forms that follow it.
void F_ExternalDefine(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ExternalDefine0(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ExternalDefine1(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ExternalDefine2(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ExternalDefine3(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ExternalDefine4(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// Five to eight arguments, all numbers.
void F_ExternalDefine5(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ExternalDefine6(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ExternalDefine7(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ExternalDefine8(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// The call forms match the define forms one for one: a general call, then counts 0 to 8.
void F_ExternalCall(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ExternalCall0(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ExternalCall1(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ExternalCall2(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ExternalCall3(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ExternalCall4(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ExternalCall5(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ExternalCall6(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ExternalCall7(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ExternalCall8(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// Free and the extension-option read stand apart from both numbered families.
void F_ExternalFree(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ExtensionGetString(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

}  // namespace external_builtins
