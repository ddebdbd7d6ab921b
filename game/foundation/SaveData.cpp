#include "game/foundation/SaveData.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/CloudFile.h"
#include "game/foundation/ScreenShape.h"
#include "game/foundation/StringSplitList.h"
#include "game/scores/RewardProgress.h"
#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/object/InstanceList.h"
#include "runner/support/LoadSave.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(base64_decode)
GAME_BUILTIN(base64_encode)
GAME_BUILTIN(date_current_datetime)
GAME_BUILTIN(date_get_day)
GAME_BUILTIN(date_get_hour)
GAME_BUILTIN(date_get_minute)
GAME_BUILTIN(date_get_month)
GAME_BUILTIN(date_get_year)
GAME_BUILTIN(date_set_timezone)
GAME_BUILTIN(ds_list_add)
GAME_BUILTIN(ds_list_create)
GAME_BUILTIN(ds_list_destroy)
GAME_BUILTIN(ds_list_find_value)
GAME_BUILTIN(ds_list_size)
GAME_BUILTIN(ds_map_add)
GAME_BUILTIN(ds_map_create)
GAME_BUILTIN(ds_map_destroy)
GAME_BUILTIN(ds_map_find_value)
GAME_BUILTIN(event_perform)
GAME_BUILTIN(ini_close)
GAME_BUILTIN(ini_open_from_string)
GAME_BUILTIN(ini_read_string)
GAME_BUILTIN(ini_write_string)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(instance_number)
GAME_BUILTIN(steam_file_write_file)
GAME_BUILTIN(string)
GAME_BUILTIN(window_get_fullscreen)
GAME_BUILTIN(window_set_fullscreen)
GAME_BUILTIN_VARIABLE(mSaveBlocked)

