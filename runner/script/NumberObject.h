#pragma once
// Number objects of the script runtime: the Number constructor, its
// constants and Number.prototype with its formatting methods.
//
// toFixed, toExponential and toPrecision write through the C library's
// printf formats ("%.*f", "%.*e", "%.*g"), so their texts are C's
// ("inf", "1.50000e+01"); toString with a radix writes at most 1,279
// characters, which ends the fractions that never end in that radix.

struct RValue;
class VXObjectBase;

// Builds Number.prototype (JS_Prototypes.number) and the constructor, and
// stores the constructor on the global object as "Number".
void JS_CreateNumberObject();

// A new Number object holding `number`.
VXObjectBase* JS_NewNumberObject(double number);

void JS_Number_Call(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Number_Construct(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Number_ToString(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Number_ToLocaleString(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Number_ValueOf(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Number_ToFixed(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Number_ToExponential(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_Number_ToPrecision(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
