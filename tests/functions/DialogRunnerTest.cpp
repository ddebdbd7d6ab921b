// The message and question built-ins, called from byte code in the real
// runner over several frames: the blocking forms never block a run that
// cannot show a box, and the asynchronous forms answer an id at once and
// deliver their answer through the asynchronous dialog event (other event
// 63) at a later frame, one dialog at a time, with `async_load` holding
// exactly the keys of its kind. "--dialog-answer" gives the answer a player
// would; without it the offscreen run answers No.

#include <gmock/gmock.h>

#include <sstream>

#include "tests/common/AsmCalls.h"
#include "vm/VmTestSupport.h"

namespace dialog_runner {

using ::testing::HasSubstr;
using ::testing::Not;

using asm_calls::Call;
using asm_calls::kPrint;
using asm_calls::Num;
using asm_calls::Print;
using asm_calls::Str;

// Prints "dialog", then the map's values of `keys` (undefined where the
// map has no such key) and its size.
std::string PrintAsyncLoad(std::initializer_list<const char*> keys = {"id", "status", "result", "value"})
{
    std::string code = Print(Str("dialog"));
    for (const char* key : keys)
        code += Print(Str(key) + "push.v builtin.async_load\ncall.i ds_map_find_value 2\ncall.i string 1\n");
    return code + Print("push.v builtin.async_load\ncall.i ds_map_size 1\n");
}

// One room with o_asker, whose creation runs `create`; every step prints
// "step" and the dialog event prints what `async_load` holds.
datafile::DataFileDesc AskerGame(const std::string& create, int32_t objectModel = 2,
                                 const std::string& onDialog = PrintAsyncLoad())
{
    datafile::DataFileDesc desc;
    desc.header.roomOrder = {0};
    desc.header.windowWidth = 32;
    desc.header.windowHeight = 32;
    desc.header.lastInstanceId = 100001;
    desc.header.objectModel = objectModel;
    const char* names[] = {"kwl_Object_o_asker_Create_0", "kwl_Object_o_asker_Step_0", "kwl_Object_o_asker_Other_63"};
    for (const char* name : names)
        desc.code.push_back({.name = name});
    datafile::ObjectDesc asker;
    asker.name = "o_asker";
    asker.events = {{0, 0, 0}, {3, 0, 1}, {7, 63, 2}};
    desc.objects = {asker};
    const std::vector<datafile::AsmSource> sources = {
        {0, create, names[0]},
        {1, Print(Str("step")), names[1]},
        {2, onDialog, names[2]},
    };
    datafile::RoomDesc room;
    room.name = "r0";
    room.width = 32;
    room.height = 32;
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}};
    room.layers = {{.name = "Instances", .id = 1, .kind = 2, .depth = 0, .instances = {100001}}};
    desc.rooms = {room};
    datafile::Asm_AssembleAll(desc, sources, [](const std::string& name) { return name == "o_asker" ? 0 : -1; });
    return desc;
}

// The runner beside the test program on the game for `frames` frames, on
// the offscreen driver (nothing to show a box on): what it printed.
vm_test::RunnerResult RunFrames(const datafile::DataFileDesc& desc, const std::string& name, int frames,
                                const std::string& options)
{
    return vm_test::RunRunner(desc, "dialog_" + name, "-noerrors --frames " + std::to_string(frames) + " " + options,
                              "SDL_VIDEODRIVER=offscreen");
}

// The number printed on the line after `label`.
std::string NumberAfter(const std::string& output, const std::string& label)
{
    const size_t at = output.find(label + "\n");
    if (at == std::string::npos)
        return "none";
    const size_t start = at + label.size() + 1;
    const size_t end = output.find('\n', start);
    return end == std::string::npos ? "none" : output.substr(start, end - start);
}

// How many "step" lines come before `text`.
int StepsBefore(const std::string& output, const std::string& text)
{
    const size_t end = output.find(text);
    int steps = 0;
    for (size_t at = output.find("step\n"); at < end; at = output.find("step\n", at + 1))
        ++steps;
    return steps;
}

struct AnswerCase {
    const char* options;
    const char* modal;      // what show_question answers
    const char* finished;   // the log line of the answer
    const char* delivered;  // status, result, value of the asynchronous answer
};

