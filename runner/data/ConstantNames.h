#pragma once
// The constant names that the data file and extension packages define: each
// becomes a constant of the value 0 in the table of runner/core/Constants.h,
// and a name that is no valid name is shown in a message box.

#include <cstdint>

// One constant definition of the data file or an extension: the text with
// its leading and trailing control characters and spaces removed is the
// name, defined with the value 0. An invalid name shows "Constant name %s
// is not valid." and answers false.
bool Code_Constant_Define(const char* text);

// Defines each of the data file's definition texts in order; the first
// failure answers false.
bool Code_Constant_Prepare(const char* const* definitions, int32_t count);
