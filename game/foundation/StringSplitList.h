#pragma once
// Turns a delimited text, the form in which the save file stores lists,
// back into a new list that the caller owns.

#include "runner/core/CodeLink.h"

// (text, delimiter) the id of a new list of the pieces between the
// delimiters, in order; the empty text gives an empty list.
RValue& kwl_Script_string_split_list(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