namespace {

constexpr const char* kSaveFile = "save.sav";
constexpr const char* kBadCopy = "save.sav.bad";
constexpr const char* kSection = "data";
constexpr double kEventOther = 7;
constexpr double kUserEvent0 = 10;
constexpr double kTimezoneUtc = 1;
constexpr int kLocaleCount = 12;

// How a field's stored text is read back.
enum class Stored {
    Number,       // `real` of the text
    Consent,      // 1 when the number is 1, else 0
    Flag,         // 1 when the number is 1, else 0 ("1"/"0" written)
    FlagOn,       // 0 when the number is 0, else 1 ("1"/"0" written)
    Text,
    List,         // names joined with ","
};

struct Field {
    const char* name;  // the field name `keyVal` maps
    const char* key;   // its save key
    const CodeVariableRef* variable;
    Stored stored;
    const char* fallback;  // text given for a missing key, before encoding
};

// In the order `keyVal` is filled.
const Field kFields[] = {
    {"coins", "data00", &gv::coins, Stored::Number, "0"},
    {"unlockedcharacters", "data01", &gv::unlockedCharacters, Stored::List, "Player"},
    {"currentcharacter", "data02", &gv::charName, Stored::Text, "Player"},
    {"playingmusic", "data03", &gv::playMusic, Stored::Flag, "1"},
    {"playingsound", "data03_5", &gv::playSound, Stored::Flag, "1"},
    {"beatenbosscharacters", "data04", &gv::beatenBossCharacters, Stored::List, nullptr},
    {"hasaskedforratings", "data05", &gv::askedForRatings, Stored::Flag, "0"},
    {"highscore", "data06", &gv::highscore, Stored::Number, "0"},
    {"rewardprogress", "data07", &gv::rewardProgress, Stored::Number, "0"},
    {"rewardtarget", "data08", &gv::rewardTarget, Stored::Number, "1"},
    {"levelprogress", "data09", &gv::levelProgress, Stored::Number, "0"},
    {"unlockedlevels", "data10", &gv::unlockedLevels, Stored::Number, "0"},
    {"lastplayedlevel", "data10_5", &gv::lastPlayedLevel, Stored::Number, "-1"},
    {"givenconsent", "data11", &gv::givenConsent, Stored::Consent, "0"},
    {"localeIndex", "data12", &gv::localeIndex, Stored::Number, "-1"},
    {"hasplayedendless", "data13", &gv::hasPlayedEndless, Stored::Flag, "0"},
    {"fullscreen", "data14", &gv::fullscreen, Stored::FlagOn, "1"},
    {"timestamp", "data15", &gv::timestamp, Stored::Text, "000001010000"},
    {"playcutscene", "data16", &gv::playCutscene, Stored::FlagOn, "1"},
    {"soundvolume", "data17", &gv::soundVolume, Stored::Number, "3"},
    {"musicvolume", "data18", &gv::musicVolume, Stored::Number, "3"},
};

const Field& FieldOf(const CodeVariableRef& variable)
{
    for (const Field& field : kFields)
        if (field.variable == &variable)
            return field;
    return kFields[0];  // every caller names a field of the table
}

// The characters a save may name: the selectable ones and `Tallow`, who is
// never offered for unlocking and so is never locked.
const char* const kCharacters[] = {"Player", "Biker",   "CaptainGinger", "Mummy",   "Silhouette",
                                   "MisterCottons", "Snappy", "Kong", "SallyNox", "Potatoman",
                                   "Unicorn", "Blobert", "Motoko"};
constexpr const char* kUnlockFreeCharacter = "Tallow";
constexpr const char* kDefaultCharacter = "Player";

game::Value Key(CInstance* self, const CodeVariableRef& variable)
{
    return game::Call(bi::ds_map_find_value, self, self, {game::Get(self, gv::keyVal), FieldOf(variable).name});
}

std::string Decode(CInstance* self, const game::Value& raw)
{
    return game::Call(bi::base64_decode, self, self, {raw}).Text();
}

// ---- loading ----------------------------------------------------------------

void SetDefaults(CInstance* self)
{
    game::Set(self, gv::charName, kDefaultCharacter);
    game::Set(self, gv::coins, 0);
    game::Set(self, gv::unlockedCharacters, game::Call(bi::ds_list_create, self, self));
    game::Set(self, gv::beatenBossCharacters, game::Call(bi::ds_list_create, self, self));
    game::Set(self, gv::playMusic, 1);
    game::Set(self, gv::playSound, 1);
    game::Set(self, gv::askedForRatings, 0);
    game::Set(self, gv::highscore, 0);
    game::Set(self, gv::rewardProgress, 0);
    game::Set(self, gv::rewardTarget, 1);
    game::Set(self, gv::levelProgress, 0);
    game::Set(self, gv::unlockedLevels, 0);
    game::Set(self, gv::lastPlayedLevel, -1);
    game::Set(self, gv::givenConsent, 0);
    game::Set(self, gv::localeIndex, -1);
    game::Set(self, gv::hasPlayedEndless, 0);
    game::Set(self, gv::fullscreen, 1);
    game::Set(self, gv::timestamp, "000001010000");
    game::Set(self, gv::playCutscene, 1);
    game::Set(self, gv::soundVolume, 3);
    game::Set(self, gv::musicVolume, 3);
    game::Call(bi::ds_list_add, self, self, {game::Get(self, gv::unlockedCharacters), kDefaultCharacter});
}

// The raw (still encoded) values read from the open ini, by field.
struct RawFields {
    std::vector<std::pair<const CodeVariableRef*, game::Value>> values;

