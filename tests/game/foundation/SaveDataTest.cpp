// The save data in a running game: `save.sav` written from the fields and
// read back at creation, byte for byte as the format fixes it, with the
// damaged and doubtful saves of the outside world.
#include <gmock/gmock.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/foundation/CloudFile.h"
#include "game/foundation/SaveData.h"
#include "game/foundation/StringSplitList.h"
#include "runner/object/EventDispatch.h"
#include "runner/core/MainState.h"
#include "tests/game/foundation/FoundationGame.h"

namespace foundation_test {
namespace {

// This file's folder: __FILE__ is relative to the build folder, where the
// test program lives.
std::string SourceFolder()
{
    // __FILE__ may be absolute or relative. A relative one is resolved from the executable's
    // folder, found through /proc/self/exe.
    const std::filesystem::path file(__FILE__);
    if (file.is_absolute())
        return file.parent_path().string();
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / file).parent_path().string();
}

// A save file as the format writes it: "[data]", then key="Base64" lines,
// each ending in CR LF.
std::string SaveText(const std::vector<std::pair<std::string, std::string>>& keys)
{
    // Values are given plain and encoded here, so the tables can state them readably.
    std::string text = "[data]\r\n";
    for (const auto& [key, value] : keys)
        text += key + "=\"" + Base64(value) + "\"\r\n";
    return text;
}

// The tests drive the save object directly. SaveNow runs the save_data script, SetList refills its
// lists, and Load or Reload create it over a chosen save.sav.
class SaveDataTest : public FoundationGame {
protected:
    CInstance* Save() { return First(kSaveData); }

    void SaveNow()
    {
        // The script writes its answer into result, which starts undefined and is released
        // afterwards, as nothing reads it.
        RValue result;
        result.kind = VALUE_UNDEFINED;
        kwl_Script_save_data(Self(), Self(), result, 0, nullptr);
        Value_Release(&result);
    }

    void SetList(const char* variable, std::vector<const char*> names)
    {
        // The list's id is stored as a real in the variable. The list is cleared before the names
        // are added, so earlier entries do not stay.
        const double list = Real(Save(), variable);
        RValue cleared = Builtin("ds_list_clear", {Number(list)});
        Value_Release(&cleared);
        for (const char* name : names) {
            RValue done = Builtin("ds_list_add", {Number(list), foundation_test::Text(name)});
            Value_Release(&done);
        }
    }

    // Starts a game whose save area holds `save` and makes its save data.
    void Load(const std::string& save)
    {
        GameOptions options = InRoom({kSaveData});
        // An empty save means no save.sav at all, as on a first start, rather than an empty file.
        if (!save.empty())
            options.saveFiles = {{"save.sav", save}};
        ASSERT_TRUE(Start(options));
        ASSERT_NE(Save(), nullptr);
    }

