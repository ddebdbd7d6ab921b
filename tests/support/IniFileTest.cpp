// Ini texts as the parser reads them: sections, keys, quoting, comments
// and the damaged shapes a hand-edited file takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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
    {"a repeated section continues the first", "[s]\nk=1\n[t]\n[s]\nj=3\nk=4\n",
     {{"s", "j", "3"}, {"s", "k", "4"}, {"t", "k", nullptr}}},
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

// Written back in reverse, a file with a repeated section or key used to
// swap which one a lookup finds, losing what had been written to it.
TEST(IniFile, WritingBackKeepsEveryValueALookupFinds)
{
    CIniFile ini;
    ini.SetText("[s]\nk=old\na=1\n[t]\nx=1\n[s]\nk=new\nk=newer\n");
    ASSERT_TRUE(ini.SetValue("s", "w", "written"));
    const std::string once = ini.Save();
    CIniFile again;
    again.SetText(once.c_str());
    const Lookup expected[] = {{"s", "k", "newer"}, {"s", "a", "1"}, {"s", "w", "written"}, {"t", "x", "1"}};
    for (const Lookup& l : expected)
        EXPECT_STREQ(again.ReadString(l.section, l.key, "<absent>"), l.value) << l.key;
    again.SetValue("t", "x", "1");
    CIniFile third;
    third.SetText(again.Save().c_str());
    for (const Lookup& l : expected)
        EXPECT_STREQ(third.ReadString(l.section, l.key, "<absent>"), l.value) << l.key;
}

// A damaged or hostile file of 200,000 keys and sections reads in one
// pass (each new name was once compared with every earlier one), and
// deleting keys and sections keeps the lookups right.
TEST(IniFile, ManyNamesReadAndDeleteByName)
{
    std::string text = "[s]\n";
    for (int i = 0; i < 100000; ++i)
        text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    for (int i = 0; i < 100000; ++i)
        text += "[t" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
    CIniFile ini;
    ini.SetText(text.c_str());
    EXPECT_STREQ(ini.ReadString("s", "k0", "<absent>"), "0");
    EXPECT_STREQ(ini.ReadString("s", "k99999", "<absent>"), "99999");
    EXPECT_STREQ(ini.ReadString("t12345", "k", "<absent>"), "12345");
    EXPECT_TRUE(ini.DeleteKey("s", "k7"));
    EXPECT_TRUE(ini.DeleteSection("t8"));
    EXPECT_STREQ(ini.ReadString("s", "k7", "<absent>"), "<absent>");
    EXPECT_STREQ(ini.ReadString("t8", "k", "<absent>"), "<absent>");
    EXPECT_FALSE(ini.DeleteSection("t8"));
    ini.SetValue("t8", "k", "again");
    EXPECT_STREQ(ini.ReadString("t8", "k", "<absent>"), "again");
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

namespace ini_oracle {

// Runs python3 on `script` with `input` on its standard input; the output,
// or "<no python3>".
std::string Python(const std::string& script, const std::string& input)
{
    char inputName[] = "/tmp/initestXXXXXX";
    const int fd = mkstemp(inputName);
    if (fd < 0)
        return "<no python3>";
    FILE* file = fdopen(fd, "wb");
    std::fwrite(input.data(), 1, input.size(), file);
    std::fclose(file);
    const std::string command =
        "PYTHONIOENCODING=utf-8 python3 -c '" + script + "' < " + inputName + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    size_t n;
    while (pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    std::remove(inputName);
    return status == 0 ? output : "<no python3>";
}

// Every section as "[name]" and every key as "section|key|value", sorted,
// as a script's lookups see them.
std::string Listing(const CIniFile& ini)
{
    std::vector<std::string> lines;
    for (const CIniSection* section = ini.Sections(); section != nullptr; section = section->next) {
        lines.push_back("[" + section->name + "]");
        for (const CIniKey* key = section->keys; key != nullptr; key = key->next)
            lines.push_back(section->name + "|" + key->name + "|" +
                            ini.ReadString(section->name.c_str(), key->name.c_str(), "<absent>"));
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Python's reader with the dialect these files share: '=' only, whole-line
// and blank-led inline comments, names kept as written, and the one pair
// of quotes around a value taken off as the runner writes them.
const char* const kConfigParser =
    "import configparser,sys\n"
    "for text in sys.stdin.read().split(\"\\x1e\"):\n"
    "  c=configparser.ConfigParser(interpolation=None,delimiters=(\"=\",),comment_prefixes=(\"#\",\";\"),"
    "inline_comment_prefixes=(\"#\",\";\"))\n"
    "  c.optionxform=str\n"
    "  c.read_string(text)\n"
    "  out=[]\n"
    "  for s in c.sections():\n"
    "    out.append(\"[\"+s+\"]\")\n"
    "    for k,v in c.items(s,raw=True):\n"
    "      if len(v)>=2 and v[0]==v[-1] and v[0] in \"\\x22\\x27\": v=v[1:-1]\n"
    "      out.append(s+\"|\"+k+\"|\"+v)\n"
    "  for line in sorted(out): print(line)\n"
    "  print(\"\\x1e\")\n";

TEST(IniFileAgainstPython, WellFormedFilesGiveTheSameSectionsKeysAndValues)
{
    const char* const files[] = {
        // as the runner writes a save
        "[Game]\r\nscore=\"120.000000\"\r\nname=\"Ann Lee\"\r\n\r\n[Empty]\r\n",
        // hand-written settings with comments
        "; settings\n# another comment\n[Display]\nwidth = 640\nheight=480\ntitle = My Game  \n\n"
        "[Audio]\nvolume = 0.75 ; inline\nmode = stereo # inline\nquoted = \"a;b\"\n",
        // names with blanks and case, values holding '='
        "[Keys With Spaces]\nmove left = A\nurl = http://x/y?a=b&c=d\nCaseKey = Value\ncasekey = other\n",
        // UTF-8 text and tabs around the delimiter
        "[Text]\ngreeting = h\xC3\xA9llo w\xC3\xB6rld\nk\t=\tv v\t\n[Last]\nn=1\n",
    };
    // One run of Python reads them all, each ended by a record separator.
    std::string input;
    std::string ours;
    for (const char* text : files) {
        input += std::string(input.empty() ? "" : "\x1e") + text;
        CIniFile ini;
        ini.SetText(text);
        ours += Listing(ini) + "\x1e\n";
    }
    const std::string python = Python(kConfigParser, input);
    if (python == "<no python3>")
        GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(ours, python);
}

}  // namespace ini_oracle