    const game::Value& Of(const CodeVariableRef& variable) const
    {
        for (const auto& [field, value] : values)
            if (field == &variable)
                return value;
        return values.front().second;
    }
};

RawFields ReadRaw(CInstance* self)
{
    static const CodeVariableRef* const kReadOrder[] = {
        &gv::coins,          &gv::unlockedCharacters, &gv::charName,       &gv::beatenBossCharacters,
        &gv::playMusic,      &gv::playSound,          &gv::askedForRatings, &gv::highscore,
        &gv::rewardProgress, &gv::rewardTarget,       &gv::levelProgress,  &gv::unlockedLevels,
        &gv::lastPlayedLevel, &gv::givenConsent,      &gv::localeIndex,    &gv::hasPlayedEndless,
        &gv::fullscreen,     &gv::timestamp,          &gv::playCutscene,   &gv::soundVolume,
        &gv::musicVolume};
    RawFields raw;
    for (const CodeVariableRef* variable : kReadOrder) {
        const Field& field = FieldOf(*variable);
        const game::Value fallback = field.fallback != nullptr ? game::Call(bi::base64_encode, self, self, {field.fallback}) : game::Value("");
        raw.values.emplace_back(variable, game::Call(bi::ini_read_string, self, self, {kSection, Key(self, *variable), fallback}));
    }
    return raw;
}

// Converts one number or flag field. A stored text that is no number
// leaves the field at its default and is reported; answers false then.
bool LoadNumber(CInstance* self, const RawFields& raw, const CodeVariableRef& variable)
{
    const Field& field = FieldOf(variable);
    const std::string text = Decode(self, raw.Of(variable));
    double number = 0;
    if (!String_ParseReal(text.c_str(), &number)) {
        MainConsole->Output("Save field \"%s\" holds \"%s\", which is not a number; it keeps its default\n",
                            field.name, text.c_str());
        return false;
    }
    switch (field.stored) {
    case Stored::Consent:
    case Stored::Flag:
        number = game::Equal(number, 1) ? 1 : 0;
        break;
    case Stored::FlagOn:
        number = game::Equal(number, 0) ? 0 : 1;
        break;
    default:
        break;
    }
    game::Set(self, variable, number);
    return true;
}

void LoadList(CInstance* self, const RawFields& raw, const CodeVariableRef& variable)
{
    game::Call(bi::ds_list_destroy, self, self, {game::Get(self, variable)});
    const std::string text = Decode(self, raw.Of(variable));
    game::Set(self, variable, game::Run(kwl_Script_string_split_list, self, self, {text.c_str(), ","}));
}

bool ListHolds(CInstance* self, const game::Value& list, const std::string& name)
{
    const double size = game::Call(bi::ds_list_size, self, self, {list}).Real();
    for (double i = 0; i < size; ++i) {
        const game::Value entry = game::Call(bi::ds_list_find_value, self, self, {list, i});
        if (entry.IsString() && entry.Text() == name)
            return true;
    }
    return false;
}

// A current character the game does not know, or one still locked, would
// leave the player without sprites or hand out a character for free.
void CheckCharacter(CInstance* self)
{
    const std::string name = game::Get(self, gv::charName).Text();
    const bool known = name == kUnlockFreeCharacter ||
                       std::any_of(std::begin(kCharacters), std::end(kCharacters),
                                   [&](const char* character) { return name == character; });
    const bool unlocked = name == kUnlockFreeCharacter || name == kDefaultCharacter ||
                          ListHolds(self, game::Get(self, gv::unlockedCharacters), name);
    if (known && unlocked)
        return;
    MainConsole->Output("Save names the character \"%s\", which is %s; \"Player\" is used\n", name.c_str(),
                        known ? "locked" : "unknown");
    game::Set(self, gv::charName, kDefaultCharacter);
}

// The language index picks one of the twelve locale codes; anything else
// means "choose from the system language".
void CheckLocale(CInstance* self)
{
    const double index = game::Get(self, gv::localeIndex).Real();
    const bool valid = index == -1 || (index >= 0 && index < kLocaleCount && index == double(int(index)));
    if (valid)
        return;
    MainConsole->Output("Save holds the language index %g, outside 0-11; the system language is used\n", index);
    game::Set(self, gv::localeIndex, -1);
}

// The story counters index the 27 levels (27: all cleared). A save
// edited or damaged outside that range would send the level map past its
// buttons: each is held to a whole number within 0..27.
void HoldLevels(CInstance* self)
{
    constexpr double kLastLevelCount = 27;
    for (const CodeVariableRef* variable : {&gv::levelProgress, &gv::unlockedLevels, &gv::lastPlayedLevel}) {
        const double stored = game::Get(self, *variable).Real();
        double held = std::floor(stored);
        if (!(held >= 0))
            held = 0;
        held = std::min(held, kLastLevelCount);
        if (held == stored)
            continue;
        MainConsole->Output("Save field \"%s\" holds %g, outside the levels; %g is used\n", FieldOf(*variable).name,
                            stored, held);
        game::Set(self, *variable, held);
    }
}

std::string Text(CInstance* self, const CodeVariableRef& variable)
{
    return game::Call(bi::string, self, self, {game::Get(self, variable)}).Text();
}

void LogLoaded(CInstance* self, const RawFields& raw)
{
    DebugConsole->Output("Coins: %s\n", Decode(self, raw.Of(gv::coins)).c_str());
    const std::pair<const char*, const CodeVariableRef*> lines[] = {
        {"Highscore: ", &gv::highscore},         {"RewardProgress: ", &gv::rewardProgress},
        {"RewardTarget: ", &gv::rewardTarget},   {"LevelProgress: ", &gv::levelProgress},
        {"UnlockLevels: ", &gv::unlockedLevels}, {"LocaleIndex: ", &gv::localeIndex},
        {"Timestamp: ", &gv::timestamp},         {"PlayCutscene: ", &gv::playCutscene},
        {"SoundVolume: ", &gv::soundVolume},     {"MusicVolume: ", &gv::musicVolume}};
    for (const auto& [label, variable] : lines)
        DebugConsole->Output("%s%s\n", label, Text(self, *variable).c_str());
    std::string characters = "Characters: ";
    const game::Value list = game::Get(self, gv::unlockedCharacters);
    const double size = game::Call(bi::ds_list_size, self, self, {list}).Real();
    for (double i = 0; i < size; ++i)
        characters += game::Call(bi::ds_list_find_value, self, self, {list, i}).Text();
    DebugConsole->Output("%s\n", characters.c_str());
}

// Keeps the save that held a bad field beside the new one, which the next
// save would otherwise overwrite.
void KeepBadCopy(bool fromCloud, const std::string& modelText)
{
    bool written = false;
    uint32_t size = 0;
    // The local save is read where the ini layer read it: the save area's
    // copy first, else the one beside the game.
    char* bytes = fromCloud ? nullptr : LoadSave_ReadSaveFile(kSaveFile, &size);
    if (bytes == nullptr && !fromCloud)
        bytes = LoadSave_ReadFile(kSaveFile, &size);
    if (bytes != nullptr) {
        written = LoadSave_WriteFile(kBadCopy, bytes, size);
        MemoryManager_Free(bytes);
    } else {
        written = LoadSave_WriteFile(kBadCopy, modelText.data(), modelText.size());
    }
    MainConsole->Output(written ? "The save with bad fields is kept as %s\n" : "Could not keep the bad save as %s\n",
                        kBadCopy);
}

void LoadFile(CInstance* self)
{
    const bool fromCloud = game::Run(kwl_Script_is_cloud_save_available, self, self).Bool();
    if (!game::Run(kwl_Script_ini_open_custom, self, self, {kSaveFile}).Bool()) {
        // The cloud holds a save that could not be read: writing now would
        // replace it with the defaults.
        game::Call(bi::ini_close, self, self);
        MainConsole->Output("The cloud save could not be read; saving is off until a save loads\n");
        game::Set(self, bv::mSaveBlocked, 1);
        return;
    }
    const RawFields raw = ReadRaw(self);
    const std::string modelText = game::Call(bi::ini_close, self, self).Text();
    game::Set(self, bv::mSaveBlocked, 0);

    bool good = true;
    for (const CodeVariableRef* variable :
         {&gv::coins, &gv::charName, &gv::playMusic, &gv::playSound, &gv::askedForRatings, &gv::highscore,
          &gv::rewardProgress, &gv::rewardTarget, &gv::levelProgress, &gv::unlockedLevels,
          &gv::lastPlayedLevel, &gv::givenConsent, &gv::hasPlayedEndless, &gv::localeIndex}) {
        if (variable == &gv::charName)
            game::Set(self, gv::charName, Decode(self, raw.Of(gv::charName)).c_str());
        else
            good = LoadNumber(self, raw, *variable) && good;
    }
    LoadList(self, raw, gv::unlockedCharacters);
    if (raw.Of(gv::beatenBossCharacters).Text()[0] != 0)
        LoadList(self, raw, gv::beatenBossCharacters);
    good = LoadNumber(self, raw, gv::fullscreen) && good;
    game::Set(self, gv::timestamp, Decode(self, raw.Of(gv::timestamp)).c_str());
    for (const CodeVariableRef* variable : {&gv::playCutscene, &gv::soundVolume, &gv::musicVolume})
        good = LoadNumber(self, raw, *variable) && good;
    CheckCharacter(self);
    CheckLocale(self);
    reward_progress::HoldToRange(self);
    LogLoaded(self, raw);
    if (!good)
        KeepBadCopy(fromCloud, modelText);
}

// ---- saving -----------------------------------------------------------------

std::string Joined(CInstance* self, const game::Value& list)
{
    std::string text;
    const double size = game::Call(bi::ds_list_size, self, self, {list}).Real();
    for (double i = 0; game::Less(i, size); ++i) {
        text += game::Call(bi::ds_list_find_value, self, self, {list, i}).Text();
        if (game::Less(i, size - 1))
            text += ",";
    }
    return text;
}

void Write(CInstance* self, const CodeVariableRef& variable, const std::string& stored)
{
    game::Call(bi::ini_write_string, self, self,
               {kSection, Key(self, variable), game::Call(bi::base64_encode, self, self, {stored.c_str()})});
}

std::string FlagText(CInstance* self, const CodeVariableRef& variable)
{
    return game::Get(self, variable).Bool() ? "1" : "0";
}

}  // namespace

