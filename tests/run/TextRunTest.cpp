// Text in a running game: a writer-made data file whose one instance draws
// wrapped, centred text in a data-file font from its draw event, calling
// the text built-ins the start-up registered, run headless through the
// real start-up; the application surface is read back after a frame.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/core/BuiltinTable.h"
#include "runner/core/CodeLink.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"
#include "runner/data/WadImage.h"
#include "runner/graphics/Screenshot.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Frame.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/startup/Shutdown.h"
#include "runner/startup/Startup.h"
#include "runner/startup/FrameLoop.h"
#include "tests/graphics/TextFixtures.h"
#include "tests/run/InputTestSupport.h"
#include "tools/datafile/DataFileWriter.h"

namespace text_run {
namespace {

// Both the window and the room are 64 by 48. The read-back test checks the grabbed surface against
// these sizes and scans its rows with kWidth as the stride.
constexpr int kWidth = 64, kHeight = 48;

// Builds a plain number argument with its flags cleared, in the form a built-in receives from
// compiled code.
RValue Number(double x)
{
    RValue v;
    v.kind = VALUE_NUMBER;
    v.flags = 0;
    v.val = x;
    return v;
}

// A built-in called by name, as compiled code reaches it.
void Call(const char* name, std::vector<RValue> args)
{
    // The built-in is looked up by name to find its slot in Function_Table. If it is not
    // registered, the ASSERT ends this helper, and the draw event that called it carries on.
    int32_t index = -1;
    ASSERT_TRUE(Function_Find(name, &index)) << name;
    RValue result;
    result.kind = VALUE_UNDEFINED;
    // The call is made with no self or other instance. The result starts as undefined so it can
    // always be released afterwards.
    Function_Table[index].function(result, nullptr, nullptr, int(args.size()), args.data());
    Value_Release(&result);
    // The vector holds the caller's argument values, and each one, including any string, is
    // released here once the call is over.
    for (RValue& arg : args)
        Value_Release(&arg);
}

// Counts the runs of the draw event. SetUp resets it, and the test needs it above 0 to know the
// frame drew anything at all.
int g_draws = 0;

// Font 0, centred, two lines of separation 14 cut at width 30, in white.
void WriterDraw(CInstance*, CInstance*)
{
    ++g_draws;
    // The font and alignment are set before the draw call so that it uses them.
    Call("draw_set_font", {Number(0)});
    Call("draw_set_halign", {Number(1)});
    RValue text;
    text.kind = VALUE_UNDEFINED;
    Value_SetString(&text, "aaaa bb");
    const double white = 0xFFFFFF;
    // The arguments are x 32, y 10, the text, a line separation of 14, a maximum width of 30, four
    // corner colours and an alpha of 1. With glyphs 5 wide, "aaaa bb" measures 35, which is more
    // than 30, so it wraps into "aaaa" (20 wide) and "bb" (10 wide).
    Call("draw_text_ext_colour", {Number(32), Number(10), text, Number(14), Number(30), Number(white), Number(white),
                                  Number(white), Number(white), Number(1)});
    Value_Release(&text);  // the list held a copy of its own
}

// This name is the one the data file's code entry carries, which ties WriterDraw to o_writer's
// draw event.
const CompiledFunctionPair kPairs[] = {{"kwl_Object_o_writer_Draw_0", WriterDraw}};
CodeVariableRef* const kNoVariables[] = {nullptr};
CodeBuiltinRef* const kNoBuiltins[] = {nullptr};

void UseLink()
{
    // The link is static so that it outlives this function, because CodeLink_Current keeps
    // pointing at it.
    static CompiledCodeLink link;
    link = CompiledCodeLink{nullptr, 0, 0, 0, 1, kNoVariables, kNoBuiltins, kPairs, nullptr};
    CodeLink_Current = &link;
}

datafile::DataFileDesc Game()
{
    // Starts from the fixture file that supplies font 0, which the draw event selects.
    datafile::DataFileDesc desc = text_fixtures::FixedFontFile();
    desc.header.roomOrder = {0};
    desc.header.windowWidth = kWidth;
    desc.header.windowHeight = kHeight;
    desc.code = {{.name = kPairs[0].name}};
    datafile::ObjectDesc writer;
    writer.name = "o_writer";
    writer.events = {{8, 0, 0}};
    desc.objects = {writer};
    datafile::RoomDesc room;
    room.name = "r_text";
    room.width = kWidth;
    room.height = kHeight;
    // The room holds one instance of o_writer, with id 100001, on an instance layer that lists
    // that id. lastInstanceId is set above 100001.
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}};
    room.layers = {{.name = "Instances", .id = 1, .kind = 2, .depth = 0, .instances = {100001}}};
    desc.rooms = {room};
    desc.header.lastInstanceId = 100010;
    return desc;
}

class TextRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_draws = 0;
        // mkdtemp replaces the XXXXXX in place and gives each run its own folder. The file written
        // there is the one the "-game" argument names.
        char folder[] = "/tmp/runner-text-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        path_ = folder_ + "/game.win";
        const std::vector<uint8_t> bytes = datafile::DataFile_Build(Game());
        FILE* file = fopen(path_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        ParseCommandLine(std::vector<std::string>{"runner", "-game", path_}, false);
        KeepVideoUp();
        ASSERT_TRUE(Runner_InitSubsystems());
        // The link is made current before StartupSequence, so the started game can reach
        // WriterDraw. TearDown turns pacing back on.
        UseLink();
        FrameDisplay.pacing = false;
        Run_ExitCode = 0;
        StartupSequence();
        // started_ is set before the check on Run_Running, so TearDown shuts the runner down even
        // when the start failed.
        started_ = true;
        ASSERT_EQ(Run_Running, 1) << Wad_LoadError();
    }
    void TearDown() override
    {
        // The runner is shut down only if start-up ran, but the file and the folder are removed in
        // either case.
        if (started_) {
            Run_End();
            Runner_StopIO();
            ShutdownRunner();
            Runner_ResetGlobals();
            FrameDisplay.pacing = true;
        }
        unlink(path_.c_str());
        rmdir(folder_.c_str());
    }

    std::string folder_;
    std::string path_;
    bool started_ = false;
};

TEST_F(TextRunTest, TheDrawEventsTextFillsTheGlyphBoxesOfItsTwoCentredLines)
{
    Run_Frame();
    ASSERT_GT(g_draws, 0) << "the draw event ran";
    int32_t width = 0, height = 0;
    // The grabbed pixels take 4 bytes each, in rows of kWidth. The buffer belongs to the test,
    // which frees it with MemoryManager_Free.
    uint8_t* pixels = Graphics_GrabScreen(&width, &height);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    // The lit box of each band of rows.
    struct Box {
        // The box starts inside out, with left past the right edge and right at -1. The first lit
        // pixel therefore sets all four sides, and a band with no lit pixels stays inside out.
        int left = kWidth, top = kHeight, right = -1, bottom = -1;
    };
    const auto lit = [&](int firstRow, int lastRow) {
        Box box;
        for (int y = firstRow; y <= lastRow; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (pixels[(size_t(y) * kWidth + size_t(x)) * 4 + 1] > 128) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    };
    // "aaaa" is 20 wide, "bb" 10, both centred on x 32; lines 14 apart.
    const Box first = lit(0, 23), second = lit(24, kHeight - 1);
    // The lines are centred on x 32: "aaaa" runs from 32 - 10 = 22 to 22 + 20 - 1 = 41, and "bb"
    // runs from 32 - 5 = 27 to 36. Each line's glyphs fill 12 rows, so rows 10 to 21 and rows 24
    // to 35.
    EXPECT_EQ(first.left, 22);
    EXPECT_EQ(first.right, 41);
    EXPECT_EQ(first.top, 10);
    EXPECT_EQ(first.bottom, 21);
    EXPECT_EQ(second.left, 27);
    EXPECT_EQ(second.right, 36);
    EXPECT_EQ(second.top, 24);
    EXPECT_EQ(second.bottom, 35);
    MemoryManager_Free(pixels);
}

}  // namespace
}  // namespace text_run
