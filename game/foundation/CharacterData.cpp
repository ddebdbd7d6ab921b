/*
 * Builds the tables of an `o_CharacterData` instance and fills their texts. Create writes the
 * carousel's names into an array, then fills maps from name to price and from name to perk value,
 * makes two empty maps for display names and descriptions, and runs load_character_description,
 * which calls Describe once for each name in the array of every such instance. Describe writes
 * both text maps through get_text, so running the load again overwrites the entries with texts
 * from the current table. Destroy frees the four maps; the array is not freed there.
 */
#include "game/foundation/CharacterData.h"

#include <cstring>
#include <iterator>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/ScriptArrays.h"
#include "game/foundation/Text.h"
#include "runner/object/InstanceTargets.h"

GAME_BUILTIN(ds_map_add)
GAME_BUILTIN(ds_map_create)
GAME_BUILTIN(ds_map_destroy)
GAME_BUILTIN(ds_map_find_value)
GAME_BUILTIN(ds_map_set)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(string_lower)
GAME_BUILTIN(string_replace_all)

namespace {

// One carousel row: its name is the key in every map, its price and perk value go into their maps
// unchanged.
struct Character {
    const char* name;
    double price;
    double perks;
    // The description keys of its perks, in the order they are shown.
    const char* keys[3];
};

// The carousel's characters, in its order.
constexpr Character kCharacters[] = {
    {"Player", 0, 0, {}},
    {"Biker", 50, 0, {}},
    {"CaptainGinger", 75, 10, {"descriptn_speedboostlong", "descriptn_spikesmore"}},
    {"Mummy", 75, 576, {"descriptn_coinsmore", "descriptn_speedlow"}},
    {"Silhouette", 150, 129, {"descriptn_coinsfewer", "descriptn_speedboostpermanent"}},
    {"MisterCottons", 300, 2050, {"descriptn_gravitylow", "descriptn_speedboostlong"}},
    {"Snappy", 450, 1028, {"descriptn_speedboostshort", "descriptn_gravityhigh"}},
    {"Kong", 600, 1280, {"descriptn_speedhigh", "descriptn_gravityhigh"}},
    {"SallyNox", 800, 4100, {"descriptn_bulletimmunity", "descriptn_speedboostshort"}},
    {"Potatoman", 1000, 8448, {"descriptn_bounceshort", "descriptn_speedhigh"}},
    {"Unicorn", 1200, 66561, {"descriptn_scrollfast", "descriptn_speedboostpermanent", "descriptn_gravityhigh"}},
    {"Blobert", 2000, 132096, {"descriptn_earthquake", "descriptn_gravityhigh"}},
    {"Motoko", 2500, 262148, {"descriptn_speedboostshort", "descriptn_stoptime"}},
};

// Not offered by the carousel; its perks apply when it is the current
// character.
constexpr const char* kHiddenCharacter = "Tallow";
constexpr double kHiddenPerks = 524544;

// Linear search with an exact, case-sensitive comparison; a name not in the table gives nullptr.
const Character* Find(const char* name)
{
    for (const Character& c : kCharacters)
        if (std::strcmp(c.name, name) == 0)
            return &c;
    return nullptr;
}

// Runs the get_text script with one key and answers whatever text it gives for it.
game::Value Text(CInstance* self, CInstance* other, const game::Value& key)
{
    return game::Run(kwl_Script_get_text, self, other, {key});
}

game::Value Concat(const game::Value& a, const game::Value& b)
{
    // Joins the text forms of both values into a new string value, so a key can be built from a
    // name, as "name_" and "mummy" give "name_mummy".
    return game::Value((std::string(a.Text()) + b.Text()).c_str());
}

// The name and description of one character, as `self` (a character table).
void Describe(CInstance* self, CInstance* other, const game::Value& name)
{
    // Keys use the lowercased name: "CaptainGinger" looks up "name_captainginger", while the map
    // entries stay under the original name.
    const game::Value lower = game::Call(bi::string_lower, self, other, {name});
    const game::Value names = game::Get(self, gv::characterNames);
    const game::Value descriptions = game::Get(self, gv::characterDescriptions);
    game::Call(bi::ds_map_set, self, other, {names, name, Text(self, other, Concat("name_", lower))});
    // A name that is not a string, or that the table does not list, gets only its display name and
    // no description.
    const Character* character = name.IsString() ? Find(name.Text()) : nullptr;
    // Characters with no perk keys ("Player" and "Biker") use one description under "descriptn_"
    // and the lowercased name.
    if (character != nullptr && character->keys[0] == nullptr) {
        game::Call(bi::ds_map_set, self, other, {descriptions, name, Text(self, other, Concat("descriptn_", lower))});
    } else if (character != nullptr) {
        // Perk texts are joined with newlines in key order; the loop stops at the first empty key
        // or after three, so "Unicorn" gets three texts and two breaks.
        game::Value text = Text(self, other, character->keys[0]);
        for (size_t k = 1; k < std::size(character->keys) && character->keys[k] != nullptr; ++k)
            text = Concat(Concat(text, "\n"), Text(self, other, character->keys[k]));
        game::Call(bi::ds_map_set, self, other, {descriptions, name, text});
    }
    if (character == nullptr)
        return;
    // Texts carry line breaks as a backslash and an n.
    const game::Value stored = game::Call(bi::ds_map_find_value, self, other, {descriptions, name});
    game::Call(bi::ds_map_set, self, other,
               {descriptions, name, game::Call(bi::string_replace_all, self, other, {stored, "\\n", "\n"})});
}

}  // namespace

