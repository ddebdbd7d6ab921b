// The input-script tool: what a script's lines put into the records (keys
// held and tapped, the pointer, typing, the wheel), its errors by line, and
// the make-recording program beside the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runner/run/InputRecord.h"
#include "tools/inputscript/InputScript.h"

namespace {

namespace fs = std::filesystem;

// The build error goes into the failure message. Integer division keeps only whole records, so a
// shorter tail would not become a step.
std::vector<IO_StepState> ScriptSteps(const std::string& script)
{
    std::vector<uint8_t> records;
    std::string error;
    EXPECT_TRUE(inputscript::InputScript_Build(script, &records, &error)) << error;
    std::vector<IO_StepState> steps(records.size() / INPUT_RECORD_SIZE);
    for (size_t s = 0; s < steps.size(); ++s)
        InputRecord_Decode(records.data() + s * INPUT_RECORD_SIZE, steps[s]);
    return steps;
}

// "P" pressed, "D" down, "R" released, "-" none: one letter per step.
std::string ScriptKeyTrace(const std::vector<IO_StepState>& steps, int key)
{
    // "*" marks a step that is both pressed and released. Pressed and released each take
    // precedence over down.
    std::string trace;
    for (const IO_StepState& s : steps)
        trace += s.keyPressed[key] ? (s.keyReleased[key] ? "*" : "P") : s.keyReleased[key] ? "R" : s.keyDown[key] ? "D" : "-";
    return trace;
}

TEST(InputScript, KeysAreHeldOverTheirStepsAndTappedForOne)
{
    // "right held" over frames 1-3 gives key 39 the trace -PDDR-, with the release on step 4. "x
    // pressed" on frame 2 is released on step 3. Key 65 pressed on frame 5 is released on step 6,
    // so the script runs to seven steps.
    const auto steps = ScriptSteps("frames 1-3: right held\nframe 2: x pressed\nframe 5: key 65 pressed\n");
    ASSERT_EQ(steps.size(), 7u) << "up to the step after the last release";
    EXPECT_EQ(ScriptKeyTrace(steps, 39), "-PDDR--");
    EXPECT_EQ(ScriptKeyTrace(steps, 'X'), "--PR---");
    EXPECT_EQ(ScriptKeyTrace(steps, 65), "-----PR");
    // On step 2, x is both the last key and the current key. On step 3, x is released, and the
    // current key falls back to 39, which is still held.
    EXPECT_EQ(steps[2].lastKey, 'X');
    EXPECT_EQ(steps[2].currentKey, 'X');
    EXPECT_EQ(steps[3].currentKey, 39) << "back to the key still held";
}

TEST(InputScript, ThePointerTypingAndTheWheel)
{
    // The button tables are [device][button], so the pointer press shows as [0][0] and "mouse
    // right" as [0][1]. A pointer line without a number means pointer 0. The typed "hé!" becomes
    // the code points 'h', 0xE9 and '!'.
    const auto steps = ScriptSteps("frame 1: pointer 0 at 120,200 pressed\nframes 3-4: mouse right held\n"
                             "frame 2: type \"h\xC3\xA9!\"\nframe 4: wheel up\nframe 6: pointer at -5,7\n");
    ASSERT_EQ(steps.size(), 7u);
    // Before any pointer line, the mouse position stays at 0.
    EXPECT_EQ(steps[0].mouseX, 0);
    EXPECT_TRUE(steps[1].buttonPressed[0][0]);
    EXPECT_EQ(steps[1].mouseX, 120);
    EXPECT_EQ(steps[1].windowY[0], 200);
    EXPECT_EQ(steps[1].cursorX, 120);
    EXPECT_TRUE(steps[2].buttonReleased[0][0]);
    EXPECT_TRUE(steps[3].buttonPressed[0][1]);
    EXPECT_TRUE(steps[4].buttonHeld[0][1]);
    EXPECT_EQ(steps[4].lastButton[0], 2);
    EXPECT_TRUE(steps[5].buttonReleased[0][1]);
    EXPECT_EQ(steps[2].text[0], 'h');
    EXPECT_EQ(steps[2].text[1], 0xE9);
    EXPECT_EQ(steps[2].lastChar, '!');
    EXPECT_TRUE(steps[4].wheelUp[0]);
    // A wheel line marks only its own step; the next step has the mark cleared.
    EXPECT_FALSE(steps[5].wheelUp[0]);
    EXPECT_EQ(steps[6].mouseX, -5);
    EXPECT_EQ(steps[6].mouseY, 7);
}

TEST(InputScript, EnterAndBackspaceTypeTheirCharacterAsAKeyboardDoes)
{
    // Typing "ab" and then backspace leaves only "a". Enter gives character 13 without adding
    // text, and with control held it gives 10.
    const auto steps = ScriptSteps("frame 0: type \"ab\"\nframe 1: backspace pressed\nframe 2: enter pressed\n"
                                   "frames 3-4: control held\nframe 4: enter pressed\n");
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[1].lastChar, 8);
    EXPECT_EQ(steps[1].text[0], 'a');
    EXPECT_EQ(steps[1].text[1], 0) << "backspace takes the last character back";
    EXPECT_EQ(steps[2].lastChar, 13);
    EXPECT_EQ(steps[2].text[1], 0) << "a control character adds no text";
    EXPECT_EQ(steps[4].lastChar, 10) << "with Control held, Enter types a line feed";
}