TEST(DialogRunner, AQuestionAnswersAtOnceWhenModalAndAtALaterFrameWhenAsynchronous)
{
    const AnswerCase cases[] = {
        {"--dialog-answer yes", "1", "IDOK", "1\n1\n1\n"},
        {"--dialog-answer no", "0", "IDCANCEL", "0\n\n0\n"},
        {"", "0", "IDCANCEL", "0\n\n0\n"},  // nothing to show a box on: cancelled
    };
    const std::string create = Print(Str("modal")) + Print(Call("show_question", {Str("Sure?")})) +
                               Print(Str("asked")) + Print(Call("show_question_async", {Str("Quit?")}));
    for (const AnswerCase& c : cases) {
        const auto result = RunFrames(AskerGame(create), "question", 4, c.options);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        const std::string& out = result.output;
        EXPECT_THAT(out, HasSubstr(std::string("Finished dialog - ") + c.finished + "\n" + c.modal + "\nasked\n")) << c.options << "\n" << out;
        const std::string id = NumberAfter(out, "asked");
        // The map holds the four keys only.
        EXPECT_THAT(out, HasSubstr(std::string("Finished dialog - ") + c.finished + "\ndialog\n" + id + "\n" +
                                   c.delivered + "4\n"))
            << c.options << "\n" << out;
        // Asked at the room's start, shown in the first frame's stage and
        // answered in the next frame's.
        EXPECT_EQ(StepsBefore(out, "dialog\n"), 2) << c.options << "\n" << out;
        EXPECT_EQ(out.find("dialog\n"), out.rfind("dialog\n")) << "one answer only\n" << out;
    }
    const auto quiet = RunFrames(AskerGame(create), "question", 2, "");
    EXPECT_THAT(quiet.output, HasSubstr("answered as cancelled: game: Sure?\n")) << quiet.output;
    EXPECT_THAT(quiet.output, HasSubstr("answered as cancelled: game: Quit?\n")) << quiet.output;
    const auto told = RunFrames(AskerGame(create), "question", 2, "--dialog-answer yes");
    EXPECT_THAT(told.output, Not(HasSubstr("answered as cancelled"))) << told.output;
}

TEST(DialogRunner, AsynchronousMessagesAreShownOneAtATimeOldestFirst)
{
    const char* texts[] = {"one", "two", "three"};
    std::string create;
    for (const char* text : texts)
        create += Print(Str(std::string("asked ") + text)) + Print(Call("show_message_async", {Str(text)}));
    const auto result = RunFrames(AskerGame(create), "messages", 6, "--dialog-answer no");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string& out = result.output;
    const int first = std::stoi(NumberAfter(out, "asked one"));
    EXPECT_EQ(NumberAfter(out, "asked two"), std::to_string(first + 1)) << out;
    EXPECT_EQ(NumberAfter(out, "asked three"), std::to_string(first + 2)) << out;
    // Each is shown (its text logged, as no box is shown) only once the one
    // before it was delivered, and answered in the next frame; a message
    // knows no answer but OK: {"id", "status": 1}.
    std::string expected = "step\none\nstep\n";
    for (int i = 0; i < 3; ++i) {
        expected += "dialog\n" + std::to_string(first + i) + "\n1\nundefined\nundefined\n2\n";
        expected += i < 2 ? std::string(texts[i + 1]) + "\nstep\n" : "step\n";
    }
    EXPECT_THAT(out, HasSubstr(expected)) << out;
}

struct TextCase {
    std::string value;  // code that leaves the message's value
    int32_t objectModel;
    const char* shown;
};

// Without a box the message text goes to the console, where it can be read.
TEST(DialogRunner, AMessageShowsTheValuesTextWithHashLineBreaksOfOlderGames)
{
    const TextCase cases[] = {
        {Str("a#b"), 1, "a\nb"},
        {Str("a\\\\#b"), 1, "a#b"},
        {Str("a#b"), 2, "a#b"},
        {Num(5), 2, "5"},
        {Num(0.5), 2, "0.50"},
    };
    for (const TextCase& c : cases) {
        const std::string create =
            Print(Str("<")) + Call("show_message", {c.value}) + "popz.v\n" + Print(Str(">"));
        const auto result = RunFrames(AskerGame(create, c.objectModel), "text", 1, "");
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_THAT(result.output, HasSubstr(std::string("<\n") + c.shown + "\n>\n")) << c.shown << "\n" << result.output;
    }
}

