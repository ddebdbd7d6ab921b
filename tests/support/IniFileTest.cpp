// Ini texts as the parser reads them: sections, keys, quoting, comments
// and the damaged shapes a hand-edited file takes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "runner/support/IniFile.h"

namespace {

struct Lookup {
    const char* section;
    const char* key;
    const char* value;  // null: the key is absent
};

struct ParseCase {
    const char* what;
    const char* text;
    Lookup lookups[3];
};

const ParseCase kCases[] = {
    {"plain keys, blanks around the value cut",
     "[Windows]\nSleepMargin = 15  \r\nName=a b\n",
     {{"Windows", "SleepMargin", "15"}, {"Windows", "Name", "a b"}, {"windows", "Name", nullptr}}},
    {"a byte-order mark and text before the first section",
     "\xEF\xBB\xBFjunk=1\n[s]\nk=v\n",
     {{"s", "k", "v"}, {"s", "junk", nullptr}, {"", "junk", nullptr}}},
    {"comments, whole-line and after a value",
     "; top\n[s]\n# note\nk=v ; tail\nq=\"a;b\" rest\n",
     {{"s", "k", "v"}, {"s", "q", "a;b"}, {"s", "# note", nullptr}}},
    {"an unterminated quote ends at the line",
     "[s]\nk='open\nn=1\n",
     {{"s", "k", "open"}, {"s", "n", "1"}, {nullptr, nullptr, nullptr}}},
    {"a value on the next line drops the key",
     "[s]\nk=\nn=1\nm= ; only a comment\nz=2\n",
     {{"s", "k", nullptr}, {"s", "m", nullptr}, {"s", "z", "2"}}},
    {"a line without '=' joins the next key's name",
     "[s]\nlonely\nk=v\n",
     {{"s", "lonely\nk", "v"}, {"s", "k", nullptr}, {nullptr, nullptr, nullptr}}},
    {"of two keys of one name the last is found", "[s]\nk=1\nk=2\n",
     {{"s", "k", "2"}, {nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}}},
    {"of two sections of one name only the last is searched", "[s]\nk=1\n[s]\nj=3\n",
     {{"s", "j", "3"}, {"s", "k", nullptr}, {nullptr, nullptr, nullptr}}},
    {"a header without ']' ends the parse",
     "[s]\nk=1\n[broken\nj=2\n",
     {{"s", "k", "1"}, {"s", "j", nullptr}, {"broken", "j", nullptr}}},
    {"no section at all", "k=1\n", {{"", "k", nullptr}, {nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}}},
    {"a value at the very end of the text", "[s]\nk=v", {{"s", "k", "v"}, {nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}}},
};

TEST(IniFile, ParsesTextAsTheRunnerReadsIt)
{
    for (const ParseCase& c : kCases) {
        CIniFile ini;
        ini.SetText(c.text);
        for (const Lookup& l : c.lookups) {
            if (l.section == nullptr)
                continue;
            const char* found = ini.ReadString(l.section, l.key, nullptr);
            if (l.value == nullptr)
                EXPECT_EQ(found, nullptr) << c.what << ": " << l.key;
            else
                EXPECT_STREQ(found, l.value) << c.what << ": " << l.key;
        }
    }
}

TEST(IniFile, ReadsIntegersAsAtoiDoesAndGivesTheFallbackForAbsentKeys)
{
    CIniFile ini;
    ini.SetText("[s]\na=12px\nb=junk\nc=-99999999999\n");
    EXPECT_EQ(ini.ReadInt("s", "a", 7), 12);
    EXPECT_EQ(ini.ReadInt("s", "b", 7), 0);
    EXPECT_EQ(ini.ReadInt("s", "c", 7), INT32_MIN);
    EXPECT_EQ(ini.ReadInt("s", "d", 7), 7);
    EXPECT_STREQ(ini.ReadString("t", "a", "none"), "none");
}

TEST(IniFile, TheOptionsIniIsReadFromItsFileAndKeptForARunLaunchedByAnotherGame)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ini-file-test";
    std::filesystem::create_directories(folder);
    const std::string first = (folder / "first.ini").string(), second = (folder / "second.ini").string();
    for (const auto& [path, text] : {std::pair{first, "[DEFAULT]\nWhich=first\n"}, {second, "[DEFAULT]\nWhich=second\n"}}) {
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fputs(text, file);
        fclose(file);
    }
    EXPECT_STREQ(IniFile_LoadOptions(first.c_str(), false)->ReadString("DEFAULT", "Which", ""), "first");
    EXPECT_STREQ(IniFile_LoadOptions(second.c_str(), true)->ReadString("DEFAULT", "Which", ""), "first");
    EXPECT_STREQ(IniFile_LoadOptions(second.c_str(), false)->ReadString("DEFAULT", "Which", ""), "second");
    // A folder where the file should be reads as an empty ini.
    EXPECT_EQ(IniFile_LoadOptions(folder.c_str(), false)->FindSection("DEFAULT"), nullptr);
    IniFile_FreeOptions();
    EXPECT_EQ(IniFile_Options(), nullptr);
    std::filesystem::remove_all(folder);
}

}  // namespace