    // The save data made anew in the running game over a save area that
    // holds only `save` as save.sav: its creation reads the file as the
    // first room's does, without a start of its own for each save a table
    // tries.
    void Reload(const std::string& save)
    {
        // The old save object is destroyed and the save area emptied, so leftovers such as
        // save.sav.bad from an earlier case cannot pass the next one.
        RValue destroyed = Builtin("instance_destroy", {Number(kSaveData)});
        Value_Release(&destroyed);
        ASSERT_EQ(Save(), nullptr);
        std::filesystem::remove_all(saveArea_);
        std::filesystem::create_directories(saveArea_);
        WriteSave("save.sav", save);
        // Creating the object runs its creation, which reads the file just written.
        ASSERT_NE(Create(kSaveData), nullptr);
        ASSERT_EQ(Save(), First(kSaveData));
    }
};

TEST_F(SaveDataTest, AFirstStartKeepsTheDefaultsAndItsFirstSaveWritesTwentyKeys)
{
    Load("");
    CInstance* save = Save();
    EXPECT_EQ(List(Real(save, "unlockedCharacters")), (std::vector<std::string>{"Player"}));
    EXPECT_TRUE(List(Real(save, "beatenBossCharacters")).empty());
    EXPECT_EQ(Text(save, "charName"), "Player");
    EXPECT_EQ(Real(save, "lastPlayedLevel"), 0);
    EXPECT_EQ(Real(save, "soundVolume"), 3);
    EXPECT_EQ(Real(save, "musicVolume"), 3);
    EXPECT_EQ(Real(save, "localeIndex"), -1);
    EXPECT_EQ(Real(save, "rewardTarget"), 1);
    EXPECT_EQ(Real(save, "fullscreen"), 1);
    EXPECT_EQ(Real(save, "playCutscene"), 1);
    EXPECT_EQ(Text(save, "timestamp"), "000001010000");
    EXPECT_FALSE(std::filesystem::exists(SavePath("save.sav"))) << "nothing is written before the first save";

    SaveNow();
    const std::string text = ReadSave();
    // The beaten-boss list is empty by default, and an empty list writes no data04. The golden
    // save's 21 keys less data04 leave twenty.
    EXPECT_EQ(text.find("data04"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 21) << "the section line and twenty keys";
    // data18 is the first key written after the section line.
    EXPECT_THAT(text, ::testing::StartsWith("[data]\r\ndata18=\"Mw==\"\r\n"));
}

TEST_F(SaveDataTest, SavesReplaceTheFileAtEveryRoomEnd)
{
    Load("");
    SetReal(Save(), "coins", 77);
    // End finishes the room, and the room's end saves, so coins of 77 appear in data00.
    End();
    EXPECT_THAT(ReadSave(), ::testing::HasSubstr("data00=\"" + Base64("77") + "\"\r\n"));
}

TEST_F(SaveDataTest, SaveDataWithoutTheSaveObjectWritesNothing)
{
    // A start without InRoom has no kSaveData instance for the save script to write from.
    ASSERT_TRUE(Start());
    SaveNow();
    EXPECT_FALSE(std::filesystem::exists(SavePath("save.sav")));
}

TEST_F(SaveDataTest, ASavedGameLoadsBackFieldForField)
{
    Load("");
    CInstance* save = Save();
    SetReal(save, "coins", 1234);
    SetList("unlockedCharacters", {"Player", "Kong"});
    SetText(save, "charName", "Kong");
    SetList("beatenBossCharacters", {"Kong", "Mummy"});
    SetReal(save, "playMusic", 0);
    SetReal(save, "highscore", 56.75);
    SetReal(save, "levelProgress", 6);
    SetReal(save, "lastPlayedLevel", 4);
    SetReal(save, "localeIndex", 3);
    SetReal(save, "soundVolume", 1);
    SaveNow();
    const std::string text = ReadSave();
    // The list is joined with commas before it is encoded.
    EXPECT_THAT(text, ::testing::HasSubstr("data04=\"" + Base64("Kong,Mummy") + "\""));
    // The saved text is kept in text; Load(text) then starts a new game from that copy.
    End();

    Load(text);
    save = Save();
    EXPECT_EQ(Real(save, "coins"), 1234);
    EXPECT_EQ(List(Real(save, "unlockedCharacters")), (std::vector<std::string>{"Player", "Kong"}));
    EXPECT_EQ(Text(save, "charName"), "Kong");
    EXPECT_EQ(List(Real(save, "beatenBossCharacters")), (std::vector<std::string>{"Kong", "Mummy"}));
    EXPECT_EQ(Real(save, "playMusic"), 0);
    EXPECT_EQ(Real(save, "highscore"), 56.75);
    EXPECT_EQ(Real(save, "lastPlayedLevel"), 4);
    EXPECT_EQ(Real(save, "localeIndex"), 3);
    EXPECT_EQ(Real(save, "soundVolume"), 1);
    // The timestamp is written anew at each save, so only its twelve-character length is checked.
    EXPECT_EQ(Text(save, "timestamp").size(), 12u);

    // Emptied, the beaten-boss list leaves the file and loads empty.
    SetList("beatenBossCharacters", {});
    SaveNow();
    const std::string emptied = ReadSave();
    EXPECT_EQ(emptied.find("data04"), std::string::npos);
    End();
    Load(emptied);
    EXPECT_TRUE(List(Real(Save(), "beatenBossCharacters")).empty());
}

TEST_F(SaveDataTest, StoredTextsReadBackAsTheirKindsDo)
{
    struct Case {
        const char* key;
        const char* stored;
        const char* variable;
        double loaded;
    };
    // Flags follow their own rules. A stored 2 loads 1 for fullscreen and playCutscene but 0 for
    // playMusic, and givenConsent 0.5 loads 0. highscore keeps its fraction.
    const Case cases[] = {
        {"data14", "2", "fullscreen", 1},     {"data16", "2", "playCutscene", 1}, {"data03", "2", "playMusic", 0},
        {"data14", "0", "fullscreen", 0},     {"data03", "1", "playMusic", 1},    {"data11", "1", "givenConsent", 1},
        {"data11", "0.5", "givenConsent", 0}, {"data06", "12.5", "highscore", 12.5},
    };
    ASSERT_TRUE(Start(InRoom({})));
    for (const Case& c : cases) {
        Reload(SaveText({{c.key, c.stored}}));
        EXPECT_EQ(Real(Save(), c.variable), c.loaded) << c.key << " = " << c.stored;
    }
}

TEST_F(SaveDataTest, AnEmptyUnlockedListStaysEmptyAndNoLastLevelMeansTheProgress)
{
    // data10_5 of -1 leaves lastPlayedLevel to take levelProgress, 7. An empty data01 loads an
    // empty list, not one holding an empty name.
    Load(SaveText({{"data01", ""}, {"data09", "7"}, {"data10_5", "-1"}}));
    EXPECT_TRUE(List(Real(Save(), "unlockedCharacters")).empty());
    EXPECT_EQ(Real(Save(), "lastPlayedLevel"), 7);
}

TEST_F(SaveDataTest, ABadFieldKeepsItsDefaultAndTheSaveIsKeptAside)
{
    // "lots" is no number, so coins keep 0, and an empty data17 keeps soundVolume at 3. data06
    // still loads 90, and the whole file is copied unchanged to save.sav.bad.
    const std::string damaged = SaveText({{"data00", "lots"}, {"data06", "90"}, {"data17", ""}});
    Load(damaged);
    EXPECT_EQ(Run_Running, 1) << "the game goes on";
    EXPECT_EQ(Real(Save(), "coins"), 0);
    EXPECT_EQ(Real(Save(), "soundVolume"), 3);
    EXPECT_EQ(Real(Save(), "highscore"), 90) << "good fields still load";
    EXPECT_EQ(ReadSave("save.sav.bad"), damaged);
}

TEST_F(SaveDataTest, ALongUnlockedListLoadsWhole)
{
    // 120000 names joined by commas make one long text. All of them load in order, and "Kong",
    // being in the list, is accepted as charName.
    std::string names = "Player";
    for (int i = 1; i < 120000; ++i)
        names += ",Kong";
    Load(SaveText({{"data01", names}, {"data02", "Kong"}}));
    const std::vector<std::string> list = List(Real(Save(), "unlockedCharacters"));
    ASSERT_EQ(list.size(), 120000u);
    EXPECT_EQ(list.front(), "Player");
    EXPECT_EQ(list.back(), "Kong");
    EXPECT_EQ(Text(Save(), "charName"), "Kong");
}

// A save over the ini reader's size limit, or one that is there but does
// not open as a file (a pipe), is not read: the game starts on the
// defaults, the file is renamed aside beside any older copy, and saves
// then go to a new file.
TEST_F(SaveDataTest, ASaveTheReaderRefusesIsMovedAsideAndNeverWrittenOver)
{
    // (64 << 20) + 1 = 67108865 bytes, one byte over 64 MiB.
    constexpr uintmax_t kOverTheLimit = (uintmax_t(64) << 20) + 1;
    const std::string real = SaveText({{"data00", "500"}, {"data09", "12"}});
    ASSERT_TRUE(Start(InRoom({})));
    // A save.sav.bad is already there, so the refused file must go to save.sav.bad2 and leave the
    // older copy alone.
    WriteSave("save.sav.bad", "an older save kept aside");
    WriteSave("save.sav", real);
    // resize_file pads the real save with zero bytes, so its start is still the text checked
    // below.
    std::filesystem::resize_file(SavePath("save.sav"), kOverTheLimit);
    CInstance* save = Create(kSaveData);
    EXPECT_EQ(Real(save, "coins"), 0);
    EXPECT_EQ(Real(save, "levelProgress"), 0);
    EXPECT_FALSE(std::filesystem::exists(SavePath("save.sav")));
    EXPECT_EQ(ReadSave("save.sav.bad"), "an older save kept aside");
    ASSERT_EQ(std::filesystem::file_size(SavePath("save.sav.bad2")), kOverTheLimit);
    EXPECT_EQ(ReadSave("save.sav.bad2").substr(0, real.size()), real);
    // The next save writes a fresh save.sav and leaves the kept copy at its full size.
    SetReal(save, "coins", 3);
    SaveNow();
    EXPECT_THAT(ReadSave(), ::testing::HasSubstr("data00=\"" + Base64("3") + "\""));
    EXPECT_EQ(std::filesystem::file_size(SavePath("save.sav.bad2")), kOverTheLimit);
    End();

    ASSERT_TRUE(Start(InRoom({})));
    // A FIFO stands where save.sav should be. With no older copy this time, it moves to
    // save.sav.bad itself, and the next save makes a regular file.
    ASSERT_EQ(mkfifo(SavePath("save.sav").c_str(), 0600), 0);
    save = Create(kSaveData);
    EXPECT_EQ(Real(save, "coins"), 0);
    EXPECT_TRUE(std::filesystem::is_fifo(SavePath("save.sav.bad")));
    SaveNow();
    EXPECT_TRUE(std::filesystem::is_regular_file(SavePath("save.sav")));
}

// With every name for a kept copy taken, the refused save stays where it
// is and nothing is saved over it.
TEST_F(SaveDataTest, ARefusedSaveThatCannotBeMovedAsideTurnsSavingOff)
{
    ASSERT_TRUE(Start(InRoom({})));
    WriteSave("save.sav.bad", "kept");
    // save.sav.bad plus .bad2 to .bad99 make 99 names, all taken.
    for (int copy = 2; copy <= 99; ++copy)
        WriteSave(("save.sav.bad" + std::to_string(copy)).c_str(), "kept");
    WriteSave("save.sav", SaveText({{"data00", "500"}}));
    std::filesystem::resize_file(SavePath("save.sav"), (uintmax_t(64) << 20) + 1);
    CInstance* save = Create(kSaveData);
    EXPECT_EQ(Real(save, "coins"), 0);
    SetReal(save, "coins", 3);
    SaveNow();
    End();
    // The oversized file keeps its size and its start, so the save of coins 3 was not written over
    // it.
    EXPECT_EQ(std::filesystem::file_size(SavePath("save.sav")), (uintmax_t(64) << 20) + 1);
    EXPECT_EQ(ReadSave().substr(0, 8), "[data]\r\n");
}

// Numbers that are not finite and values that are not Base64 (which the
// decoder would cut short without a word) are bad fields: the default is
// used, the save kept aside, and the default written back.
TEST_F(SaveDataTest, NumbersThatAreNotFiniteAndDamagedValuesAreBadFields)
{
    // 10000 nines, like 1e400, are far beyond the largest double.
    const std::string digits(10000, '9');
    struct Case {
        const char* key;
        std::string stored;  // as it stands in the file
        const char* variable;
        double loaded;
    };
    // Each case holds the file text exactly as written. The loaded value is also what the next
    // save writes back: 0 as "0", the volumes' 3 as "3". A space inside the value is not Base64
    // either.
    const Case cases[] = {
        {"data00", Base64("nan"), "coins", 0},          {"data00", Base64("inf"), "coins", 0},
        {"data00", Base64("1e400"), "coins", 0},        {"data00", Base64(digits), "coins", 0},
        {"data06", Base64("-inf"), "highscore", 0},     {"data17", Base64("1e400"), "soundVolume", 3},
        {"data00", Base64("123") + "!NA==", "coins", 0},  // read as "123", the rest cut off
        {"data18", "M w==", "musicVolume", 3},
    };
    ASSERT_TRUE(Start(InRoom({})));
    for (const Case& c : cases) {
        // The file is built by hand, since SaveText would encode the damaged value again.
        const std::string text = std::string("[data]\r\n") + c.key + "=\"" + c.stored + "\"\r\n";
        Reload(text);
        EXPECT_EQ(Real(Save(), c.variable), c.loaded) << c.key << " = " << c.stored.substr(0, 20);
        // Every case is refused: the file is kept byte for byte as save.sav.bad, and the next save
        // writes the default back under the same key.
        EXPECT_EQ(ReadSave("save.sav.bad"), text) << c.key;
        SaveNow();
        EXPECT_THAT(ReadSave(), ::testing::HasSubstr(std::string(c.key) + "=\"" + Base64(c.loaded == 0 ? "0" : "3")))
            << c.key;
    }
    // A file that holds none of the keys is kept too; an empty one is no
    // bad save.
    const std::string notASave = "PK\x03\x04 not a save\n";
    Reload(notASave);
    EXPECT_EQ(Real(Save(), "coins"), 0);
    EXPECT_EQ(ReadSave("save.sav.bad"), notASave);
    Reload("");
    EXPECT_FALSE(std::filesystem::exists(SavePath("save.sav.bad")));
    // Text and list fields alike.
    const std::string damaged = "[data]\r\ndata02=\"" + Base64("Kong") + "#\"\r\ndata01=\"" + Base64("Player,Kong") +
                                "*" + Base64("Mummy") + "\"\r\n";
    Reload(damaged);
    EXPECT_EQ(Text(Save(), "charName"), "Player");
    EXPECT_EQ(List(Real(Save(), "unlockedCharacters")), (std::vector<std::string>{"Player"}));
    EXPECT_EQ(ReadSave("save.sav.bad"), damaged);
}

TEST_F(SaveDataTest, CoinsAndVolumesOutsideTheirRangesAreHeldToThem)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> keys;
        const char* variable;
        double loaded;
    };
    // Coins are cut to whole numbers and held between 0 and 2^53 - 1, the largest integer a double
    // holds exactly. A volume below 0 loads 0, one too high loads 3, and 2.5 loads 2. A
    // soundVolume of 4 is kept only beside a data03_5 of 0.
    const Case cases[] = {
        {{{"data00", "-5"}}, "coins", 0},
        {{{"data00", "12.7"}}, "coins", 12},
        {{{"data00", "1e17"}}, "coins", 9007199254740991.0},
        {{{"data00", "250"}}, "coins", 250},
        {{{"data17", "1e9"}}, "soundVolume", 3},
        {{{"data17", "-1"}}, "soundVolume", 0},
        {{{"data17", "4"}, {"data03_5", "0"}}, "soundVolume", 4},  // the step that switched sound off
        {{{"data18", "4"}}, "musicVolume", 3},
        {{{"data18", "2.5"}}, "musicVolume", 2},
    };
    ASSERT_TRUE(Start(InRoom({})));
    for (const Case& c : cases) {
        Reload(SaveText(c.keys));
        EXPECT_EQ(Real(Save(), c.variable), c.loaded) << c.keys[0].first << " = " << c.keys[0].second;
        EXPECT_FALSE(std::filesystem::exists(SavePath("save.sav.bad"))) << "held, not refused";
    }
    // Held values are written back held: -5 saves as 0 and 1e9 as 3.
    Reload(SaveText({{"data00", "-5"}, {"data17", "1e9"}}));
    SaveNow();
    EXPECT_THAT(ReadSave(), ::testing::HasSubstr("data00=\"" + Base64("0") + "\""));
    EXPECT_THAT(ReadSave(), ::testing::HasSubstr("data17=\"" + Base64("3") + "\""));
}

