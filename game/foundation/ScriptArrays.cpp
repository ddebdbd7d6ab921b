#include "game/foundation/ScriptArrays.h"

#include "runner/core/RefArray.h"

namespace foundation {

game::Value NumberArray(std::initializer_list<double> numbers)
{
    game::Value array;
    if (numbers.size() == 0) {
        // An empty array still has its one row, of length 0.
        SetElement(array, 0, 0.0);
        array.Raw().pArray->rows[0].length = 0;
        return array;
    }
    // The last element first, so the row grows once.
    for (size_t i = numbers.size(); i-- > 0;)
        SetElement(array, int32_t(i), numbers.begin()[i]);
    return array;
}

game::Value Element(game::Value& array, int32_t index)
{
    const RValue* element = array.Raw()[index];
    return game::Value(*element);
}

void SetElement(game::Value& array, int32_t index, const game::Value& value)
{
    if (RValue* slot = Value_ArraySlotForWrite(&array.Raw(), index))
        *slot = value.Raw();
}

int32_t ArrayLength(const game::Value& array)
{
    const RValue& raw = array.Raw();
    if (Value_Kind(&raw) != VALUE_ARRAY || raw.pArray == nullptr || raw.pArray->rowCount < 1)
        return 0;
    return raw.pArray->rows[0].length;
}

}  // namespace foundation