struct FixedCase {
    const char* name;
    std::vector<std::string> args;
    const char* answer;  // as string() prints it
    const char* line;    // on the debug console
};

// The built-ins that show nothing here answer their fixed value and say so
// on the debug console, which "-debugoutput" makes print.
TEST(DialogRunner, DialogsThatShowNothingAnswerTheirFixedValueAndSaySo)
{
    const std::string t = Str("t");
    const FixedCase cases[] = {
        {"get_color", {Num(255)}, "0", "get_color(def) is not implemented\n"},
        {"get_directory", {t}, "", "get_directory(dname) not implemented.\n"},
        {"get_directory_alt", {t, t}, "", "get_directory_alt(capt,root) not implemented.\n"},
        {"show_menu", {t, Num(2)}, "0", "show_menu(str,default) not implemented.\n"},
        {"show_menu_pos", {Num(1), Num(2), t, Num(2)}, "0", "show_menu_pos(X,Y,str,default) not implemented.\n"},
        {"show_message_ext", {t, t, t, t}, "1", "show_message_ext(str,but1,but2,but3) not impleneted\n"},
        {"show_info", {}, "undefined", "show_info(str) not supported\n"},
        {"message_background", {Num(0)}, "undefined", "message_background(back) not impleneted\n"},
        {"message_size", {Num(1), Num(2)}, "undefined", "message_size(w,h)not impleneted\n"},
        {"message_caption", {Num(1), t}, "undefined", "message_caption(show,str) not impleneted\n"},
    };
    std::string create;
    for (const FixedCase& c : cases)
        create += Print(Str(c.name)) + Print(Call("string", {Call(c.name, c.args)}));
    char log[] = "/tmp/dialog-debug-XXXXXX";
    const int fd = mkstemp(log);
    ASSERT_GE(fd, 0);
    close(fd);
    const auto result = RunFrames(AskerGame(create), "fixed", 1, std::string("-debugoutput ") + log);
    unlink(log);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    for (const FixedCase& c : cases)
        EXPECT_THAT(result.output, HasSubstr(std::string(c.name) + "\n" + c.line + c.answer + "\n"))
            << c.name << "\n" << result.output;
}

// show_error reports the script's text as a run-time error: a non-fatal
// report lets the game go on, a fatal one ends it.
TEST(DialogRunner, ShowErrorReportsTheTextAndEndsTheGameOnlyWhenFatal)
{
    for (const bool fatal : {false, true}) {
        const std::string abort = fatal ? "push.b true\nconv.b.v\n" : "push.b false\nconv.b.v\n";
        const std::string create = Call("show_error", {Str("broken tile"), abort}) + "popz.v\n" + Print(Str("went on"));
        const auto result = RunFrames(AskerGame(create), "error", 2, "");
        EXPECT_THAT(result.output, HasSubstr("broken tile")) << result.output;
        if (fatal) {
            EXPECT_NE(result.exitCode, 0) << result.output;
            EXPECT_THAT(result.output, Not(HasSubstr("step\n"))) << result.output;
        } else {
            // The run still ends with the failure code of a run that met an
            // error, but only after its frames.
            EXPECT_THAT(result.output, HasSubstr("went on\n")) << result.output;
            EXPECT_THAT(result.output, HasSubstr("step\n")) << result.output;
        }
    }
}

// The output without the lines that tell of a dialog answered as
// cancelled, which come between the printed values.
std::string WithoutCancelLines(const std::string& output)
{
    std::istringstream in(output);
    std::string kept, line;
    while (std::getline(in, line))
        if (line.rfind("No dialog can be shown", 0) != 0 && line.rfind("File dialog answered as cancelled", 0) != 0)
            kept += line + "\n";
    return kept;
}

struct InputCase {
    const char* options;
    const char* text;    // what get_string answers
    const char* number;  // what get_integer answers, as string() prints it
};

