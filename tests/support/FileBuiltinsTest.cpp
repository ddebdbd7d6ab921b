// The file group through the dispatcher: text, binary and legacy file
// handles, ini files and the file-system built-ins, all inside a fresh game
// folder and save area.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "FileScriptTest.h"
#include "runner/core/BuiltinTable.h"
#include "runner/run/CommandLine.h"

namespace {

// Adds only a shorthand for the one-argument open built-ins; the inherited SetUp clears the
// function table, registers every group through InitKWLFunctions and then enters the fresh game
// folder and save area, and TearDown leaves it and frees all buffers.
class FileBuiltinsTest : public FileScriptTest {
public:
    // Returns the handle as a real: the tests treat -1 as a refusal and numbers from 1 up as open
    // handles.
    double Open(const char* builtin, const char* name) { return CallReal(builtin, {Str(name)}); }
};

// Each listed name must be found, carry the listed argument count, and sit at a higher table index
// than the row before it, so the group's rows are registered in exactly this order.
TEST_F(FileBuiltinsTest, TheGroupRegistersItsNamesWithTheirCounts)
{
    // The file group's own rows, in order (the HTTP, JSON, zip and CSV rows
    // join at its end).
    const struct {
        const char* name;
        int32_t argc;
    } rows[] = {
        {"file_bin_open", 2}, {"file_bin_rewrite", 1}, {"file_bin_close", 1}, {"file_bin_position", 1},
        {"file_bin_size", 1}, {"file_bin_seek", 2}, {"file_bin_read_byte", 1}, {"file_bin_write_byte", 2},
        {"file_text_open_read", 1}, {"file_text_open_write", 1}, {"file_text_open_append", 1},
        {"file_text_open_from_string", 1}, {"file_text_close", 1}, {"file_text_read_string", 1},
        {"file_text_readln", 1}, {"file_text_read_real", 1}, {"file_text_eof", 1}, {"file_text_eoln", 1},
        {"file_text_write_string", 2}, {"file_text_write_real", 2}, {"file_text_writeln", 1},
        {"file_open_read", 1}, {"file_open_write", 1}, {"file_open_append", 1}, {"file_close", 0},
        {"file_read_string", 0}, {"file_readln", 0}, {"file_read_real", 0}, {"file_eof", 0},
        {"file_write_string", 1}, {"file_write_real", 1}, {"file_writeln", 0},
        {"file_exists", 1}, {"file_delete", 1}, {"file_rename", 2}, {"file_copy", 2}, {"directory_exists", 1},
        {"directory_create", 1}, {"directory_destroy", 1}, {"file_find_first", 2}, {"file_find_next", 0},
        {"file_find_close", 0}, {"file_attributes", 2}, {"filename_name", 1}, {"filename_path", 1},
        {"filename_dir", 1}, {"filename_drive", 1}, {"filename_ext", 1}, {"filename_change_ext", 2},
        {"execute_program", 3}, {"execute_shell", 2}, {"parameter_count", 0}, {"parameter_string", 1},
        {"environment_get_variable", 1},
        {"ini_open", 1}, {"ini_open_from_string", 1}, {"ini_close", 0}, {"ini_read_string", 3},
        {"ini_read_real", 3}, {"ini_write_string", 3}, {"ini_write_real", 3}, {"ini_key_exists", 2},
        {"ini_section_exists", 1}, {"ini_key_delete", 2}, {"ini_section_delete", 1},
    };
    int32_t previous = -1;
    for (const auto& row : rows) {
        // The starting values -1 and -2 match no real index or count, so an entry that was never
        // written fails the checks instead of passing.
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(row.name, &index)) << row.name;
        int32_t argc = -2;
        // Only the argument count is asked for; the other two outputs are passed as null.
        Function_GetEntry(index, nullptr, nullptr, &argc);
        EXPECT_EQ(argc, row.argc) << row.name;
        EXPECT_GT(index, previous) << row.name;
        previous = index;
    }
}

