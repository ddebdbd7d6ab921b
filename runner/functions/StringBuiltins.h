#pragma once
// The string built-ins of scripts: conversions between values and text,
// character and byte access, search and replace, case mapping, filters and
// number formatting. Script strings are UTF-8 (see Utf8.h); positions count
// characters from 1, the byte built-ins count bytes from 1.

// Registers the string run of the math group, `real` to
// `string_hash_to_newline`, in the group's order with the group's argument
// counts. The math group's registrar calls it between `lerp` and
// `point_distance`.
void String_RegisterBuiltins();
