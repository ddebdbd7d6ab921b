#pragma once
// The array built-ins of scripts: lengths, element reads and writes through
// functions, comparison, creation and copying.
//
// Indexes are flat: row * 32000 + column, so an array longer than 32000
// elements goes on in the next row. Writes go into the array's storage
// itself: every value that holds the same array sees them, whoever owns it.
// Range and kind errors are fatal run-time errors naming the built-in.

#include <cstdint>

struct RValue;

// Registers array_length_1d .. array_copy in the math group's order.
void ArrayBuiltins_Register();

// Direct forms for compiled code. `Array_Get` copies the element into `out`
// (released first) for an array with storage, raising the out-of-range
// error as `array_get` does; any other value makes `out` undefined quietly.
void Array_Get(RValue& out, RValue& arrayValue, int32_t index);
// As `array_set`, with its three messages.
void Array_Set(RValue& arrayValue, int32_t index, const RValue& value);