TEST_F(FileBuiltinsTest, TextFilesReadLinesAndWriteWindowsLineEnds)
{
    // The file sits in the game folder, ends its first line with "\r\n" and has no final line end;
    // the bare name given to the open finds it there.
    Write(game + "/lines.txt", "a\r\nb");
    const double h = Open("file_text_open_read", "lines.txt");
    ASSERT_GE(h, 1);
    EXPECT_EQ(CallShow("file_text_read_string", {Real(h)}), "\"a\"");
    // After "a" the position rests on the line end, so eoln is 1, and readln then returns the line
    // end it passes over.
    EXPECT_EQ(CallShow("file_text_eoln", {Real(h)}), "1");
    EXPECT_EQ(CallShow("file_text_readln", {Real(h)}), "\"\r\n\"");
    EXPECT_EQ(CallShow("file_text_read_string", {Real(h)}), "\"b\"");
    // "b" runs to the end of the file, so eof is 1 at once and a further readln gives an empty
    // string.
    EXPECT_EQ(CallReal("file_text_eof", {Real(h)}), 1);
    EXPECT_EQ(CallShow("file_text_readln", {Real(h)}), "\"\"");
    // A handle opened for reading refuses writes with a report, yet it stays open for the close
    // below.
    Call("file_text_write_string", {Real(h), Str("x")});
    EXPECT_TRUE(OnlyReport("File not opened for writing.", false));
    Call("file_text_close", {Real(h)});

    const double w = Open("file_text_open_write", "out/w.txt");
    ASSERT_GE(w, 1);
    // A lone "\n" is written as "\r\n" and an existing "\r\n" is not doubled; write_real leaves a
    // blank after "1.5" and writeln adds the final "\r\n".
    Call("file_text_write_string", {Real(w), Str("one\ntwo\r\n")});
    Call("file_text_write_real", {Real(w), Real(1.5)});
    Call("file_text_writeln", {Real(w)});
    // Writes go to the save area, creating the out folder, and reach the disk only when the handle
    // is closed.
    EXPECT_FALSE(std::filesystem::exists(save + "/out/w.txt"));  // nothing before the close
    Call("file_text_close", {Real(w)});
    EXPECT_EQ(Read(save + "/out/w.txt"), "one\r\ntwo\r\n1.5 \r\n");

    // The argument is the text itself, not a file name; read_real takes "12.5e1" as 125 and stops
    // at the blank, which read_string then keeps.
    const double s = Open("file_text_open_from_string", "12.5e1 rest\n");
    EXPECT_EQ(CallReal("file_text_read_real", {Real(s)}), 125);
    EXPECT_EQ(CallShow("file_text_read_string", {Real(s)}), "\" rest\"");
    Call("file_text_close", {Real(s)});
    // Closing the same handle a second time is reported instead of being ignored.
    Call("file_text_close", {Real(s)});
    EXPECT_TRUE(OnlyReport("Trying to close text file that has not been opened.", false));
}

TEST_F(FileBuiltinsTest, HandlesRunOutAtThirtyOneAndRefusedNamesGiveNone)
{
    Write(game + "/r.txt", "r");
    // Handles run from 1 to 31; the thirty-second open gets -1 and a report.
    for (int i = 1; i <= 31; ++i)
        ASSERT_EQ(Open("file_text_open_read", "r.txt"), i);
    EXPECT_EQ(Open("file_text_open_read", "r.txt"), -1);
    EXPECT_TRUE(OnlyReport("Cannot open another file (maximum exceeded).", false));
    // Closing handle 7 frees it, and the next open is given 7 again.
    Call("file_text_close", {Real(7)});
    EXPECT_EQ(Open("file_text_open_read", "r.txt"), 7);
    for (int i = 1; i <= 31; ++i)
        Call("file_text_close", {Real(i)});

    // An absolute path outside the sandbox is refused and logged by name, and a missing file also
    // gives -1.
    EXPECT_EQ(Open("file_text_open_write", "/etc/refused.txt"), -1);
    EXPECT_EQ(Open("file_text_open_read", "missing.txt"), -1);
    EXPECT_NE(Logged().find("Error! not allowing file operation with filename '/etc/refused.txt'."), std::string::npos);
}

TEST_F(FileBuiltinsTest, AppendingExtendsACopyInTheSaveArea)
{
    // Appending starts from the game folder's text but writes the result to a copy in the save
    // area; the game's file keeps its old text.
    Write(game + "/log.txt", "start\r\n");
    const double h = Open("file_text_open_append", "log.txt");
    ASSERT_GE(h, 1);
    Call("file_text_write_string", {Real(h), Str("more")});
    Call("file_text_close", {Real(h)});
    EXPECT_EQ(Read(game + "/log.txt"), "start\r\n");
    EXPECT_EQ(Read(save + "/log.txt"), "start\r\nmore");
}