void kwl_Object_o_SaveData_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Call(bi::date_set_timezone, self, self, {kTimezoneUtc});
    game::Set(self, gv::keyVal, game::Call(bi::ds_map_create, self, self));
    for (const Field& field : kFields)
        game::Call(bi::ds_map_add, self, self, {game::Get(self, gv::keyVal), field.name, field.key});
    SetDefaults(self);
    game::Set(self, bv::mSaveBlocked, 0);
    if (game::Run(kwl_Script_file_exists_custom, self, self, {kSaveFile}).Bool())
        LoadFile(self);
    if (game::Equal(game::Get(self, gv::lastPlayedLevel).Real(), -1))
        game::Set(self, gv::lastPlayedLevel, game::Get(self, gv::levelProgress));
    HoldLevels(self);
    DebugConsole->Output("LastPlayedLevel: %s\n", Text(self, gv::lastPlayedLevel).c_str());
    const game::Value fullscreen = game::Get(self, gv::fullscreen);
    if (!game::Equal(fullscreen.Real(), game::Call(bi::window_get_fullscreen, self, self).Real()) && game::Run(kwl_Script_for_pc, self, self).Bool())
        game::Call(bi::window_set_fullscreen, self, self, {fullscreen});
}

void kwl_Object_o_SaveData_Destroy_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Call(bi::ds_map_destroy, self, self, {game::Get(self, gv::keyVal)});
    game::Call(bi::ds_list_destroy, self, self, {game::Get(self, gv::unlockedCharacters)});
    game::Call(bi::ds_list_destroy, self, self, {game::Get(self, gv::beatenBossCharacters)});
}

