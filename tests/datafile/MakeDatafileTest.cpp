// The make-datafile program, run as a separate process the way the build
// runs it on the game's description.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/Description.h"

namespace fs = std::filesystem;

namespace {

// Runs the built make-datafile program through the shell on files in a fresh temporary folder and
// checks its exit code, its combined output and the file it writes. A good description must give
// byte for byte the same file as DataFile_Build on the same text. Bad input must name the input
// file, exit non-zero and write no output file, and a wrong argument count must print the usage
// line. The fixture finds the program next to the test binary and skips every test when it is not
// there.
const char* const kDescription = R"({
  "header": {"game_name": "Tool", "room_order": ["rm_only"]},
  "code": ["kwl_Object_o_a_Create_0"],
  "objects": [{"name": "o_a", "events": [{"type": "create", "code": "kwl_Object_o_a_Create_0"}]}],
  "rooms": [{"name": "rm_only", "instances": [{"object": "o_a"}]}]
})";

// exitCode stays -1 when popen fails or the program does not end by a normal exit.
struct RunResult {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

class MakeDatafileTool : public ::testing::Test {
protected:
    // Reads /proc/self/exe, so finding the program this way only works where that link exists, as
    // on Linux.
    void SetUp() override
    {
        // The tool is built beside this test program.
        m_tool = fs::read_symlink("/proc/self/exe").parent_path() / "make-datafile";
        // A skip from SetUp leaves m_dir empty, so TearDown has nothing to remove.
        if (!fs::exists(m_tool))
            GTEST_SKIP() << "make-datafile is not built beside the test program";
        // mkdtemp overwrites the XXXXXX in the array in place with the name of the folder it
        // created.
        char dirTemplate[] = "/tmp/make-datafile-test-XXXXXX";
        ASSERT_NE(mkdtemp(dirTemplate), nullptr);
        m_dir = dirTemplate;
    }

    // Removes the temporary folder and everything the program wrote into it.
    void TearDown() override
    {
        if (!m_dir.empty())
            fs::remove_all(m_dir);
    }

    fs::path Write(const std::string& name, const std::string& text)
    {
        const fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Runs the program through the shell and collects everything it prints until the pipe closes.
    RunResult Run(const std::string& arguments)
    {
        RunResult result;
        std::string command = Quote(m_tool);
        command += ' ';
        command += arguments;
        // Sends standard error into the same pipe, so error messages land in output together with
        // normal output.
        command += " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return result;
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            result.output.append(buffer, n);
        // pclose waits for the program and returns its wait status, which is decoded on the next
        // line.
        const int status = pclose(pipe);
        // A program killed by a signal counts as -1, not as its status bits.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    // Single quotes keep a path containing spaces together as one shell word.
    static std::string Quote(const fs::path& path)
    {
        std::string quoted(1, '\'');
        quoted += path.string();
        quoted += '\'';
        return quoted;
    }

    static std::string Arguments(const fs::path& input, const fs::path& output)
    {
        std::string arguments = Quote(input);
        arguments += ' ';
        arguments += Quote(output);
        return arguments;
    }

    fs::path m_tool;
    fs::path m_dir;
};

}  // namespace

// Compares the program's file with the library's own build of the same description, and expects
// the run to print nothing.
TEST_F(MakeDatafileTool, WritesTheSameFileAsTheLibrary)
{
    const fs::path input = Write("game.json", kDescription);
    const fs::path output = m_dir / "data.win";
    const RunResult run = Run(Arguments(input, output));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "");

    std::ifstream in(output, std::ios::binary);
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration.
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    datafile::DataFileDesc desc;
    std::string error;
    ASSERT_TRUE(datafile::Description_Parse(kDescription, desc, error)) << error;
    EXPECT_EQ(written, datafile::DataFile_Build(desc));
    // The run must leave no data.win.tmp next to the output.
    EXPECT_FALSE(fs::exists(m_dir / "data.win.tmp"));
}

TEST_F(MakeDatafileTool, BadInputGivesItsPathAndNonZeroExitAndNoFile)
{
    struct Case {
        std::string description;  // empty: the input file does not exist
        const char* message;
    };
    const Case cases[] = {
        {R"({"objects": [{"name": "o", "depth": 1.5}]})", "game.json: objects[0].depth: expected a whole number"},
        {"{\"objects\": [", "game.json: line 1: not valid JSON"},
        {"", "game.json: cannot read"},
    };
    for (const Case& c : cases) {
        const fs::path input = m_dir / "game.json";
        // The input is removed first, so the case with an empty description finds no file at all.
        fs::remove(input);
        if (!c.description.empty())
            Write("game.json", c.description);
        const fs::path output = m_dir / "data.win";
        const RunResult run = Run(Arguments(input, output));
        EXPECT_NE(run.exitCode, 0) << c.message;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << "got: " << run.output;
        // No case may create data.win, so a file left by an earlier case would also make this
        // check fail.
        EXPECT_FALSE(fs::exists(output)) << c.message;
    }
}

TEST_F(MakeDatafileTool, WrongArgumentsPrintUsage)
{
    // A single argument is one short of the input and output paths that Arguments passes.
    const RunResult run = Run("only-one-argument");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find("usage: make-datafile"), std::string::npos) << run.output;
}

// The example beside the tool's documentation stays a valid description.
TEST_F(MakeDatafileTool, DocumentedExampleBuilds)
{
    // Climbs from tests/datafile up to the top of the tree and then down to the example that sits
    // beside the tool.
    const fs::path example = fs::path(__FILE__).parent_path().parent_path().parent_path() / "tools" / "datafile" /
                             "example.json";
    ASSERT_TRUE(fs::exists(example)) << example;
    const RunResult run = Run(Arguments(example, m_dir / "example.win"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
}