TEST_F(FileBuiltinsTest, BinaryFilesReachTheDiskOnlyWhenClosed)
{
    Write(save + "/data.bin", "abc");
    const struct {
        double mode;
        const char* after;  // the file once one byte 'z' is written and the handle closed
    } cases[] = {{1, "z"}, {2, "zbc"}};
    for (const auto& c : cases) {
        Write(save + "/data.bin", "abc");
        const double h = CallReal("file_bin_open", {Str("data.bin"), Real(c.mode)});
        ASSERT_GE(h, 1);
        Call("file_bin_write_byte", {Real(h), Real('z')});
        // Before the close the disk still holds "abc" in both modes.
        EXPECT_EQ(Read(save + "/data.bin"), "abc");
        Call("file_bin_close", {Real(h)});
        EXPECT_EQ(Read(save + "/data.bin"), c.after) << c.mode;
    }
    // Opened in mode 1 the file is empty, so a byte read fails with a report and yields 0.
    const double w = CallReal("file_bin_open", {Str("data.bin"), Real(1)});
    EXPECT_EQ(CallReal("file_bin_read_byte", {Real(w)}), 0);
    EXPECT_TRUE(OnlyReport("Error reading byte.", false));
    Call("file_bin_close", {Real(w)});
    const double r = CallReal("file_bin_open", {Str("data.bin"), Real(0)});
    // The previous mode-1 handle wrote nothing, so its close left the file empty and its size is
    // 0.
    EXPECT_EQ(CallReal("file_bin_size", {Real(r)}), 0);
    Call("file_bin_close", {Real(r)});
    // A closed handle yields -12345 as its position, along with a report.
    EXPECT_EQ(CallReal("file_bin_position", {Real(r)}), -12345);
    EXPECT_TRUE(OnlyReport("File is not opened.", false));
    EXPECT_EQ(CallReal("file_bin_open", {Str("none.bin"), Real(0)}), -1);
    EXPECT_NE(Logged().find("Error opening binary file none.bin"), std::string::npos);
}

TEST_F(FileBuiltinsTest, TheLegacyFileGoesThroughTheSandboxToo)
{
    // These built-ins take no handle: one implicit file is opened, written and closed through
    // them.
    Call("file_open_write", {Str("legacy.txt")});
    Call("file_write_string", {Str("x\n")});
    Call("file_write_real", {Real(2)});
    Call("file_writeln");
    Call("file_close");
    // The "\n" in the string becomes "\r\n", and the real 2 is written as "    2.0000".
    EXPECT_EQ(Read(save + "/legacy.txt"), "x\r\n    2.0000\r\n");
    Call("file_open_read", {Str("legacy.txt")});
    EXPECT_EQ(CallShow("file_read_string"), "\"x\"");
    EXPECT_EQ(CallReal("file_read_real"), 2);
    EXPECT_EQ(CallReal("file_eof"), 0);
    // Unlike a text handle, this readln returns just "\n" although the file holds "\r\n"; eof
    // stays 0 until that line end is read.
    EXPECT_EQ(CallShow("file_readln"), "\"\n\"");
    EXPECT_EQ(CallShow("file_readln"), "\"\"");
    EXPECT_EQ(CallReal("file_eof"), 1);
    Call("file_close");

    // The refused open gives no report of its own; only the later write reports, and nothing is
    // created outside the sandbox.
    Call("file_open_write", {Str("/etc/legacy.txt")});
    Call("file_write_string", {Str("x")});
    EXPECT_TRUE(OnlyReport("File not opened for writing.", false));
    EXPECT_FALSE(std::filesystem::exists("/etc/legacy.txt"));
}

