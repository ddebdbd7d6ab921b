#pragma once
// The runtime as the game's routines see it: script values that release
// themselves, variables through references the load resolves once, built-ins
// called by their resolved index, scripts by index or directly, and the
// stack-trace frame every routine keeps.
//
// A routine reads like this:
//
//     GAME_BUILTIN(instance_exists)
//
//     void kwl_Object_o_Example_Step_0(CInstance* self, CInstance* other)
//     {
//         GAME_ROUTINE();
//         if (game::Call(bi::instance_exists, self, other, {obj::o_Player}).Bool())
//             game::Set(self, gv::mState, 3);
//     }
//
// `gv::` names the game's own variables (GameVariables.h, generated from the
// manifest's variable list, one reference per slot); `obj::`, `scr::`,
// `rm::` and the other asset kinds name assets by index (GameAssets.h). `GAME_BUILTIN(name)`
// and `GAME_BUILTIN_VARIABLE(name)` declare references to a built-in
// function (`bi::name`) or a built-in or other variable (`bv::name`) in the
// file that uses them (one line each: the generator finds them there and
// defines each name once); each registers itself in the code link, and the
// load resolves it before any routine runs. Nothing here looks a name up while
// the game runs. Main thread only.

#include <cstdint>
#include <initializer_list>

#include "runner/core/CodeLink.h"
#include "runner/core/RefArray.h"
#include "runner/core/StackTrace.h"
#include "runner/core/Value.h"
#include "runner/object/InstanceTargets.h"

namespace game {

// A script value owned by the routine: copying shares strings and arrays by
// count, and the holder's reference is released when the value goes.
class Value {
public:
    Value() { raw_.kind = VALUE_UNDEFINED; }
    Value(double number);
    Value(int number) : Value(double(number)) {}
    // Truth values are the numbers 1 and 0.
    Value(bool truth) : Value(truth ? 1.0 : 0.0) {}
    Value(const char* text);
    // A copy of a value the routine does not own (the count is raised).
    explicit Value(const RValue& value) : raw_(value) {}
    Value(const Value& other) : raw_(other.raw_) {}
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value() { Value_Release(&raw_); }

    // Takes over a value whose reference the caller owns (a built-in's
    // result): nothing is raised, and this value releases it.
    static Value Adopt(RValue& value);

    double Real() const;
    int32_t Int() const;
    bool Bool() const;        // above 0.5 for numbers, as the script language counts
    const char* Text() const;  // the string's text; "" for anything else
    uint32_t Kind() const { return Value_Kind(&raw_); }
    bool IsString() const { return Kind() == VALUE_STRING; }
    bool IsUndefined() const { return Kind() == VALUE_UNDEFINED || Kind() == VALUE_UNSET; }

    const RValue& Raw() const { return raw_; }
    RValue& Raw() { return raw_; }

private:
    RValue raw_;
};

// Script comparisons: two numbers within 0.00001 are equal; "less" and
// "greater" hold only beyond that margin. Strings compare by their text.
bool Equal(const Value& a, const Value& b);
bool Less(const Value& a, const Value& b);
bool Greater(const Value& a, const Value& b);

// ---- references resolved at load ---------------------------------------------

// A built-in function the game calls; `ref.index` is written by the load.
struct Builtin {
    explicit Builtin(const char* name);
    CodeBuiltinRef ref;
    Builtin* next;
};

// A variable other than the game's own (built-in instance and global
// variables such as `x` or `view_camera`); `ref.id` is written by the load.
struct Variable {
    explicit Variable(const char* name);
    CodeVariableRef ref;
    Variable* next;
    operator const CodeVariableRef&() const { return ref; }
};

// Every reference declared so far, newest first (the code link lists them).
Builtin* Builtin_First();
Variable* Variable_First();

// ---- variables ----------------------------------------------------------------

// The variable of `self` (a game variable or a built-in one); an array
// element with `index`. A game variable never set reads as unset.
Value Get(CInstance* self, const CodeVariableRef& variable, int32_t index = ARRAY_INDEX_NONE);
void Set(CInstance* self, const CodeVariableRef& variable, const Value& value, int32_t index = ARRAY_INDEX_NONE);

// The variable of another target: an instance id (100000 and up) or an
// object index (its first instance for a read; every instance of it and of
// its children for a write). A game variable of a target with no live
// instance reads as 0; a built-in variable of one is the runtime's error
// (and answers undefined).
Value GetOf(int32_t target, const CodeVariableRef& variable, int32_t index = ARRAY_INDEX_NONE);
void SetOf(int32_t target, const CodeVariableRef& variable, const Value& value, int32_t index = ARRAY_INDEX_NONE);

// Variables of the global scope (`global.name`).
Value Global(const CodeVariableRef& variable, int32_t index = ARRAY_INDEX_NONE);
void SetGlobal(const CodeVariableRef& variable, const Value& value, int32_t index = ARRAY_INDEX_NONE);

// ---- calls --------------------------------------------------------------------

// A built-in through its resolved index.
Value Call(const Builtin& function, CInstance* self, CInstance* other, std::initializer_list<Value> args = {});
// A script by its index in the data file's script list (as the game hands
// script numbers to delayed calls and tweens).
Value CallScript(int32_t scriptIndex, CInstance* self, CInstance* other, std::initializer_list<Value> args = {});
// A script routine called directly.
Value Run(CompiledScriptFn script, CInstance* self, CInstance* other, std::initializer_list<Value> args = {});
// `instance_exists(target)`: an instance id, or an object with any live
// instance of it or of its children.
bool Exists(CInstance* self, CInstance* other, const Value& target);

// ---- inside a script routine -----------------------------------------------------

// Argument `i` as a value of the routine; undefined when fewer were passed.
Value Arg(int argc, RValue** args, int i);
// Makes `result` the value and answers it (a script's `return value`).
RValue& Return(RValue& result, const Value& value);
// A routine still to be built: the result is number 0.
RValue& Placeholder(RValue& result);

// ---- with ---------------------------------------------------------------------
// `with (target) body`: the body runs once for each instance the target
// names (an instance id, an object with its children, all, other), each
// as self with the caller's self as other; self and other are put back after.
template <typename Body>
void With(int32_t target, CInstance*& self, CInstance*& other, Body body)
{
    WithIterator with{};
    if (WithIterator_Begin(&with, &self, &other, target) > 0) {
        do {
            body(self, other);
        } while (WithIterator_Next(&with, &self));
    }
    WithIterator_End(&with, &self, &other);
}

}  // namespace game

// The stack-trace frame of the routine: its own name, linked in until the
// routine returns.
#define GAME_ROUTINE() StackTraceFrame gameRoutineFrame_(__func__)

// Declarations only, so that files compiled in one batch may repeat them:
// the generator writes the one definition of each name it finds declared
// (generated/game/GameHandles.cpp), where it registers itself in the list
// the load resolves.
#define GAME_BUILTIN(name)           \
    namespace bi {                   \
    extern ::game::Builtin name;     \
    }

#define GAME_BUILTIN_VARIABLE(name)  \
    namespace bv {                   \
    extern ::game::Variable name;    \
    }
