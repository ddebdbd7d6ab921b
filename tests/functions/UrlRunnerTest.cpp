// Opening addresses through the real runner: url_open and its variants
// hand the rewritten address to the desktop's opener as one argument, and
// refuse what they do not open with the messages scripts see. The opener
// here is a script that records the arguments it was started with
// (RUNNER_URL_OPENER), so no browser ever starts.

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "functions/SaveAreaRunner.h"

namespace url_runner {

using ::testing::HasSubstr;
using ::testing::Not;

using asm_calls::Call;
using asm_calls::Num;
using asm_calls::Str;
using save_area_runner::Labeled;
using save_area_runner::LineAfter;
using save_area_runner::RoomCodeGame;
using save_area_runner::SaveArea;
using save_area_runner::Section;

// A recording opener in the save area's parent folder: each start appends
// one line, its argument count and each argument in brackets. Openers run
// side by side, so the line is written whole in one write.
class RecordingOpener {
public:
    explicit RecordingOpener(const std::string& folder) : m_script(folder + "/opener.sh"), m_record(folder + "/opened")
    {
        std::ofstream(m_script) << "#!/bin/sh\nline=\"$#\"; for a in \"$@\"; do line=\"$line [$a]\"; done; "
                                   "printf '%s\\n' \"$line\" >> '"
                                << m_record << "'\n";
        chmod(m_script.c_str(), 0755);
    }
    std::string Environment() const { return "RUNNER_URL_OPENER='" + m_script + "'"; }

    // The lines recorded once `count` openers have written theirs (they run
    // on their own after the game started them), or after five seconds.
    std::vector<std::string> Lines(size_t count) const
    {
        std::vector<std::string> lines;
        for (int wait = 0; wait < 100; ++wait) {
            lines.clear();
            std::ifstream file(m_record);
            for (std::string line; std::getline(file, line);)
                lines.push_back(line);
            if (lines.size() >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return lines;
    }

private:
    std::string m_script;
    std::string m_record;
};

struct UrlCase {
    std::string call;
    const char* answer;
    const char* opened;  // the opener's line; null: not started
    const char* error;   // null: none
};

TEST(UrlRunner, AddressesReachTheOpenerRewrittenAndEverythingElseIsRefused)
{
    SaveArea area;
    std::ofstream(area.Path("saved.txt")) << "x";
    const std::string protocolMissing =
        "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or included file.";
    const std::string savedFile = "1 [file:" + area.Path("saved.txt") + "]";
    const UrlCase cases[] = {
        {Call("url_open", {Str("http://example.com//a\\\\b//c")}), "0", "1 [http://example.com/a/b/c]", nullptr},
        {Call("url_open", {Str("HTTPS:///x.org/")}), "0", "1 [HTTPS://x.org/]", nullptr},
        {Call("url_open", {Str("mailto:someone@example.com")}), "0", "1 [mailto:someone@example.com]", nullptr},
        {Call("url_open_ext", {Str("http://a.example/x"), Str("_blank")}), "0", "1 [http://a.example/x]", nullptr},
        {Call("url_open_full", {Str("https://b.example"), Str("_self"), Str("w=1")}), "0", "1 [https://b.example]",
         nullptr},
        {Call("Vexa_OpenURL", {Str("http://c.example")}), "0", "1 [http://c.example]", nullptr},
        // One argument, whatever it holds: no shell ever reads it.
        {Call("url_open", {Str("http://d.example/a b;touch x&$(id)'q'|")}), "0",
         "1 [http://d.example/a b;touch x&$(id)'q'|]", nullptr},
        {Call("url_open", {Str("saved.txt")}), "0", savedFile.c_str(), nullptr},
        {Call("url_open", {Str("ftp://example.com/")}), "1", nullptr, "Could not launch openUrl"},
        {Call("url_open", {Str("javascript:alert(1)")}), "1", nullptr, "Could not launch openUrl"},
        {Call("url_open", {Str("FILE:///etc/passwd")}), "0", nullptr, "file URI protocol not support."},
        {Call("url_open", {Str("nowhere.txt")}), "0", nullptr, protocolMissing.c_str()},
        {Call("url_open", {Str("C:\\\\games\\\\readme.txt")}), "0", nullptr, protocolMissing.c_str()},
        {Call("url_open", {Num(5)}), "0", nullptr, "Illegal argument type"},
        {Call("url_open", {Str("http://a"), Str("b")}), "0", nullptr, "Illegal argument count"},
        {Call("url_open_ext", {}), "0", nullptr, "Illegal argument count"},
        {Call("url_get_domain", {Num(7)}), "localhost", nullptr, nullptr},
    };
    std::string code;
    size_t opened = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        code += Labeled("call " + std::to_string(i), Call("string", {cases[i].call}));
        opened += cases[i].opened != nullptr ? 1 : 0;
    }
    RecordingOpener opener(area.Folder() + "/..");
    const auto result = area.Run(RoomCodeGame(code + asm_calls::Print(Str("call end"))), "url_open", opener.Environment());
    // Errors are not fatal: the game goes on (and its run ends with the
    // failure code of a run that met errors).
    ASSERT_THAT(result.output, HasSubstr("call end\n")) << result.output;
    std::vector<std::string> expectedLines;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string label = "call " + std::to_string(i);
        const UrlCase& c = cases[i];
        // The answer is the last line of the call's section.
        const std::string section = Section(result.output, label);
        EXPECT_THAT(section, testing::EndsWith(std::string("\n") + c.answer + "\n")) << i << "\n" << section;
        if (c.error != nullptr)
            EXPECT_THAT(section, HasSubstr(c.error)) << i << "\n" << section;
        else
            EXPECT_THAT(section, Not(HasSubstr("ERROR"))) << i << "\n" << section;
        if (c.opened != nullptr)
            expectedLines.push_back(c.opened);
    }
    // Openers run side by side: the order of their lines is theirs.
    std::vector<std::string> lines = opener.Lines(opened);
    std::sort(lines.begin(), lines.end());
    std::sort(expectedLines.begin(), expectedLines.end());
    EXPECT_EQ(lines, expectedLines);
}

TEST(UrlRunner, AnOpenerThatCannotStartIsAFailedLaunch)
{
    SaveArea area;
    const std::string code =
        Labeled("call 0", Call("url_open", {Str("http://example.com")})) + asm_calls::Print(Str("call end"));
    const auto result = area.Run(RoomCodeGame(code), "url_fail", "RUNNER_URL_OPENER=/nonexistent/opener");
    ASSERT_THAT(result.output, HasSubstr("call end\n")) << result.output;
    const std::string section = Section(result.output, "call 0");
    EXPECT_THAT(section, HasSubstr("OpenURL: ShellExecute failed.\n")) << section;
    EXPECT_THAT(section, HasSubstr("Could not launch openUrl")) << section;
    EXPECT_THAT(section, testing::EndsWith("\n1\n")) << section;
}

}  // namespace url_runner
