#include "game/foundation/SaveData.h"

#include <sys/stat.h>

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
#include "game/foundation/RewardProgress.h"
#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/object/InstanceList.h"
#include "runner/support/FileSystem.h"
#include "runner/support/IniBuiltins.h"
#include "runner/support/LoadSave.h"
#include "runner/support/SaveSandbox.h"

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
GAME_BUILTIN(ini_key_exists)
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
// Saves kept aside take the first free of kBadCopy, then kBadCopy with 2, 3
// and so on: an older one is never replaced.
constexpr int kBadCopies = 99;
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

// A stored value is Base64 text: the decoder stops at the first character
// outside its alphabet, so a damaged value would load cut short, without a
// word, and be written back so.
bool IsBase64(const char* text)
{
    size_t padding = 0;
    for (const char* at = text; *at != 0; ++at) {
        const char c = *at;
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                            c == '/';
        if (c == '=')
            ++padding;
        else if (!letter || padding > 0)
            return false;
    }
    return padding <= 2;
}

// False (reported) when the field's stored value is not Base64; the field
// then keeps its default.
bool Encoded(const RawFields& raw, const CodeVariableRef& variable)
{
    const char* stored = raw.Of(variable).Text();
    if (IsBase64(stored))
        return true;
    MainConsole->Output("Save field \"%s\" holds \"%.40s\", which is not Base64; it keeps its default\n",
                        FieldOf(variable).name, stored);
    return false;
}