TEST_F(SaveDataTest, AnUnknownOrLockedCharacterBecomesThePlayer)
{
    struct Case {
        const char* unlocked;
        const char* current;
        const char* loaded;
    };
    // A name in the unlocked list is kept, and "Tallow" even when it is not in the list. A locked
    // or unknown name becomes "Player", and so does any name with an empty list.
    const Case cases[] = {
        {"Player,Kong", "Kong", "Kong"},    {"Player", "Kong", "Player"}, {"Player,Kong", "Nobody", "Player"},
        {"Player", "Tallow", "Tallow"},     {"", "Player", "Player"},
    };
    ASSERT_TRUE(Start(InRoom({})));
    for (const Case& c : cases) {
        Reload(SaveText({{"data01", c.unlocked}, {"data02", c.current}}));
        EXPECT_EQ(Text(Save(), "charName"), c.loaded) << c.unlocked << " / " << c.current;
    }
}

TEST_F(SaveDataTest, ALanguageIndexOutsideTheTwelveLocalesMeansTheSystemLanguage)
{
    // 0 to 11 pick one of the twelve locales and -1 means the system language. 12, other negatives
    // and fractions all load -1.
    const std::pair<const char*, double> cases[] = {{"0", 0}, {"11", 11}, {"-1", -1}, {"12", -1}, {"-3", -1}, {"2.5", -1}};
    ASSERT_TRUE(Start(InRoom({})));
    for (const auto& [stored, loaded] : cases) {
        Reload(SaveText({{"data12", stored}}));
        EXPECT_EQ(Real(Save(), "localeIndex"), loaded) << stored;
    }
}

