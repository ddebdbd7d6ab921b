#pragma once
// Pieces of the writer's assembly that runner tests put together: a number
// or a text pushed as a value, a built-in call with its arguments, and a
// printed value (through show_debug_message, so the run's output shows it).

#include <sstream>
#include <string>
#include <vector>

namespace asm_calls {

inline constexpr const char* kPrint = "call.i show_debug_message 1\npopz.v\n";

inline std::string Num(double x)
{
    std::ostringstream out;
    out.precision(17);
    out << "push.d " << x << "\nconv.d.v\n";
    return out.str();
}

inline std::string Str(const std::string& text) { return "push.s \"" + text + "\"\nconv.s.v\n"; }

// A call that leaves its result on the stack; the arguments are code that
// each leave one value, pushed last first as compiled calls do.
inline std::string Call(const std::string& name, const std::vector<std::string>& args)
{
    std::string code;
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        code += *it;
    return code + "call.i " + name + " " + std::to_string(args.size()) + "\n";
}

inline std::string Print(const std::string& valueCode) { return valueCode + kPrint; }

}  // namespace asm_calls