// The two text maps must exist before the load runs, because Describe reads them from `self` at
// every call.
void kwl_Object_o_CharacterData_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Value characters;
    // Written from the last index down; each index i still ends up holding kCharacters[i].name.
    for (size_t i = std::size(kCharacters); i-- > 0;)
        foundation::SetElement(characters, int32_t(i), kCharacters[i].name);
    game::Set(self, gv::characters, characters);
    const game::Value prices = game::Call(bi::ds_map_create, self, other);
    for (const Character& c : kCharacters)
        game::Call(bi::ds_map_add, self, other, {prices, c.name, c.price});
    game::Set(self, gv::prices, prices);
    // The count comes from the array, so the 13 table rows give 13.
    game::Set(self, gv::totalCharacters, foundation::ArrayLength(characters));
    const game::Value perks = game::Call(bi::ds_map_create, self, other);
    for (const Character& c : kCharacters)
        game::Call(bi::ds_map_add, self, other, {perks, c.name, c.perks});
    // The hidden character goes only into the perk map, so it has no price, no carousel slot and,
    // because the load walks the array, no texts.
    game::Call(bi::ds_map_add, self, other, {perks, kHiddenCharacter, kHiddenPerks});
    game::Set(self, gv::charModifiers, perks);
    game::Set(self, gv::characterNames, game::Call(bi::ds_map_create, self, other));
    game::Set(self, gv::characterDescriptions, game::Call(bi::ds_map_create, self, other));
    game::Run(kwl_Script_load_character_description, self, other);
}

void kwl_Object_o_CharacterData_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Each of the four maps is looked up on `self` and destroyed.
    for (const CodeVariableRef* map : {&gv::prices, &gv::characterNames, &gv::characterDescriptions, &gv::charModifiers})
        game::Call(bi::ds_map_destroy, self, other, {game::Get(self, *map)});
}

void kwl_Object_o_CharacterData_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

// Sets `self` to each `o_CharacterData` in turn; End runs even when Begin finds no instance.
RValue& kwl_Script_load_character_description(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    WithIterator with{};
    if (WithIterator_Begin(&with, &self, &other, obj::o_CharacterData) > 0) {
        do {
            // The length is read again before each pass.
            for (int32_t i = 0;; ++i) {
                game::Value characters = game::Get(self, gv::characters);
                if (i >= foundation::ArrayLength(characters))
                    break;
                // Element i is passed as the name, so any value placed in the array is described
                // as it stands.
                Describe(self, other, foundation::Element(characters, i));
            }
        } while (WithIterator_Next(&with, &self));
    }
    WithIterator_End(&with, &self, &other);
    return result;
}