TEST_F(FileBuiltinsTest, IniFilesRoundTripAsTheGameSavesThem)
{
    Write(game + "/save.sav", "[data]\r\nkey0=\"abc\"\r\n");
    Call("ini_open", {Str("save.sav")});
    EXPECT_EQ(CallShow("ini_read_string", {Str("data"), Str("key0"), Str("")}), "\"abc\"");
    // A real default comes back as text: 1.5 as "1.50", while 3 shows no decimals.
    EXPECT_EQ(CallShow("ini_read_string", {Str("data"), Str("none"), Real(1.5)}), "\"1.50\"");
    EXPECT_EQ(CallShow("ini_read_string", {Str("data"), Str("none"), Real(3)}), "\"3\"");
    EXPECT_EQ(CallReal("ini_read_real", {Str("data"), Str("none"), Real(4)}), 4);
    Call("ini_write_string", {Str("data"), Str("key0"), Str("abc")});
    // ini_close returns the text it saves to the save area; the second close, with nothing open,
    // returns an empty string.
    EXPECT_EQ(CallShow("ini_close"), "\"[data]\r\nkey0=\"abc\"\r\n\"");
    EXPECT_EQ(Read(save + "/save.sav"), "[data]\r\nkey0=\"abc\"\r\n");
    EXPECT_EQ(Read(game + "/save.sav"), "[data]\r\nkey0=\"abc\"\r\n");  // the game's copy untouched
    EXPECT_EQ(CallShow("ini_close"), "\"\"");

    // Sections and keys come back in reverse order; reals with six decimals.
    Call("ini_open", {Str("order.ini")});
    Call("ini_write_string", {Str("a"), Str("k1"), Str("1")});
    Call("ini_write_real", {Str("a"), Str("k2"), Real(0.5)});
    // A real given to ini_write_string is stored as "7", while ini_write_real writes six decimals,
    // as in "0.500000".
    Call("ini_write_string", {Str("b"), Str("k"), Real(7)});
    // This section and key write nothing; they flush the open file to disk, which is why the text
    // read just below lacks them.
    Call("ini_write_string", {Str("SYSTEM_COMMAND"), Str("INI_FILE_FLUSH"), Str("NOW")});
    const std::string written = "[b]\r\nk=\"7\"\r\n[a]\r\nk2=\"0.500000\"\r\nk1=\"1\"\r\n";
    EXPECT_EQ(Read(save + "/order.ini"), written);  // flushed, still open
    EXPECT_EQ(CallReal("ini_key_exists", {Str("a"), Str("k2")}), 1);
    Call("ini_key_delete", {Str("a"), Str("k2")});
    Call("ini_section_delete", {Str("b")});
    EXPECT_EQ(CallReal("ini_section_exists", {Str("b")}), 0);
    // After deleting k2 and section b only "[a]" with k1 remains; reopening reads the saved copy
    // and gives the same text.
    EXPECT_EQ(CallShow("ini_close"), "\"[a]\r\nk1=\"1\"\r\n\"");
    Call("ini_open", {Str("order.ini")});
    EXPECT_EQ(CallShow("ini_close"), "\"[a]\r\nk1=\"1\"\r\n\"");

    const struct {
        const char* name;
        std::vector<const char*> args;
        const char* report;
    } unopened[] = {
        {"ini_read_string", {"a", "b", "c"}, "Trying to read from undefined INI file"},
        {"ini_write_string", {"a", "b", "c"}, "Trying to write to undefined INI file"},
        {"ini_section_delete", {"a"}, "Trying to change undefined INI file"},
    };
    // With no ini open, each call reports a message naming the kind of access; the result is
    // released because Call returns an owned value.
    for (const auto& u : unopened) {
        std::vector<RValue> args;
        for (const char* text : u.args)
            Push(args, Str(text));
        RValue result = Call(u.name, std::move(args));
        Value_Release(&result);
        EXPECT_TRUE(OnlyReport(u.report, false)) << u.name;
    }
}