// The input line, answered by the automation options or, with nothing to
// show a window on, cancelled: get_string gives "" and get_integer leaves
// its result undefined after Cancel; get_integer reads the leading number
// of the typed text.
TEST(DialogRunner, TheInputLineAnswersTheTypedTextOrItsNumberAndCancelLeavesNothing)
{
    const InputCase cases[] = {
        {"--dialog-text '12abc'", "12abc", "12"},
        {"--dialog-text 'abc'", "abc", "0"},
        {"--dialog-text ''", "", "0"},
        {"--dialog-answer yes", "7", "7"},  // OK on the default text
        {"--dialog-answer no", "", "undefined"},
        {"", "", "undefined"},
    };
    const std::string create = Print(Str("s")) + Print(Call("get_string", {Str("Name?"), Str("7")})) +
                               Print(Str("i")) + Print(Call("string", {Call("get_integer", {Str("Count?"), Num(7)})}));
    for (const InputCase& c : cases) {
        const auto result = RunFrames(AskerGame(create), "input", 1, c.options);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_THAT(WithoutCancelLines(result.output), HasSubstr(std::string("s\n") + c.text + "\ni\n" + c.number + "\n"))
            << c.options << "\n" << result.output;
    }
    const auto quiet = RunFrames(AskerGame(create), "input", 1, "");
    EXPECT_THAT(quiet.output, HasSubstr("answered as cancelled: game: Name?\n")) << quiet.output;
    EXPECT_THAT(quiet.output, HasSubstr("answered as cancelled: game: Count?\n")) << quiet.output;
}

// A default text past the value buffer's 8,193 bytes is cut to fit.
TEST(DialogRunner, ALongDefaultTextIsCutToTheValueBuffer)
{
    const std::string longText = Call("string_repeat", {Str("ab"), Num(4600)});
    const std::string create =
        Print(Call("string_length", {Call("get_string", {Str("p"), longText})})) +
        Print(Call("string_length", {Call("get_string", {Str("p"), Str("short")})}));
    const auto result = RunFrames(AskerGame(create), "cut", 1, "--dialog-answer yes");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("8193\n5\n")) << result.output;
    // A typed text is cut the same way, never inside a character: 4,097
    // two-byte characters fill 8,194 bytes, one more than fits.
    std::string typed;
    for (int i = 0; i < 4097; ++i)
        typed += "\xC3\xA9";
    const auto cut = RunFrames(AskerGame(Print(Call("string_byte_length", {Call("get_string", {Str("p"), Str("")})}))),
                               "cut_typed", 1, "--dialog-text '" + typed + "'");
    ASSERT_EQ(cut.exitCode, 0) << cut.output;
    EXPECT_THAT(cut.output, HasSubstr("\n8192\n")) << cut.output;
}

// get_string_async and get_integer_async deliver one map of four keys:
// the text and its leading number after OK, "" and 0 after Cancel; the
// second dialog opens only after the first was delivered.
TEST(DialogRunner, AsynchronousInputDeliversTheTextAndItsNumberOneDialogAtATime)
{
    const std::string create = Print(Str("asked")) + Print(Call("get_string_async", {Str("a"), Str("d")})) +
                               Print(Str("again")) + Print(Call("get_integer_async", {Str("b"), Num(3)}));
    const AnswerCase cases[] = {
        {"--dialog-text '42.5kg'", "", "", "1\n42.5kg\n42.50\n"},
        {"--dialog-answer yes", "", "", "1\nd\n0\n"},
        {"--dialog-answer no", "", "", "0\n\n0\n"},
        {"", "", "", "0\n\n0\n"},
    };
    for (const AnswerCase& c : cases) {
        const auto result = RunFrames(AskerGame(create), "async_input", 6, c.options);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        const std::string& out = result.output;
        const std::string first = NumberAfter(out, "asked"), second = NumberAfter(out, "again");
        EXPECT_NE(first, second);
        EXPECT_THAT(out, HasSubstr("dialog\n" + first + "\n" + c.delivered + "4\n")) << c.options << "\n" << out;
        const std::string secondDelivered = std::string(c.options) == "--dialog-answer yes" ? "1\n3\n3\n" : c.delivered;
        EXPECT_THAT(out, HasSubstr("dialog\n" + second + "\n" + secondDelivered + "4\n")) << c.options << "\n" << out;
        EXPECT_LT(StepsBefore(out, "dialog\n" + first), StepsBefore(out, "dialog\n" + second)) << out;
    }
}

struct LoginCase {
    const char* options;
    const char* delivered;  // username, password, status
};

