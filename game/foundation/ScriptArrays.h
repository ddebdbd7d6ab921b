#pragma once
// The array values the compatibility scripts build and read, with the
// script runtime's rules: indexed writes grow the array (a value that is no
// array becomes one), reads outside it raise the runtime's index error.

#include <cstdint>
#include <initializer_list>

#include "game/GameApi.h"

namespace foundation {

// A one-row array of the numbers; an empty row for none (`[]`).
game::Value NumberArray(std::initializer_list<double> numbers);
// Element `index` of the array's first row; after an index error that
// returns, undefined.
game::Value Element(game::Value& array, int32_t index);
// `array[index] = value`.
void SetElement(game::Value& array, int32_t index, const game::Value& value);
// `array_length_1d`: the first row's length, 0 for a value that is no array.
int32_t ArrayLength(const game::Value& array);

}  // namespace foundation