TEST_F(FileBuiltinsTest, FilesAndFoldersAreTestedCopiedRenamedAndListed)
{
    Write(game + "/only-game.sav", "g");
    Write(game + "/both.sav", "g");
    Write(save + "/both.sav", "s");
    Write(save + "/saved.sav", "s");
    Write(save + "/note.txt", "n");
    EXPECT_EQ(CallReal("file_exists", {Str("only-game.sav")}), 1);
    // file_delete returns 0 for a file found only in the game folder and leaves it in place.
    EXPECT_EQ(CallReal("file_delete", {Str("only-game.sav")}), 0);
    EXPECT_TRUE(std::filesystem::exists(game + "/only-game.sav"));

    // The listing yields both.sav once although both folders hold it, the save area's names in
    // either order, then the game folder's.
    std::vector<std::string> found{CallShow("file_find_first", {Str("*.sav"), Real(0)})};
    for (std::string next; (next = CallShow("file_find_next")) != "\"\"";)
        found.push_back(next);
    Call("file_find_close");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_TRUE((found[0] == "\"both.sav\"" && found[1] == "\"saved.sav\"") ||
                (found[0] == "\"saved.sav\"" && found[1] == "\"both.sav\""));
    EXPECT_EQ(found[2], "\"only-game.sav\"");  // the game folder's after the save area's

    // The copy reads the game folder's file and writes into the save area, creating copies; a
    // missing source gives -1.
    EXPECT_EQ(CallReal("file_copy", {Str("only-game.sav"), Str("copies/c.sav")}), 0);
    EXPECT_EQ(Read(save + "/copies/c.sav"), "g");
    EXPECT_EQ(CallReal("file_copy", {Str("missing"), Str("c2.sav")}), -1);
    // A rename onto an existing name returns 0 and leaves both files; onto a free name it returns
    // 1.
    EXPECT_EQ(CallReal("file_rename", {Str("saved.sav"), Str("both.sav")}), 0);  // never replaces
    EXPECT_EQ(CallReal("file_rename", {Str("saved.sav"), Str("renamed.sav")}), 1);
    EXPECT_EQ(Read(save + "/renamed.sav"), "s");

    // Nested folders are created in one call, and creating them again still returns 1.
    EXPECT_EQ(CallReal("directory_create", {Str("x/y/z")}), 1);
    EXPECT_EQ(CallReal("directory_create", {Str("x/y/z")}), 1);
    EXPECT_EQ(CallReal("directory_exists", {Str("x/y")}), 1);
    EXPECT_EQ(CallReal("file_attributes", {Str("x"), Real(0)}), 0);  // a folder is no file
    // A folder gives 0 attributes and a plain file gives 32.
    EXPECT_EQ(CallReal("file_attributes", {Str("note.txt"), Real(0)}), 32);
    // A link inside a destroyed folder is removed, never followed.
    Write(root + "/outside/keep.txt", "k");
    // The link points outside the save area; destroying x must delete the link without descending
    // into the folder it names.
    ASSERT_EQ(symlink((root + "/outside").c_str(), (save + "/x/y/link").c_str()), 0);
    Call("directory_destroy", {Str("x")});
    EXPECT_FALSE(std::filesystem::exists(save + "/x"));
    EXPECT_EQ(Read(root + "/outside/keep.txt"), "k");
}

TEST_F(FileBuiltinsTest, FileNamesAreTakenApart)
{
    Write(save + "/s.txt", "s");
    const struct {
        const char* builtin;
        const char* name;
        const char* other;  // second argument, or null
        std::string result;
    } cases[] = {
        {"filename_change_ext", "a.txt", ".dat", "a.dat"},
        {"filename_change_ext", "a.txt", "dat", "adat"},
        {"filename_change_ext", "a", "dat", "a.dat"},
        {"filename_change_ext", "dir.v\\file", ".x", "dir.x"},
        {"filename_ext", "dir.v\\file", nullptr, ".v\\file"},
        {"filename_ext", "plain", nullptr, ""},
        {"filename_name", "a/b\\c.txt", nullptr, "c.txt"},
        {"filename_dir", "a/b/c.txt", nullptr, "a/b"},
        {"filename_path", "a/b/c.txt", nullptr, "a/b/"},
        {"filename_path", "s.txt", nullptr, save + "/"},
        {"filename_path", "nowhere.txt", nullptr, ""},
        {"filename_drive", "C:\\x", nullptr, "C:"},
    };
    for (const auto& c : cases) {
        std::vector<RValue> args;
        Push(args, Str(c.name));
        if (c.other != nullptr)
            Push(args, Str(c.other));
        EXPECT_EQ(CallShow(c.builtin, std::move(args)), "\"" + c.result + "\"") << c.builtin << " " << c.name;
    }
    // Argument positions below 0 or at the count itself give empty strings.
    EXPECT_EQ(CallShow("parameter_string", {Real(-1)}), "\"\"");
    EXPECT_EQ(CallShow("parameter_string", {Real(CommandLine_ArgumentCount())}), "\"\"");
    setenv("SANDBOX_TEST_VARIABLE", "v", 1);
    EXPECT_EQ(CallShow("environment_get_variable", {Str("SANDBOX_TEST_VARIABLE")}), "\"v\"");
}

TEST_F(FileBuiltinsTest, ProgramsStartWithAnArgumentVectorNeverAShell)
{
    const std::string target = root + "/made by; child";
    // The quoted target holds a space and ';'; the program gets it as one argument and returns 0,
    // while a program that cannot be found gives -1.
    EXPECT_EQ(CallReal("execute_program", {Str("touch"), Str(("\"" + target + "\"").c_str()), Real(1)}), 0);
    EXPECT_TRUE(std::filesystem::exists(target));  // one argument: the ';' did not split a command
    EXPECT_EQ(CallReal("execute_program", {Str("no-such-program-here"), Str(""), Real(1)}), -1);
}

}  // namespace
