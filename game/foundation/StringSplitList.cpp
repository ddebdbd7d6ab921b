#include "game/foundation/StringSplitList.h"

#include "game/GameApi.h"

GAME_BUILTIN(ds_list_create)
GAME_BUILTIN(ds_list_set)
GAME_BUILTIN(string_copy)
GAME_BUILTIN(string_count)
GAME_BUILTIN(string_length)
GAME_BUILTIN(string_pos)

RValue& kwl_Script_string_split_list(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    game::Value text = game::Arg(argc, args, 0);
    const game::Value delimiter = game::Arg(argc, args, 1);
    const game::Value list = game::Call(bi::ds_list_create, self, other);
    if (!(text.IsString() && text.Text()[0] == 0)) {
        const double count = game::Call(bi::string_count, self, other, {delimiter, text}).Real() + 1;
        for (double i = 0; game::Less(i, count); ++i) {
            double pos = game::Call(bi::string_pos, self, other, {delimiter, text}).Real() - 1;
            if (game::Equal(pos, -1))
                pos = game::Call(bi::string_length, self, other, {text}).Real();
            game::Call(bi::ds_list_set, self, other, {list, i, game::Call(bi::string_copy, self, other, {text, 1, pos})});
            // The rest starts one character after the delimiter's start: the
            // delimiter is meant to be one character.
            const double length = game::Call(bi::string_length, self, other, {text}).Real();
            text = game::Call(bi::string_copy, self, other, {text, pos + 2, length - pos});
        }
    }
    return game::Return(result, list);
}