TEST(InputScript, LengthAddsStepsWithNothingNew)
{
    // Comment lines and blank lines add no steps; only "length" sets the count here.
    const auto steps = ScriptSteps("# nothing but time\n\nlength 4\n");
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(ScriptKeyTrace(steps, 39), "----");
}

TEST(InputScript, FaultsNameTheirLine)
{
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"frame 1: jump held\n", "line 1: unknown key \"jump\""},
        {"\nframes 1-3: x pressed\n", "line 2: \"pressed\" takes one frame; \"held\" takes a range"},
        {"frames 3-1: x held\n", "line 1: \"3-1\" is not a step or a range of steps from 0 to 71998"},
        {"frame 99999999: x held\n", "line 1: \"99999999\" is not a step or a range of steps from 0 to 71998"},
        {"x held\n", "line 1: expected \"frame N: ...\" or \"frames A-B: ...\""},
        {"frame 1: pointer 2 at 1,1\n", "line 1: expected \"pointer at X,Y\" (only pointer 0, the mouse, has a position in the record)"},
        {"frame 1: pointer at 1;1\n", "line 1: \"1;1\" is not a position X,Y within +-1000000"},
        {"frame 1: type \"\xFF\"\n", "line 1: the text is not UTF-8"},
        {"length 80000\n", "line 1: length: not a step count from 0 to 72000"},
    };
    // Each bad script must make the build return false and produce exactly the listed message,
    // line number included.
    for (const auto& c : cases) {
        std::vector<uint8_t> records;
        std::string error;
        EXPECT_FALSE(inputscript::InputScript_Build(c.script, &records, &error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
}

TEST(InputScript, TheProgramWritesTheRecordsOrSaysWhyNot)
{
    // The tool is looked up in the test program's own folder through /proc/self/exe, and the test
    // is skipped when it is not there.
    const fs::path tool = fs::read_symlink("/proc/self/exe").parent_path() / "make-recording";
    if (!fs::exists(tool))
        GTEST_SKIP() << "make-recording is not built beside the test program";
    // Using the process id in the folder name keeps parallel runs from sharing files.
    const fs::path folder = fs::temp_directory_path() / ("make-recording-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // The good script holds "up" over frames 0-1 and releases it on step 2, which makes three
    // records. The bad script says neither "held" nor "pressed".
    std::ofstream(folder / "good.txt") << "frames 0-1: up held\n";
    std::ofstream(folder / "bad.txt") << "frame 0: up\n";
    // Each path is wrapped in single quotes so the shell passes a path with spaces as one
    // argument.
    const std::string run = "'" + tool.string() + "' ";
    const std::string out = "'" + (folder / "out.rec").string() + "'";
    EXPECT_EQ(std::system((run + "'" + (folder / "good.txt").string() + "' " + out).c_str()), 0);
    EXPECT_EQ(fs::file_size(folder / "out.rec"), 3 * INPUT_RECORD_SIZE);
    // WEXITSTATUS takes the exit code from the result of std::system. A bad script exits with 1
    // and leaves the earlier three records in place; running with no arguments exits with 2. Error
    // output is discarded.
    EXPECT_EQ(WEXITSTATUS(std::system((run + "'" + (folder / "bad.txt").string() + "' " + out + " 2>/dev/null").c_str())), 1);
    EXPECT_EQ(fs::file_size(folder / "out.rec"), 3 * INPUT_RECORD_SIZE) << "a failed run leaves the file alone";
    EXPECT_EQ(WEXITSTATUS(std::system((run + "2>/dev/null").c_str())), 2);
    fs::remove_all(folder);
}

}  // namespace