TEST_F(SaveDataTest, StoryCountersOutsideTheLevelsAreHeldToThem)
{
    // Progress and unlocked levels are cut to whole numbers and held to 0..27: 99 loads 27 and 3.5
    // loads 3. A last level of 40 loads 27 and -2 loads 0, while -1 takes the progress after
    // holding, so 99 gives 27.
    const struct {
        const char *progress, *unlocked, *last;
        double progressLoaded, unlockedLoaded, lastLoaded;
    } cases[] = {
        {"-2", "99", "-2", 0, 27, 0},
        {"99", "5", "-1", 27, 5, 27},  // no level chosen yet: the progress, held
        {"3.5", "3", "40", 3, 3, 27},
        {"27", "27", "26", 27, 27, 26},
    };
    ASSERT_TRUE(Start(InRoom({})));
    for (const auto& c : cases) {
        Reload(SaveText({{"data09", c.progress}, {"data10", c.unlocked}, {"data10_5", c.last}}));
        EXPECT_EQ(Real(Save(), "levelProgress"), c.progressLoaded) << c.progress;
        EXPECT_EQ(Real(Save(), "unlockedLevels"), c.unlockedLoaded) << c.unlocked;
        EXPECT_EQ(Real(Save(), "lastPlayedLevel"), c.lastLoaded) << c.last;
    }
}

