/*
 * Chooses, loads and switches the game's language. Create builds the locales array from kLocales
 * and takes o_SaveData's saved index if it is valid, or else derives one from the system language.
 * It then makes the mTexts map and loads that language's file. User event 0 moves to the next
 * index with wraparound, reloads the texts and stores the index on o_SaveData. It then refreshes
 * the character texts and names and the captions of the live labels. The array order must match
 * the indexes used in kSystemLanguages.
 */
#include "game/foundation/TextManager.h"

#include <cmath>
#include <iterator>
#include <string_view>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/ScriptArrays.h"
#include "game/foundation/Text.h"
#include "game/foundation/CharacterData.h"
#include "game/foundation/WithEach.h"

GAME_BUILTIN(ds_map_create)
GAME_BUILTIN(os_get_language)
GAME_BUILTIN(os_get_region)
GAME_BUILTIN(string_lower)
GAME_BUILTIN(event_inherited)

namespace {

// The locale codes in index order; the index is what the save keeps.
constexpr const char* kLocales[] = {"en", "fr", "ru", "it", "de", "es", "br", "tr", "cn", "tw", "jp", "kr"};
// Position of "cn" in kLocales; 481 is "tw".
constexpr int kChinese = 8;
constexpr int kTaiwanese = 9;

// System language names that select each locale after English.
struct SystemLanguages {
    int index;
    // Rows with fewer names leave the remaining slots null, and Names rejects those.
    const char* names[3];
};
// Rows are tried in order and the first matching name wins. Index 9 has no row of its own and is
// reached only through the Chinese region check. Index 0 is the fallback.
constexpr SystemLanguages kSystemLanguages[] = {
    {1, {"french", "fr"}},
    {2, {"russian", "ru"}},
    {3, {"italian", "it"}},
    {4, {"german", "de"}},
    {5, {"latam", "spanish", "es"}},
    {6, {"brazilian", "portuguese", "pt"}},
    {7, {"turkish", "tr"}},
    {kChinese, {"tchinese", "schinese", "zh"}},
    {10, {"japanese", "ja"}},
    {11, {"koreana", "ko"}},
};

bool Names(const char* name, const game::Value& language)
{
    return name != nullptr && language.IsString() && std::string_view(language.Text()) == name;
}

// The locale the system's language and region select; English for any
// language without a table of its own.
int FromSystem(CInstance* self, CInstance* other)
{
    // The language is compared exactly as the system reports it, with no lowering.
    const game::Value language = game::Call(bi::os_get_language, self, other);
    for (const SystemLanguages& row : kSystemLanguages) {
        for (const char* name : row.names) {
            if (!Names(name, language))
                continue;
            if (row.index != kChinese)
                return row.index;
            // The region is lowered first, so "TW" becomes "tw" and gives 9. Any other region,
            // including an empty one, gives 8.
            const game::Value region =
                game::Call(bi::string_lower, self, other, {game::Call(bi::os_get_region, self, other)});
            return Names("tw", region) ? kTaiwanese : kChinese;
        }
    }
    return 0;
}

// A saved choice is one of the locale indexes; anything else (none made
// yet, or a value no locale has) leaves the choice to the system.
bool IsLocaleIndex(double index)
{
    // Examples: 3 gives true. 12 gives false, since there are twelve locales. 2.5 fails the floor
    // test, and -1 fails the first test.
    return index >= 0 && index < double(std::size(kLocales)) && index == std::floor(index);
}

void LoadCurrent(CInstance* self, CInstance* other)
{
    // The index is assumed to be valid here, because Create and user event 0 only ever store valid
    // ones.
    const int32_t index = game::Get(self, gv::localeIndex).Int();
    game::Run(kwl_Script_load_text, self, other, {game::Get(self, gv::locales, index)});
}

void Caption(CInstance* self, CInstance* other, int object, const char* key)
{
    player_with::Each(self, other, object, [key](CInstance* label, CInstance* with) {
        // get_text runs with the label as self and writes the result into that label's mCaption.
        game::Set(label, gv::mCaption, game::Run(kwl_Script_get_text, label, with, {key}));
        return true;
    });
}

}  // namespace

void kwl_Object_o_TextManager_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Value locales;
    // Filled from index 0 upward, so the array grows one element at a time.
    for (size_t i = 0; i < std::size(kLocales); ++i)
        foundation::SetElement(locales, int32_t(i), kLocales[i]);
    game::Set(self, gv::locales, locales);
    game::Set(self, gv::localeIndex, 0);
    const double saved = game::GetOf(obj::o_SaveData, gv::localeIndex).Real();
    // The system's choice is made anew at every start: it is not saved.
    game::Set(self, gv::localeIndex, IsLocaleIndex(saved) ? int(saved) : FromSystem(self, other));
    // The map must exist before LoadCurrent, because load_text clears and fills mTexts.
    game::Set(self, gv::mTexts, game::Call(bi::ds_map_create, self, other));
    LoadCurrent(self, other);
}

void kwl_Object_o_TextManager_Other_10(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const int32_t count = foundation::ArrayLength(game::Get(self, gv::locales));
    // With 12 locales, index 11 becomes 0. The count check keeps the modulo off an empty array.
    const int32_t next = count > 0 ? (game::Get(self, gv::localeIndex).Int() + 1) % count : 0;
    game::Set(self, gv::localeIndex, next);
    LoadCurrent(self, other);
    // Stored on o_SaveData so that the next start's Create picks the same language back up.
    game::SetOf(obj::o_SaveData, gv::localeIndex, next);
    // Texts are already reloaded at this point, so every caption and name below reads the new
    // language. Both confirm labels share one key.
    game::Run(kwl_Script_load_character_description, self, other);
    Caption(self, other, obj::o_CoinLabel, "coins_label");
    player_with::Each(self, other, obj::o_CharacterDisplay, [](CInstance* display, CInstance* with) {
        game::CallScript(scr::set_character_name_display, display, with, {game::Get(display, gv::mCharIndex)});
        return true;
    });
    Caption(self, other, obj::o_EndlessModeLabel, "endlessmode");
    Caption(self, other, obj::o_OptionsLabel, "input_options");
    Caption(self, other, obj::o_GoBackLabel, "input_back");
    Caption(self, other, obj::o_ConfirmLabel, "input_confirm");
    Caption(self, other, obj::o_FlashingConfirmLabel, "input_confirm");
}

void kwl_Object_o_TextManager_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Runs only the parent's pre-create event.
    game::Call(bi::event_inherited, self, other);
}
