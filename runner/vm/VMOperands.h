#pragma once
// Reading the typed operands of the operator instructions, and storing
// their results. Internal to runner/vm/.
//
// An operand is reduced to its effective class: a variable takes the class
// of the value it holds, and in the converting instructions a string is
// parsed to a double. The operand keeps what it must release (a string
// handle, a held value) until the instruction has used it.

#include <cstdint>

#include "runner/core/Value.h"
#include "runner/vm/VMFrame.h"

enum VMClass : uint8_t {
    VMC_DOUBLE = 0,
    VMC_FLOAT = 1,
    VMC_INT = 2,
    VMC_LONG = 3,
    VMC_BOOL = 4,
    VMC_VARIABLE = 5,  // a value no operation takes
    VMC_STRING = 6,
    VMC_UNDEFINED = 7,
    VMC_NONE = 8,  // types 7-15: no room on the stack, no operation
};

struct VMOperand {
    VMClass cls = VMC_NONE;
    uint32_t declared = 0;  // the type code the instruction names
    double d = 0.0;
    float f = 0.0f;
    int32_t i = 0;
    int64_t l = 0;
    RefString* s = nullptr;  // not owned: `handle` or `held` keeps it alive
    uint32_t handle = 0;     // a string handle to drop afterwards
    RValue held;             // a variable operand, released afterwards
    bool holds = false;
};

// What each failure of a reduction reports.
struct VMReduceTexts {
    const char* array;
    const char* pointer;
    const char* undefinedValue;
    const char* malformed;
};

// How a string operand is taken.
enum class VMStringRule { Keep, ParseReal };

// Reads the operand of type `type` at `at` (undefined for the
// comparison, which keeps undefined values as a class of their own).
// Reports through `VM_Error` with `texts` for a variable that no operation
// takes; a string that cannot be parsed raises the parse error, then
// `VM_Error` with `stringText`. Answers false when an error was reported.
bool VM_ReadOperand(VMFrame* frame, const uint8_t* at, uint32_t type, VMStringRule rule, const VMReduceTexts& texts,
                    const char* stringText, bool undefinedIsClass, VMOperand* out);
// Drops the string handle and releases the held value.
void VM_ReleaseOperand(VMOperand* operand);

inline double VM_AsDouble(const VMOperand& o)
{
    switch (o.cls) {
    case VMC_DOUBLE: return o.d;
    case VMC_FLOAT: return double(o.f);
    case VMC_INT:
    case VMC_BOOL: return double(o.i);
    case VMC_LONG: return double(o.l);
    default: return 0.0;
    }
}

inline int64_t VM_AsLong(const VMOperand& o)
{
    switch (o.cls) {
    case VMC_INT:
    case VMC_BOOL: return o.i;
    case VMC_LONG: return o.l;
    default: return 0;
    }
}

// A string operand's text; "" when it has none.
inline const char* VM_OperandText(const VMOperand& o)
{
    return o.s != nullptr && o.s->text != nullptr ? o.s->text : "";
}

// A double truncated toward zero to a long; out-of-range values and NaN
// give the minimum long.
int64_t VM_TruncLong(double value);
// The same to an int (minimum int out of range).
int32_t VM_TruncInt(double value);

// A result of an operator.
struct VMResult {
    VMClass cls = VMC_DOUBLE;
    double d = 0.0;
    int32_t i = 0;
    int64_t l = 0;
    RefString* s = nullptr;  // a new holder (count 1)
};

// Stores the result at `at` in a place of `place` bytes: 4 an int or a
// string handle, 8 a double or a long, 16 a value of the result's kind.
void VM_StoreResult(uint8_t* at, int32_t place, const VMResult& result);

// Script-mode operand: the value at `at` of type `type` as a script value
// (strings take a reference of their own); unset for types with no value.
RValue VM_ScriptValue(const uint8_t* at, uint32_t type);
// ECMAScript ToNumber of a primitive. False for objects, which need the
// script object runtime.
bool VM_ScriptToNumber(const RValue& value, double* out);
// ECMAScript ToString of a primitive into a new holder; null for objects.
RefString* VM_ScriptToString(const RValue& value);
// ECMAScript ToInt32 / ToUint32 of a number.
int32_t VM_ToInt32(double number);
uint32_t VM_ToUint32(double number);
// Releases what the stack holds at `at` for a value of `type`.
void VM_DropTyped(const uint8_t* at, uint32_t type);
// Takes the two operands of a script-mode instruction off the stack as
// script values (the right one on top); answers the stack above them.
uint8_t* VM_TakeScriptOperands(uint32_t word, uint8_t* sp, RValue* left, RValue* right);