TEST_F(SaveDataTest, WithoutTheCloudTheLocalFileIsUsed)
{
    Load(SaveText({{"data00", "5"}}));
    // With no cloud the answer is 0, so file_exists_custom and file_delete_custom act on the local
    // save.sav. Deleting it leaves the coins already loaded at creation.
    RValue name = foundation_test::Text("save.sav");
    RValue* args[] = {&name};
    RValue answer;
    answer.kind = VALUE_UNDEFINED;
    kwl_Script_is_cloud_save_available(Self(), Self(), answer, 0, nullptr);
    EXPECT_EQ(Value_ToReal(&answer), 0);
    kwl_Script_file_exists_custom(Self(), Self(), answer, 1, args);
    EXPECT_EQ(Value_ToReal(&answer), 1);
    kwl_Script_file_delete_custom(Self(), Self(), answer, 1, args);
    EXPECT_FALSE(std::filesystem::exists(SavePath("save.sav")));
    Value_Release(&name);
    Value_Release(&answer);
    EXPECT_EQ(Real(Save(), "coins"), 5);
}

TEST_F(SaveDataTest, ListTextsSplitAtEachDelimiter)
{
    ASSERT_TRUE(Start());
    struct Case {
        const char* text;
        const char* delimiter;
        std::vector<std::string> pieces;
    };
    // An empty text gives an empty list, a trailing delimiter gives a last empty piece, and a text
    // without the delimiter comes back whole. é, two bytes in UTF-8, splits like a single
    // character.
    const Case cases[] = {
        {"a,b,c", ",", {"a", "b", "c"}}, {"a,,b", ",", {"a", "", "b"}}, {"a,", ",", {"a", ""}},
        {"", ",", {}},                   {"abc", ",", {"abc"}},         {"a::b", "::", {"a", ":b"}},
        // Counted overlapping, the rest taken one character past each find.
        {"a::::b", "::", {"a", "", "", ":b"}}, {"aébéc", "é", {"a", "b", "c"}}, {"é,ü,", ",", {"é", "ü", ""}},
    };
    for (const Case& c : cases) {
        RValue text = foundation_test::Text(c.text), delimiter = foundation_test::Text(c.delimiter);
        RValue* args[] = {&text, &delimiter};
        RValue list;
        list.kind = VALUE_UNDEFINED;
        kwl_Script_string_split_list(Self(), Self(), list, 2, args);
        // The script answers with a list id as a real.
        EXPECT_EQ(List(Value_ToReal(&list)), c.pieces) << c.text;
        Value_Release(&text);
        Value_Release(&delimiter);
        Value_Release(&list);
    }
}