// Converts one number or flag field. A stored text that is no number, or
// a number that is not finite, leaves the field at its default and is
// reported; answers false then.
bool LoadNumber(CInstance* self, const RawFields& raw, const CodeVariableRef& variable)
{
    const Field& field = FieldOf(variable);
    if (!Encoded(raw, variable))
        return false;
    const std::string text = Decode(self, raw.Of(variable));
    double number = 0;
    if (!String_ParseReal(text.c_str(), &number) || !std::isfinite(number)) {
        MainConsole->Output("Save field \"%s\" holds \"%.40s\", which is not a %snumber; it keeps its default\n",
                            field.name, text.c_str(), std::isnan(number) || std::isinf(number) ? "finite " : "");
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

bool LoadList(CInstance* self, const RawFields& raw, const CodeVariableRef& variable)
{
    if (!Encoded(raw, variable))
        return false;
    game::Call(bi::ds_list_destroy, self, self, {game::Get(self, variable)});
    const std::string text = Decode(self, raw.Of(variable));
    game::Set(self, variable, game::Run(kwl_Script_string_split_list, self, self, {text.c_str(), ","}));
    return true;
}

// A text field; false (the default kept) when its stored value is damaged.
bool LoadText(CInstance* self, const RawFields& raw, const CodeVariableRef& variable)
{
    if (!Encoded(raw, variable))
        return false;
    game::Set(self, variable, Decode(self, raw.Of(variable)).c_str());
    return true;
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

// Floors the field and holds it within low..high; reported when that
// changes it.
void HoldWhole(CInstance* self, const CodeVariableRef& variable, double low, double high, const char* range)
{
    const double stored = game::Get(self, variable).Real();
    double held = std::floor(stored);
    if (!(held >= low))
        held = low;
    held = std::min(held, high);
    if (held == stored)
        return;
    MainConsole->Output("Save field \"%s\" holds %g, outside %s; %g is used\n", FieldOf(variable).name, stored, range,
                        held);
    game::Set(self, variable, held);
}

// The story counters index the 27 levels (27: all cleared). A save
// edited or damaged outside that range would send the level map past its
// buttons: each is held to a whole number within 0..27.
void HoldLevels(CInstance* self)
{
    constexpr double kLastLevelCount = 27;
    for (const CodeVariableRef* variable : {&gv::levelProgress, &gv::unlockedLevels, &gv::lastPlayedLevel})
        HoldWhole(self, *variable, 0, kLastLevelCount, "the levels");
}

// Coins are a whole count, never below 0; above 2^53 - 1 a double no longer
// counts single coins.
void HoldCoins(CInstance* self)
{
    constexpr double kMostCoins = 9007199254740991.0;
    HoldWhole(self, gv::coins, 0, kMostCoins, "0 to 2^53 - 1 coins");
}

// A volume is a step 0..3 while its sound is on; 4 is the step that
// switched it off, kept while it is off.
void HoldVolumes(CInstance* self)
{
    const std::pair<const CodeVariableRef*, const CodeVariableRef*> volumes[] = {
        {&gv::soundVolume, &gv::playSound}, {&gv::musicVolume, &gv::playMusic}};
    for (const auto& [volume, on] : volumes) {
        const bool playing = game::Get(self, *on).Bool();
        HoldWhole(self, *volume, 0, playing ? 3 : 4, playing ? "the steps 0-3" : "the steps 0-4");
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

bool IsPresent(const std::string& path)
{
    struct stat info;
    bool writable = false;
    return !path.empty() && File_Status(path, &info, &writable);
}

std::string AsideName(int copy)
{
    return copy == 1 ? std::string(kBadCopy) : std::string(kBadCopy) + std::to_string(copy);
}

bool AnyKeyStored(CInstance* self)
{
    for (const Field& field : kFields)
        if (game::Call(bi::ini_key_exists, self, self, {kSection, Key(self, *field.variable)}).Bool())
            return true;
    return false;
}

// Whether the save that was read holds any bytes (the cloud's copy always
// does when it opens).
bool HoldsBytes(bool fromCloud)
{
    if (fromCloud)
        return true;
    uint32_t size = 0;
    char* bytes = LoadSave_ReadSaveFile(kSaveFile, &size);
    if (bytes == nullptr)
        bytes = LoadSave_ReadFile(kSaveFile, &size);
    if (bytes != nullptr)
        MemoryManager_Free(bytes);
    return size > 0;
}

// Keeps the save that held a bad field beside the new one, which the next
// save would otherwise overwrite.
void KeepBadCopy(bool fromCloud, const std::string& modelText)
{
    uint32_t size = 0;
    // The local save is read where the ini layer read it: the save area's
    // copy first, else the one beside the game.
    char* bytes = fromCloud ? nullptr : LoadSave_ReadSaveFile(kSaveFile, &size);
    if (bytes == nullptr && !fromCloud)
        bytes = LoadSave_ReadFile(kSaveFile, &size);
    const char* data = bytes != nullptr ? bytes : modelText.data();
    const size_t length = bytes != nullptr ? size : modelText.size();
    std::string kept;
    for (int copy = 1; copy <= kBadCopies && kept.empty(); ++copy) {
        const std::string name = AsideName(copy);
        if (!IsPresent(SaveSandbox_WritePathQuiet(name.c_str())) && LoadSave_WriteFile(name.c_str(), data, length))
            kept = name;
    }
    if (bytes != nullptr)
        MemoryManager_Free(bytes);
    if (kept.empty())
        MainConsole->Output("Could not keep the bad save as %s\n", kBadCopy);
    else
        MainConsole->Output("The save with bad fields is kept as %s\n", kept.c_str());
}

// A save that is there but could not be read at all: the game goes on with
// the defaults, and the file is renamed aside first, so that the next save
// cannot replace it. When it cannot be moved, nothing is saved this run.
void KeepRefusedSave(CInstance* self, const char* why)
{
    MainConsole->Output("The save %s could not be read (it %s); the defaults are used\n", kSaveFile, why);
    const std::string path = SaveSandbox_WritePathQuiet(kSaveFile);
    if (!IsPresent(path)) {
        // Read from beside the game: saves go to the save area and leave it.
        MainConsole->Output("It lies beside the game, where saves do not write, and stays there\n");
        return;
    }
    for (int copy = 1; copy <= kBadCopies; ++copy) {
        const std::string name = AsideName(copy);
        if (File_RenameNoReplace(path, SaveSandbox_WritePathQuiet(name.c_str()))) {
            MainConsole->Output("It is kept as %s\n", name.c_str());
            return;
        }
    }
    MainConsole->Output("It could not be moved aside; saving is off until a save loads\n");
    game::Set(self, bv::mSaveBlocked, 1);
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
    game::Set(self, bv::mSaveBlocked, 0);
    const std::string refusal = Ini_CurrentRefusal();
    if (!refusal.empty()) {
        game::Call(bi::ini_close, self, self);
        KeepRefusedSave(self, refusal.c_str());
        return;
    }
    const RawFields raw = ReadRaw(self);
    const bool anyKey = AnyKeyStored(self);
    const std::string modelText = game::Call(bi::ini_close, self, self).Text();

    // An empty file is a save with no fields yet; text with none of the
    // keys is something else, kept aside before the first save replaces it.
    bool good = anyKey || !HoldsBytes(fromCloud);
    if (!good)
        MainConsole->Output("The save %s holds none of the save's keys; the defaults are used\n", kSaveFile);
    for (const CodeVariableRef* variable :
         {&gv::coins, &gv::charName, &gv::playMusic, &gv::playSound, &gv::askedForRatings, &gv::highscore,
          &gv::rewardProgress, &gv::rewardTarget, &gv::levelProgress, &gv::unlockedLevels,
          &gv::lastPlayedLevel, &gv::givenConsent, &gv::hasPlayedEndless, &gv::localeIndex}) {
        if (variable == &gv::charName)
            good = LoadText(self, raw, gv::charName) && good;
        else
            good = LoadNumber(self, raw, *variable) && good;
    }
    good = LoadList(self, raw, gv::unlockedCharacters) && good;
    if (raw.Of(gv::beatenBossCharacters).Text()[0] != 0)
        good = LoadList(self, raw, gv::beatenBossCharacters) && good;
    good = LoadNumber(self, raw, gv::fullscreen) && good;
    good = LoadText(self, raw, gv::timestamp) && good;
    for (const CodeVariableRef* variable : {&gv::playCutscene, &gv::soundVolume, &gv::musicVolume})
        good = LoadNumber(self, raw, *variable) && good;
    CheckCharacter(self);
    CheckLocale(self);
    HoldCoins(self);
    HoldVolumes(self);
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
    else if (!game::Run(kwl_Script_is_cloud_save_available, self, self).Bool() &&
             IsPresent(SaveSandbox_WritePathQuiet(kSaveFile)))
        KeepRefusedSave(self, "cannot be opened as a file");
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
        MainConsole->Output("Not saved: the save could not be read at start and is kept\n");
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
