#pragma once
// Code the debugger compiled for evaluation: watches and breakpoint
// conditions. The game patches the fragment's references to its own
// variable ids and function numbers, then runs it on the interpreter.
//
// A fragment is outside input like any frame: it runs only when every
// patch lands inside it, every name resolves and the patched byte code
// passes the verifier; otherwise it is refused and answers as a failed
// evaluation. A fragment's strings travel with it: its string fix-ups turn
// the instructions they name into pushes of its own table's entries, which
// the interpreter reads only while the fragment runs (the verifier refuses
// an entry number the table lacks); the pushed values are copies.

#include <cstdint>
#include <string>
#include <vector>

class DebugReader;
struct RValue;

struct DebugEvaluationCode {
    struct VariableFixup {
        std::string name;
        std::vector<std::pair<uint32_t, uint32_t>> places;  // {scope kind, byte offset}
    };
    struct FunctionFixup {
        std::string name;
        std::vector<uint32_t> offsets;
    };
    std::string name;
    std::vector<uint8_t> code;
    std::vector<VariableFixup> variables;
    std::vector<FunctionFixup> functions;
    std::vector<std::string> strings;
    std::vector<uint32_t> stringFixups;
};

// Reads one fragment, from its name to its string fix-ups. False when the
// request ends early or a count claims more than is left.
bool Debug_ReadEvaluationCode(DebugReader& request, DebugEvaluationCode* out);

// Patches and runs a fragment with the paused code's self, other and
// locals (when byte code is paused), else with no instance. True with the
// value left on top of the stack; false (and `result` unset) when the
// fragment is refused or raised an error.
bool Debug_RunCode(DebugEvaluationCode code, RValue* result);

// A breakpoint condition: its bytes hold one fragment. True when the
// fragment raised an error or its result, as a number, exceeds 0.5; a
// refused fragment also stops, so a condition the game cannot evaluate
// never hides a breakpoint.
bool Debug_EvaluateCondition(const std::vector<uint8_t>& condition);

// Frees the instance fragments ran on (the debug server closes).
void Debug_FreeEvaluationInstance();
