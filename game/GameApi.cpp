/*
 * Presents the runtime to the game's routines. Value wraps an RValue and releases it when
 * destroyed, and Adopt takes over the reference in a runtime result without raising a count. Each
 * Builtin or Variable constructor pushes itself onto a static list that is read through
 * Builtin_First and Variable_First. The getters and setters pass a reference's id to the runtime
 * and send ids from VARIABLE_ID_BASE up to the slot calls. Call, CallScript and Run build a
 * pointer list to the caller's values through WithArguments and adopt whatever result the callee
 * leaves.
 */
#include "game/GameApi.h"

#include <cstring>
#include <utility>

#include "runner/core/BuiltinTable.h"
#include "runner/core/ValueOps.h"
#include "runner/object/Instance.h"
#include "runner/object/VariableAccess.h"
#include "runner/object/VariableNames.h"

namespace game {

namespace {

// Resolved with the game's other built-ins when the runner starts.
Builtin instanceExists{"instance_exists"};

// This is the margin handed to Value_Compare. For example, 1.0 and 1.000005 compare equal, while
// 1.0 and 1.0001 do not.
constexpr double kScriptEpsilon = 0.00001;

// Each head is a function-local static, so it exists before any Builtin or Variable constructor in
// another file touches it, whatever order the files' statics are built in.
Builtin*& BuiltinHead()
{
    static Builtin* head = nullptr;
    return head;
}

Variable*& VariableHead()
{
    static Variable* head = nullptr;
    return head;
}

// Game variable ids start at VARIABLE_ID_BASE, and their slot is the id minus the base. For
// example, id base+3 is slot 3.
bool IsGameVariable(int32_t id)
{
    return id >= VARIABLE_ID_BASE;
}

// Argument pointers for the runtime's calls. The callee reads the values
// and never keeps or changes them, so the routine's own values are passed.
template <class Call>
Value WithArguments(std::initializer_list<Value> args, Call call)
{
    // Up to 16 arguments use this stack array. More than that get a heap array of exactly that
    // size, which is freed after the call returns.
    RValue* pointers[16];
    RValue** list = pointers;
    RValue** heap = nullptr;
    if (args.size() > std::size(pointers))
        list = heap = new RValue*[args.size()];
    int argc = 0;
    for (const Value& arg : args)
        list[argc++] = const_cast<RValue*>(&arg.Raw());
    RValue result;
    // The result starts undefined, so the adopted value is undefined unless the callee writes one.
    result.kind = VALUE_UNDEFINED;
    call(result, argc, list);
    delete[] heap;
    return Value::Adopt(result);
}

}  // namespace

Value::Value(double number)
{
    raw_.kind = VALUE_NUMBER;
    raw_.val = number;
}

Value::Value(const char* text)
{
    raw_.kind = VALUE_UNDEFINED;
    Value_SetString(&raw_, text);
}

// Starts as undefined and swaps, so `other` is left holding undefined.
Value::Value(Value&& other) noexcept : Value()
{
    std::swap(raw_, other.raw_);
}

Value& Value::operator=(const Value& other)
{
    raw_ = other.raw_;
    return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
    // Without the self check, a self-move would release the value and then keep the released
    // contents.
    if (this != &other) {
        Value_Release(&raw_);
        std::swap(raw_, other.raw_);
    }
    return *this;
}

// The bytes are copied without touching any count. The source's payload and flags are then cleared
// and its kind set to undefined, so it no longer refers to what was taken.
Value Value::Adopt(RValue& value)
{
    Value adopted;
    memcpy(static_cast<void*>(&adopted.raw_), &value, sizeof(RValue));
    value.v64 = 0;
    value.flags = 0;
    value.kind = VALUE_UNDEFINED;
    return adopted;
}

double Value::Real() const
{
    return Value_ToReal(&raw_);
}

int32_t Value::Int() const
{
    return Value_ToInt32(&raw_);
}

bool Value::Bool() const
{
    return Value_ToBool(&raw_);
}

// Non-strings, and strings with no text, both answer "".
const char* Value::Text() const
{
    const char* text = IsString() ? Value_GetCString(&raw_) : nullptr;
    return text != nullptr ? text : "";
}

bool Equal(const Value& a, const Value& b)
{
    return Value_Compare(&a.Raw(), &b.Raw(), kScriptEpsilon, false) == 0;
}

bool Less(const Value& a, const Value& b)
{
    return Value_Compare(&a.Raw(), &b.Raw(), kScriptEpsilon, false) < 0;
}

// Greater swaps the operands into the same less-than test, so both directions use one margin:
// Greater(2, 1) asks whether 1 is below 2.
bool Greater(const Value& a, const Value& b)
{
    return Value_Compare(&b.Raw(), &a.Raw(), kScriptEpsilon, false) < 0;
}

// The index stays 0 until the load writes it. Each new reference becomes the head, so the list
// runs newest first.
Builtin::Builtin(const char* name) : ref{name, 0}, next(BuiltinHead())
{
    BuiltinHead() = this;
}

Variable::Variable(const char* name) : ref{name, VARIABLE_ID_NONE}, next(VariableHead())
{
    VariableHead() = this;
}

Builtin* Builtin_First()
{
    return BuiltinHead();
}

Variable* Variable_First()
{
    return VariableHead();
}

Value Get(CInstance* self, const CodeVariableRef& variable, int32_t index)
{
    RValue out;
    Variable_GetInstanceValue(self, variable.id, index, &out);
    return Value::Adopt(out);
}

void Set(CInstance* self, const CodeVariableRef& variable, const Value& value, int32_t index)
{
    Variable_SetInstanceValue(self, variable.id, index, &value.Raw());
}

Value GetOf(int32_t target, const CodeVariableRef& variable, int32_t index)
{
    RValue out;
    if (IsGameVariable(variable.id)) {
        // A game variable of a target without a live instance reads as 0:
        // nothing is read and nothing is reported.
        if (!Variable_GetSlot(target, variable.id - VARIABLE_ID_BASE, index, &out)) {
            Value_Release(&out);
            out.kind = VALUE_NUMBER;
            out.val = 0.0;
        }
    } else {
        Variable_GetValueOrError(target, variable.id, index, &out);
    }
    return Value::Adopt(out);
}

void SetOf(int32_t target, const CodeVariableRef& variable, const Value& value, int32_t index)
{
    // Game variables are written by slot, and every other variable by its id through the runtime.
    if (IsGameVariable(variable.id))
        Variable_SetSlot(target, variable.id - VARIABLE_ID_BASE, index, &value.Raw());
    else
        Variable_SetValue(target, variable.id, index, &value.Raw());
}

Value Global(const CodeVariableRef& variable, int32_t index)
{
    RValue out;
    Variable_GetGlobal(variable.id, index, &out);
    return Value::Adopt(out);
}

void SetGlobal(const CodeVariableRef& variable, const Value& value, int32_t index)
{
    Variable_SetGlobal(variable.id, index, &value.Raw());
}

Value Call(const Builtin& function, CInstance* self, CInstance* other, std::initializer_list<Value> args)
{
    return WithArguments(args, [&](RValue& result, int argc, RValue** list) {
        VM_CallBuiltin(self, other, result, argc, function.ref.index, list);
    });
}

Value CallScript(int32_t scriptIndex, CInstance* self, CInstance* other, std::initializer_list<Value> args)
{
    return WithArguments(args, [&](RValue& result, int argc, RValue** list) {
        VM_CallScript(self, other, result, argc, scriptIndex, list);
    });
}

Value Run(CompiledScriptFn script, CInstance* self, CInstance* other, std::initializer_list<Value> args)
{
    return WithArguments(args, [&](RValue& result, int argc, RValue** list) {
        // Unlike Call and CallScript, the routine's result starts as number 0 rather than
        // undefined.
        Placeholder(result);
        script(self, other, result, argc, list);
    });
}

bool Exists(CInstance* self, CInstance* other, const Value& target)
{
    return Call(instanceExists, self, other, {target}).Bool();
}

Value Arg(int argc, RValue** args, int i)
{
    // An index out of range, a null list or a null slot each give undefined. Otherwise the
    // argument is copied through the explicit RValue constructor.
    if (i < 0 || i >= argc || args == nullptr || args[i] == nullptr)
        return Value();
    return Value(*args[i]);
}

RValue& Return(RValue& result, const Value& value)
{
    result = value.Raw();
    return result;
}

RValue& Placeholder(RValue& result)
{
    // The old result is released first, so anything it held is not left referenced when it becomes
    // number 0.
    Value_Release(&result);
    result.kind = VALUE_NUMBER;
    result.val = 0.0;
    return result;
}

}  // namespace game