void kwl_Object_o_SaveData_Other_5(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Call(bi::event_perform, self, self, {kEventOther, kUserEvent0});
}

void kwl_Object_o_SaveData_Other_10(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    if (game::Get(self, bv::mSaveBlocked).Bool()) {
        MainConsole->Output("Not saved: the cloud save could not be read at start\n");
        return;
    }
    // The model starts empty and the file is replaced whole at the end, so
    // the old save stays until the new one is complete.
    game::Call(bi::ini_open_from_string, self, self, {""});
    Write(self, gv::coins, Text(self, gv::coins));
    game::Set(self, gv::timestamp, game::Run(kwl_Script_get_current_date_time_string, self, self));
    const std::string unlocked = Joined(self, game::Get(self, gv::unlockedCharacters));
    const game::Value beaten = game::Get(self, gv::beatenBossCharacters);
    if (game::Greater(game::Call(bi::ds_list_size, self, self, {beaten}).Real(), 0))
        Write(self, gv::beatenBossCharacters, Joined(self, beaten));
    Write(self, gv::unlockedCharacters, unlocked);
    Write(self, gv::charName, game::Get(self, gv::charName).Text());
    Write(self, gv::playMusic, FlagText(self, gv::playMusic));
    Write(self, gv::playSound, FlagText(self, gv::playSound));
    Write(self, gv::askedForRatings, FlagText(self, gv::askedForRatings));
    for (const CodeVariableRef* variable : {&gv::highscore, &gv::rewardProgress, &gv::rewardTarget,
                                            &gv::levelProgress, &gv::unlockedLevels, &gv::lastPlayedLevel,
                                            &gv::givenConsent, &gv::localeIndex})
        Write(self, *variable, Text(self, *variable));
    Write(self, gv::hasPlayedEndless, FlagText(self, gv::hasPlayedEndless));
    Write(self, gv::fullscreen, FlagText(self, gv::fullscreen));
    Write(self, gv::timestamp, game::Get(self, gv::timestamp).Text());
    Write(self, gv::playCutscene, FlagText(self, gv::playCutscene));
    Write(self, gv::soundVolume, Text(self, gv::soundVolume));
    Write(self, gv::musicVolume, Text(self, gv::musicVolume));
    const std::string text = game::Call(bi::ini_close, self, self).Text();
    if (!LoadSave_WriteFile(kSaveFile, text.data(), text.size())) {
        MainConsole->Output("Could not write %s; the previous save is kept\n", kSaveFile);
        return;
    }
    if (game::Run(kwl_Script_is_cloud_save_available, self, self).Bool()) {
        // Writing replaces the cloud copy; deleting it first could lose it.
        if (!game::Call(bi::steam_file_write_file, self, self, {kSaveFile, kSaveFile}).Bool())
            MainConsole->Output("Could not copy %s to the cloud\n", kSaveFile);
    }
}

RValue& kwl_Script_get_current_date_time_string(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    const game::Value now = game::Call(bi::date_current_datetime, self, self);
    std::string text = game::Call(bi::string, self, self, {game::Call(bi::date_get_year, self, self, {now})}).Text();
    for (const game::Builtin* part : {&bi::date_get_month, &bi::date_get_day, &bi::date_get_hour, &bi::date_get_minute}) {
        const std::string digits = game::Call(bi::string, self, self, {game::Call(*part, self, self, {now})}).Text();
        text += (digits.size() < 2 ? "0" : "") + digits;
    }
    Value_SetString(&result, text.c_str());
    return result;
}

RValue& kwl_Script_save_data(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    std::vector<CInstance*> saves;
    const double count = game::Call(bi::instance_number, self, self, {obj::o_SaveData}).Real();
    for (double i = 0; i < count; ++i)
        if (CInstance* save = Instance_FindById(game::Call(bi::instance_find, self, self, {obj::o_SaveData, i}).Int()))
            saves.push_back(save);
    for (CInstance* save : saves)
        game::Call(bi::event_perform, save, save, {kEventOther, kUserEvent0});
    return result;
}

void kwl_Object_o_SaveData_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
