/*
 * Keeps the language table of o_TextManager and picks fonts by locale code. load_text reads
 * "<code>.txt" line by line into each manager's mTexts map, and get_text looks keys up in that
 * same map. get_locale reads the manager's locales array at its localeIndex, and set_font and
 * is_latin_based branch on that code. Both load_text and get_text walk every live text manager
 * through a with-iteration. With several managers, get_text therefore answers with the last one's
 * lookup.
 */
#include "game/foundation/Text.h"

#include <string>
#include <string_view>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "runner/object/InstanceTargets.h"

// The text manager's variables, found by name when the game loads.
GAME_BUILTIN_VARIABLE(mTexts)
GAME_BUILTIN_VARIABLE(locales)
GAME_BUILTIN_VARIABLE(localeIndex)
GAME_BUILTIN(ds_map_clear)
GAME_BUILTIN(ds_map_add)
GAME_BUILTIN(ds_map_find_value)
GAME_BUILTIN(file_text_open_read)
GAME_BUILTIN(file_text_eof)
GAME_BUILTIN(file_text_read_string)
GAME_BUILTIN(file_text_readln)
GAME_BUILTIN(file_text_close)
GAME_BUILTIN(show_debug_message)
GAME_BUILTIN(draw_set_font)

namespace {


// Runs body once for every live text manager, each as self.
template <class Body>
void ForEachTextManager(CInstance* self, CInstance* other, Body body)
{
    // Begin sets self to the first matching instance and returns how many it found. Next advances
    // self. End must run even when none were found, so that self and other are restored.
    WithIterator with{};
    if (WithIterator_Begin(&with, &self, &other, obj::o_TextManager) > 0) {
        do {
            body(self, other);
        } while (WithIterator_Next(&with, &self));
    }
    WithIterator_End(&with, &self, &other);
}

// Views into the line just read. They are copied into std::string before use, which also gives
// them the terminator that c_str needs.
struct Entry {
    std::string_view key, text;
};

// A line's key and text, split at its first '='. The search never looks at
// the line's last character unless that is its only one: "key=" stores
// nothing, while "=x" (and a lone "=") is stored whole under the empty key.
bool SplitLine(std::string_view line, Entry& entry)
{
    // "title=Hi=there" splits at its first '=' (at 5), so the key is "title" and the text is
    // "Hi=there".
    const size_t at = line.find('=');
    if (at == std::string_view::npos || (at + 1 == line.size() && line.size() > 1))
        return false;
    if (at == 0)
        entry = {std::string_view(), line};
    else
        entry = {line.substr(0, at), line.substr(at + 1)};
    return true;
}

void ReadTextFile(CInstance* self, CInstance* other, const game::Value& code)
{
    // Cleared first so that no key of the previous language survives the switch, even when the new
    // file fails to open.
    const game::Value texts = game::Get(self, bv::mTexts);
    game::Call(bi::ds_map_clear, self, other, {texts});
    const std::string name = std::string(code.Text()) + ".txt";
    const game::Value file = game::Call(bi::file_text_open_read, self, other, {name.c_str()});
    if (file.Real() < 0)
        return;  // the open has logged its failure
    // read_string reads only up to the line's end, so readln must follow it to move to the next
    // line. Without readln the loop would read the same line forever.
    while (!game::Call(bi::file_text_eof, self, other, {file}).Bool()) {
        const game::Value line = game::Call(bi::file_text_read_string, self, other, {file});
        game::Call(bi::file_text_readln, self, other, {file});
        Entry entry;
        if (!SplitLine(line.Text(), entry))
            continue;
        const std::string key(entry.key), text(entry.text);
        game::Call(bi::ds_map_add, self, other, {texts, key.c_str(), text.c_str()});
        // Logs every stored pair as key, two spaces, then text.
        game::Call(bi::show_debug_message, self, other, {(key + "  " + text).c_str()});
    }
    game::Call(bi::file_text_close, self, other, {file});
}

bool IsText(const game::Value& value, const char* text)
{
    return value.IsString() && std::string_view(value.Text()) == text;
}

}  // namespace

RValue& kwl_Script_load_text(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value code = game::Arg(argc, args, 0);
    // Each manager refills its own table from the same file.
    ForEachTextManager(self, other, [&code](CInstance* manager, CInstance* with) { ReadTextFile(manager, with, code); });
    return result;
}

RValue& kwl_Script_get_text(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value key = game::Arg(argc, args, 0);
    // Stays "" when no manager exists. Otherwise each manager's lookup replaces it in turn.
    game::Value text("");
    ForEachTextManager(self, other, [&](CInstance* manager, CInstance* with) {
        text = game::Call(bi::ds_map_find_value, manager, with, {game::Get(manager, bv::mTexts), key});
        if (text.IsUndefined())
            text = "UNDEFINED";
    });
    return game::Return(result, text);
}

RValue& kwl_Script_get_locale(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    (void)self;
    (void)other;
    // The first o_TextManager's index selects its entry in the locales array.
    const int32_t index = game::GetOf(obj::o_TextManager, bv::localeIndex).Int();
    return game::Return(result, game::GetOf(obj::o_TextManager, bv::locales, index));
}

RValue& kwl_Script_set_font(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value code = game::Arg(argc, args, 0);
    struct LocaleFont {
        const char* code;
        int font;
    };
    // The codes are distinct, so at most one entry matches. Any code not listed here, and not
    // "en", keeps fnt_latin, including an unknown code.
    static constexpr LocaleFont kOwnFonts[] = {
        {"ru", fnt::fnt_ru}, {"cn", fnt::fnt_cn}, {"tw", fnt::fnt_tw}, {"jp", fnt::fnt_jp}, {"kr", fnt::fnt_kr}};
    game::Value font(fnt::fnt_latin);
    if (IsText(code, "en"))
        font = game::Arg(argc, args, 1);
    for (const LocaleFont& own : kOwnFonts)
        if (IsText(code, own.code))
            font = own.font;
    game::Call(bi::draw_set_font, self, other, {font});
    return result;
}

RValue& kwl_Script_is_latin_based(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    // "en" is not in the list, so English answers false.
    const game::Value locale = game::Run(kwl_Script_get_locale, self, other);
    for (const char* code : {"fr", "it", "de", "es", "br", "tr"})
        if (IsText(locale, code))
            return game::Return(result, true);
    return game::Return(result, false);
}
