#pragma once
// The built-ins that belong with the interpreter: `show_debug_message`,
// `debug_get_callstack` and `script_execute` (an ordinary built-in with
// compiled code; byte code calls scripts by number 499999 instead).

void VM_RegisterBuiltins();