// The login form's map: the user name, the password, and the user name's
// length plus one, or 0 after Cancel or without a user name.
TEST(DialogRunner, TheLoginFormDeliversTheNamePasswordAndTheNamesLengthPlusOne)
{
    const LoginCase cases[] = {
        {"--dialog-text 'ann#se#cret'", "ann\nse#cret\n4\n"},
        {"--dialog-text '#pw'", "\npw\n0\n"},
        {"--dialog-answer yes", "bob\nhunter2\n4\n"},
        {"--dialog-answer no", "\n\n0\n"},
        {"", "\n\n0\n"},
    };
    const std::string create = Print(Str("asked")) + Print(Call("get_login_async", {Str("bob"), Str("hunter2")}));
    for (const LoginCase& c : cases) {
        const auto result = RunFrames(AskerGame(create, 2, PrintAsyncLoad({"id", "username", "password", "status"})),
                                      "login", 4, c.options);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        const std::string id = NumberAfter(result.output, "asked");
        EXPECT_THAT(result.output, HasSubstr("dialog\n" + id + "\n" + c.delivered + "4\n"))
            << c.options << "\n" << result.output;
    }
}

struct FileCase {
    const char* call;     // the built-in
    bool ext;             // with the folder and a title
    std::string typed;    // --dialog-text
    std::string answer;   // the chosen path ("" refused)
};

// The file dialogs take a typed path: an open dialog only an existing
// file, which the game may then read although it lies outside its folders;
// a save dialog only a path the save sandbox lets the game write, a
// relative name landing in the save area.
TEST(DialogRunner, TheFileDialogsTakeATypedPathAndCheckItAgainstTheSandbox)
{
    char made[] = "/tmp/dialog-files-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    const std::string folder = made;
    const std::string level = folder + "/level.txt";
    {
        FILE* file = fopen(level.c_str(), "w");
        ASSERT_NE(file, nullptr);
        fputs("hello\n", file);
        fclose(file);
    }
    const std::string environment = "SDL_VIDEODRIVER=offscreen XDG_DATA_HOME='" + folder + "/data'";
    const auto run = [&](const std::string& create, const std::string& typed) {
        return vm_test::RunRunner(AskerGame(create), "dialog_file",
                                  "-noerrors --frames 1 --dialog-text '" + typed + "'", environment);
    };
    const FileCase cases[] = {
        {"get_open_filename", false, level, level},
        {"get_open_filename_ext", true, "level.txt", level},
        {"get_open_filename", false, folder + "/missing.txt", ""},
        {"get_open_filename", false, folder, ""},  // a folder is no file
        {"get_open_filename", false, "", ""},
        {"get_save_filename", false, folder + "/out.txt", ""},
        {"get_save_filename", false, "../out.txt", ""},
        {"get_save_filename_ext", true, "out.txt", ""},  // the folder lies outside the save area
    };
    for (const FileCase& c : cases) {
        std::vector<std::string> args = {Str("Text|*.txt|All|*.*"), Str("")};
        if (c.ext)
            args.insert(args.end(), {Str(folder), Str("Pick")});
        const auto result = run(Print(Str("chosen")) + Print(Call(c.call, args)) + Print(Str("end")), c.typed);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_THAT(WithoutCancelLines(result.output), HasSubstr("chosen\n" + c.answer + "\nend\n"))
            << c.typed << "\n" << result.output;
        if (c.answer.empty()) {
            EXPECT_THAT(result.output, HasSubstr("File dialog answered as cancelled")) << result.output;
        }
    }
    // A relative name to save lands in the save area.
    const auto saved = run(Print(Call("get_save_filename", {Str(""), Str("")})), "out.txt");
    EXPECT_THAT(saved.output, HasSubstr(folder + "/data/")) << saved.output;
    EXPECT_THAT(saved.output, HasSubstr("/out.txt\n")) << saved.output;
    // The chosen file joins the read allow-list: the game reads it.
    const std::string read = Call("file_text_read_string", {Call("file_text_open_read", {Call("get_open_filename", {Str(""), Str("")})})});
    const auto opened = run(Print(Str("read")) + Print(read), level);
    EXPECT_THAT(opened.output, HasSubstr("read\nhello\n")) << opened.output;
    const auto refused = run(Print(Str("read")) + Print(Call("file_text_open_read", {Str(level)})), level);
    EXPECT_THAT(refused.output, HasSubstr("Failed to open file: " + level + "\n-1\n")) << refused.output;
    unlink(level.c_str());
    std::string cleanup = "rm -rf '" + folder + "'";
    EXPECT_EQ(system(cleanup.c_str()), 0);
}

}  // namespace dialog_runner
