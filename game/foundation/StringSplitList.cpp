#include "game/foundation/StringSplitList.h"

#include <string>

#include "game/GameApi.h"
#include "runner/core/Utf8.h"

GAME_BUILTIN(ds_list_add)
GAME_BUILTIN(ds_list_create)
GAME_BUILTIN(ds_list_set)
GAME_BUILTIN(string_copy)
GAME_BUILTIN(string_count)
GAME_BUILTIN(string_length)
GAME_BUILTIN(string_pos)

namespace {

// The pieces taken with one cursor over the text: the search for each
// delimiter starts where the last piece ended, as the search in the copied
// rest would, without copying the rest for every piece (a save's list of
// many names would make the start quadratic).
void SplitStrings(CInstance* self, CInstance* other, const game::Value& list, const char* text, double count,
                  const char* delimiter)
{
    const char* at = text;
    for (double i = 0; game::Less(i, count); ++i) {
        const char* found = UTF8_FindSubstring(at, delimiter);
        const char* end = found != nullptr ? found : at + std::char_traits<char>::length(at);
        game::Call(bi::ds_list_add, self, other, {list, std::string(at, end).c_str()});
        // The rest starts one character after the delimiter's start: the
        // delimiter is meant to be one character.
        at = found != nullptr ? found + UTF8_CharBytes(found) : end;
    }
}

}  // namespace

RValue& kwl_Script_string_split_list(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    game::Value text = game::Arg(argc, args, 0);
    const game::Value delimiter = game::Arg(argc, args, 1);
    const game::Value list = game::Call(bi::ds_list_create, self, other);
    if (!(text.IsString() && text.Text()[0] == 0)) {
        const double count = game::Call(bi::string_count, self, other, {delimiter, text}).Real() + 1;
        if (text.IsString() && delimiter.IsString() && delimiter.Text()[0] != 0) {
            SplitStrings(self, other, list, text.Text(), count, delimiter.Text());
            return game::Return(result, list);
        }
        // Other values go through the string built-ins' own conversions;
        // with no delimiter to find they give the whole text once, then
        // empty pieces.
        for (double i = 0; game::Less(i, count); ++i) {
            double pos = game::Call(bi::string_pos, self, other, {delimiter, text}).Real() - 1;
            if (game::Equal(pos, -1))
                pos = game::Call(bi::string_length, self, other, {text}).Real();
            game::Call(bi::ds_list_set, self, other, {list, i, game::Call(bi::string_copy, self, other, {text, 1, pos})});
            const double length = game::Call(bi::string_length, self, other, {text}).Real();
            text = game::Call(bi::string_copy, self, other, {text, pos + 2, length - pos});
        }
    }
    return game::Return(result, list);
}