// The golden save: written in a child run of this program whose clock
// faketime pins at 18:05 in Tokyo (09:05 UTC) on 7 March 2024.
TEST_F(SaveDataTest, TheWrittenFileIsTheGoldenOneAndReadsAsAnIniOfBase64Texts)
{
    // Only the child run has this variable set. It fills the save with fixed values, writes it,
    // copies it to the named path and returns before the parent's checks.
    if (const char* out = getenv("FOUNDATION_GOLDEN_OUT")) {
        Load("");
        CInstance* save = Save();
        SetReal(save, "coins", 1234);
        SetList("unlockedCharacters", {"Player", "Kong"});
        SetText(save, "charName", "Kong");
        SetList("beatenBossCharacters", {"Kong", "Mummy"});
        SetReal(save, "playMusic", 1);
        SetReal(save, "playSound", 0);
        SetReal(save, "askedForRatings", 0.7);
        SetReal(save, "highscore", 56.75);
        SetReal(save, "rewardProgress", 2.5);
        SetReal(save, "rewardTarget", 10);
        SetReal(save, "levelProgress", 6);
        SetReal(save, "unlockedLevels", 5);
        SetReal(save, "lastPlayedLevel", 4);
        SetReal(save, "givenConsent", 1);
        SetReal(save, "localeIndex", 3);
        SetReal(save, "hasPlayedEndless", 1);
        SetReal(save, "fullscreen", 0);
        SetReal(save, "playCutscene", 0);
        SetReal(save, "soundVolume", 1);
        SetReal(save, "musicVolume", 2);
        SaveNow();
        std::filesystem::copy_file(SavePath("save.sav"), out);
        return;
    }
    // The child run needs faketime on the PATH; without it the test fails rather than skipping.
    ASSERT_EQ(system("command -v faketime >/dev/null"), 0) << "faketime is installed by scripts/install-deps.sh";
    char folder[] = "/tmp/game-golden-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string written = std::string(folder) + "/save.sav";
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The child reruns this same executable through /proc/<pid>/exe, filtered to this one test,
    // with TZ and a fixed fake clock. DONT_FAKE_MONOTONIC leaves the monotonic clock real, and all
    // output goes to child.log, shown on failure.
    const std::string command = "FOUNDATION_GOLDEN_OUT=" + written +
                                " TZ=Asia/Tokyo DONT_FAKE_MONOTONIC=1 ASAN_OPTIONS=verify_asan_link_order=0"
                                " faketime -f '@2024-03-07 18:05:10' /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_filter=" + test->test_suite_name() + "." + test->name() +
                                " >" + folder + "/child.log 2>&1";
    const int status = system(command.c_str());
    std::ifstream log(std::string(folder) + "/child.log");
    std::stringstream childLog;
    childLog << log.rdbuf();
    ASSERT_EQ(status, 0) << childLog.str();

    // Both files are read in binary, so the CR LF endings are compared as bytes.
    std::ifstream file(written, std::ios::binary), golden(SourceFolder() + "/golden_save.sav", std::ios::binary);
    std::stringstream bytes, expected;
    bytes << file.rdbuf();
    expected << golden.rdbuf();
    // Without this check, an unread golden file would compare equal to an empty written one.
    ASSERT_FALSE(expected.str().empty()) << "the golden file is read";
    EXPECT_EQ(bytes.str(), expected.str()) << childLog.str();

    // Read as any ini reader and Base64 decoder would.
    const std::string check = "import base64, configparser, sys\n"
                              "p = configparser.ConfigParser(interpolation=None)\n"
                              "p.optionxform = str\n"
                              "p.read(sys.argv[1])\n"
                              "assert p.sections() == ['data'], p.sections()\n"
                              "print(' '.join(k + '=' + base64.b64decode(v.strip('\"'), validate=True).decode()"
                              " for k, v in p['data'].items()))\n";
    const std::string script = std::string(folder) + "/check.py";
    std::ofstream(script) << check;
    FILE* pipe = popen(("python3 " + script + " " + written).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    // fgets reads only the first line, and 1024 bytes hold the whole printed line.
    char line[1024] = {};
    const bool read = fgets(line, sizeof line, pipe) != nullptr;
    EXPECT_EQ(pclose(pipe), 0);
    ASSERT_TRUE(read);
    // The decoded values show how each is written: 1234 whole, 56.75 and 2.50 with two decimals.
    // The data15 timestamp is in UTC, not the child's Tokyo time zone.
    EXPECT_STREQ(line,
                 "data18=2 data17=1 data16=0 data15=202403070905 data14=0 data13=1 data12=3 data11=1 data10_5=4 "
                 "data10=5 data09=6 data08=10 data07=2.50 data06=56.75 data05=1 data03_5=0 data03=1 data02=Kong "
                 "data01=Player,Kong data04=Kong,Mummy data00=1234\n");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace foundation_test
