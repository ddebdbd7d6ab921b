// Recorded input in this process: the record's layout, damaged records made
// safe, and the recorder and the playback through IO start, the step latch
// and IO shut-down: a recording replayed gives the same step tables step by
// step, and a playback file that is short, damaged, empty, a folder or a
// FIFO never stops the run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/core/Console.h"
#include "runner/run/CommandLine.h"
#include "runner/run/InputRecord.h"
#include "runner/run/InputRecording.h"
#include "run/InputTestSupport.h"
#include "tests/common/CollectingConsole.h"

namespace {

namespace fs = std::filesystem;

// Reads four bytes at offset as one little-endian word; for example the bytes 03 02 01 00 give
// 0x00010203. The caller must keep offset + 3 inside the record, because operator[] does not check
// bounds.
uint32_t RecordWord(const std::vector<uint8_t>& record, size_t offset)
{
    return uint32_t(record[offset]) | uint32_t(record[offset + 1]) << 8 | uint32_t(record[offset + 2]) << 16 |
           uint32_t(record[offset + 3]) << 24;
}

// The recorded fields of a step state, compared as the record holds them.
std::vector<uint8_t> RecordedFields(const IO_StepState& step)
{
    // The buffer is sized to one whole record before encoding, because InputRecord_Encode writes
    // through a raw pointer and has no size to check against.
    std::vector<uint8_t> record(INPUT_RECORD_SIZE);
    InputRecord_Encode(step, record.data());
    return record;
}

// The offsets add up from the field sizes: lastChar at 0, the text words from 4 to 4103, two key
// words, three key tables of 256 bytes (4112, 4368, 4624), ten button words each for last and
// current (4880, 4920), three tables of ten devices times three buttons (4960, 4990, 5020), ten
// wheel bytes each (5050, 5060), and four position words ending at 5086.
TEST(InputRecord, FieldsLieAtTheirOffsetsLittleEndian)
{
    IO_StepState step{};
    step.lastChar = 0x41;
    step.text[0] = 0x263A;
    step.text[1] = 'b';
    step.lastKey = 39;
    step.currentKey = 37;
    step.keyDown[39] = 1;
    step.keyReleased[40] = 1;
    step.keyPressed[41] = 1;
    step.lastButton[9] = 3;
    step.currentButton[1] = 2;
    // Button tables are indexed [device][button], so device 2, button 1 lands at byte 4960 + 2 * 3
    // + 1 = 4967.
    step.buttonHeld[2][1] = 1;
    step.buttonReleased[9][2] = 1;
    step.buttonPressed[0][0] = 1;
    step.wheelUp[3] = 1;
    step.wheelDown[4] = 1;
    step.cursorX = -5;
    step.cursorY = 1200;
    // A word with distinct bytes shows the byte order: the low byte 0x03 lands at 5078 and 0x01
    // lands two bytes higher, at 5080.
    step.mouseX = 0x00010203;
    step.mouseY = 77;
    const std::vector<uint8_t> r = RecordedFields(step);
    ASSERT_EQ(r.size(), 5086u);
    EXPECT_EQ(RecordWord(r, 0), 0x41u);
    EXPECT_EQ(RecordWord(r, 4), 0x263Au);
    EXPECT_EQ(RecordWord(r, 8), uint32_t('b'));
    EXPECT_EQ(RecordWord(r, 4104), 39u);
    EXPECT_EQ(RecordWord(r, 4108), 37u);
    EXPECT_EQ(r[4112 + 39], 1);
    EXPECT_EQ(r[4368 + 40], 1);
    EXPECT_EQ(r[4624 + 41], 1);
    EXPECT_EQ(RecordWord(r, 4880 + 36), 3u);
    EXPECT_EQ(RecordWord(r, 4920 + 4), 2u);
    EXPECT_EQ(r[4960 + 2 * 3 + 1], 1);
    EXPECT_EQ(r[4990 + 9 * 3 + 2], 1);
    EXPECT_EQ(r[5020], 1);
    EXPECT_EQ(r[5050 + 3], 1);
    EXPECT_EQ(r[5060 + 4], 1);
    // A negative position is stored in two's complement, so -5 reads back as the unsigned word
    // 0xFFFFFFFB.
    EXPECT_EQ(RecordWord(r, 5070), uint32_t(-5));
    EXPECT_EQ(RecordWord(r, 5074), 1200u);
    EXPECT_EQ(r[5078], 0x03);
    EXPECT_EQ(r[5080], 0x01);
    EXPECT_EQ(RecordWord(r, 5082), 77u);

    // Decoding and then encoding again must give the same bytes, so every field has to survive the
    // round trip; the decoder also copies mouseX and mouseY into device 0's window position.
    IO_StepState back{};
    InputRecord_Decode(r.data(), back);
    EXPECT_EQ(RecordedFields(back), r);
    EXPECT_EQ(back.windowX[0], 0x00010203) << "mouse_x reads device 0's window position";
    EXPECT_EQ(back.windowY[0], 77);
}

TEST(InputRecord, ADamagedRecordReadsAsSafeValues)
{
    // Every byte is 0xFF, so each key and button mark is nonzero and every text word is out of
    // range, which makes the decoder reduce each field to a safe value.
    std::vector<uint8_t> junk(INPUT_RECORD_SIZE, 0xFF);
    // The loop visits the four position words at 5070, 5074, 5078 and 5082 and sets each top byte
    // to 0x7F, so each reads as 0x7FFFFFFF; the decoder is expected to bring this down to 1000000.
    for (size_t i = 5070; i < 5086; i += 4)
        junk[i + 3] = 0x7F;  // positions of 2,147,483,647
    IO_StepState step{};
    InputRecord_Decode(junk.data(), step);
    // The OR equals 1 only if every mark decodes to 0 or 1 and at least one of the three is set; a
    // raw 0xFF value would fail this check.
    for (int k = 0; k < IO_KEY_COUNT; ++k)
        ASSERT_EQ(step.keyDown[k] | step.keyPressed[k] | step.keyReleased[k], 1) << k;
    EXPECT_EQ(step.buttonHeld[9][2], 1);
    EXPECT_EQ(step.text[IO_TEXT_CAPACITY - 1], 0) << "the text ends inside its table";
    EXPECT_EQ(step.mouseX, 1000000);
    EXPECT_EQ(step.cursorY, 1000000);
}

// IO start, steps and shut-down with the recording options of the test.
class InputRecording : public ::testing::Test {
protected:
    // Console output goes to a collecting console so that tests can count its lines; the old
    // console is saved and put back in TearDown. mkdtemp rewrites the XXXXXX in place, which is
    // why the name is a writable char array.
    void SetUp() override
    {
        ResetInputAndWindow();
        CommandLine_Options = CommandLineOptions{};
        saved_ = MainConsole;
        MainConsole = &console_;
        char folder[] = "/tmp/input-recording-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
    }
    void TearDown() override
    {
        // Shutting down here closes any recorder or playback that a test left open, including when
        // an ASSERT returned from the test early.
        IO_Shutdown();
        CommandLine_Options = CommandLineOptions{};
        MainConsole = saved_;
        ResetInputAndWindow();
        fs::remove_all(folder_);
    }

    // An empty path turns that option off. The input and window are reset before IO_Init, so a
    // second Start in the same test does not carry over tables from the first.
    void Start(const std::string& record, const std::string& playback)
    {
        CommandLine_Options.record = !record.empty();
        CommandLine_Options.recordFile = record;
        CommandLine_Options.playback = !playback.empty();
        CommandLine_Options.playbackFile = playback;
        ResetInputAndWindow();
        IO_Init();
    }

    std::vector<uint8_t> FileBytes(const fs::path& path)
    {
        // A file that cannot be opened reads as an empty vector, because the stream iterators
        // start at end-of-stream.
        std::ifstream file(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    void Write(const fs::path& path, const std::vector<uint8_t>& bytes)
    {
        // The ofstream is a temporary, so it is flushed and closed at the end of the statement,
        // before the caller reads or plays the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
    }

    // Eight steps of keys, a click, typing and the wheel, with the step
    // tables of each.
    std::vector<std::vector<uint8_t>> PlaySession()
    {
        // Step 0 has no input, key 39 goes down at step 1, key 38 is pressed at step 2 and
        // released at step 3, and step 4 moves the pointer, clicks and types "hi". Step 5 releases
        // the button, scrolls down and lets go of key 39; steps 6 and 7 only latch.
        std::vector<std::vector<uint8_t>> steps;
        for (int s = 0; s < 8; ++s) {
            if (s == 1) Input_SetKeyDown(39, false);
            if (s == 2) Input_SetKeyDown(38, false);
            if (s == 3) Input_SetKeyUp(38);
            if (s == 4) {
                Input_MouseMove(30, 40);
                Input_MouseButtonDown(MOUSE_LEFT, 30, 40);
                Input_AddChar('h');
                Input_AddChar('i');
            }
            if (s == 5) {
                Input_MouseButtonUp(MOUSE_LEFT, 31, 41);
                Input_WheelDown();
                Input_SetKeyUp(39);
            }
            IO_Update();
            steps.push_back(RecordedFields(IO_Step));
        }
        return steps;
    }

    CollectingConsole console_;
    tagIConsole* saved_ = nullptr;
    fs::path folder_;
};

TEST_F(InputRecording, APlaybackGivesTheRecordedStepTablesStepByStep)
{
    const fs::path file = folder_ / "session.rec";
    Start(file, "");
    const std::vector<std::vector<uint8_t>> live = PlaySession();
    IO_Shutdown();
    // Eight records of 5086 bytes each make 40688 bytes; a partial or extra record would change
    // the size.
    ASSERT_EQ(fs::file_size(file), 8 * INPUT_RECORD_SIZE);

    Start("", file);
    ASSERT_TRUE(IO_PlayingBack());
    for (size_t s = 0; s < live.size(); ++s) {
        // The devices do not reach a playback.
        Input_SetKeyDown(65, false);
        IO_Update();
        EXPECT_EQ(RecordedFields(IO_Step), live[s]) << "step " << s;
    }
    EXPECT_FALSE(IO_KeyDown(65));
    EXPECT_TRUE(console_.lines.empty());
}

TEST_F(InputRecording, PlaybackRecordedAgainGivesTheSameFile)
{
    const fs::path first = folder_ / "first.rec", second = folder_ / "second.rec";
    Start(first, "");
    PlaySession();
    IO_Shutdown();
    // Recording and playing back at the same time writes each played step back out, so the second
    // file must match the first byte for byte.
    Start(second, first);
    for (int s = 0; s < 8; ++s)
        IO_Update();
    IO_Shutdown();
    EXPECT_EQ(FileBytes(second), FileBytes(first));
}

TEST_F(InputRecording, AShortLastRecordIsNotPlayedAndTheStepKeepsItsState)
{
    const fs::path file = folder_ / "short.rec";
    Start(file, "");
    const std::vector<std::vector<uint8_t>> live = PlaySession();
    IO_Shutdown();
    std::vector<uint8_t> bytes = FileBytes(file);
    // The file is cut to three whole records plus the first 100 bytes of a fourth: 3 * 5086 + 100
    // = 15358 bytes.
    bytes.resize(3 * INPUT_RECORD_SIZE + 100);
    Write(file, bytes);

    Start("", file);
    for (int s = 0; s < 3; ++s)
        IO_Update();
    ASSERT_EQ(RecordedFields(IO_Step), live[2]);
    ASSERT_TRUE(IO_KeyDown(39));
    // The three steps after the third record find no whole record. Key 39, which has been down
    // since step 1, keeps its down mark but is not pressed again.
    for (int s = 0; s < 3; ++s)
        IO_Update();
    EXPECT_TRUE(IO_KeyDown(39)) << "the key stays down once the playback has run out";
    EXPECT_FALSE(IO_KeyPressed(39));
}

TEST_F(InputRecording, APlaybackFileThatCannotBePlayedLeavesPlaybackOffWithOneLine)
{
    const fs::path fifo = folder_ / "fifo";
    // A FIFO with no writer is a case where opening for playback must not block the run.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder_ / "folder");
    const struct {
        const char* what;
        fs::path path;
    } cases[] = {{"a folder", folder_ / "folder"}, {"a FIFO without a writer", fifo}, {"a missing file", folder_ / "none"}};
    // For each case, exactly one console line must name the path. The two updates then show live
    // input: the first step latches nothing, key 65 goes down between the steps, and the second
    // step reports it as pressed.
    for (const auto& c : cases) {
        console_.lines.clear();
        Start("", c.path);
        EXPECT_FALSE(IO_PlayingBack()) << c.what;
        ASSERT_EQ(console_.lines.size(), 1u) << c.what;
        EXPECT_NE(console_.lines[0].find(c.path.string()), std::string::npos) << console_.lines[0];
        IO_Update();
        Input_SetKeyDown(65, false);
        IO_Update();
        EXPECT_TRUE(IO_KeyPressed(65)) << c.what << ": the devices are read";
        IO_Shutdown();
    }
}

TEST_F(InputRecording, AnEmptyOrDamagedPlaybackPlays)
{
    const fs::path empty = folder_ / "empty.rec", junk = folder_ / "junk.rec";
    Write(empty, {});
    std::vector<uint8_t> bytes(2 * INPUT_RECORD_SIZE);
    // A fixed linear congruential sequence makes the same pseudo-random bytes on every run; each
    // byte takes bits 16 to 23 of the seed.
    uint32_t seed = 12345;
    for (uint8_t& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = uint8_t(seed >> 16);
    }
    Write(junk, bytes);
    // Both an empty file and random bytes keep playback on and print nothing; a damaged record is
    // read through the safe decoding tested above.
    for (const fs::path& file : {empty, junk}) {
        Start("", file);
        ASSERT_TRUE(IO_PlayingBack());
        for (int s = 0; s < 4; ++s)
            IO_Update();
        EXPECT_TRUE(console_.lines.empty());
        // Text that is no characters reads as replacement characters.
        EXPECT_LE(std::strlen(IO_GetKeyboardString()), size_t(IO_TEXT_CAPACITY - 1) * 4);
        IO_Shutdown();
    }
}

TEST_F(InputRecording, ARecordingThatCannotBeWrittenIsOffWithOneLine)
{
    fs::create_directory(folder_ / "folder");
    // A folder cannot be opened as a recording file, so recording turns off with one line saying
    // so, and the following step still runs.
    Start(folder_ / "folder", "");
    EXPECT_FALSE(IO_Recording());
    ASSERT_EQ(console_.lines.size(), 1u);
    EXPECT_NE(console_.lines[0].find("recording is off"), std::string::npos) << console_.lines[0];
    IO_Update();
}

TEST_F(InputRecording, TheRecordingNeverReplacesThePlaybackFile)
{
    const fs::path file = folder_ / "session.rec";
    Start(file, "");
    PlaySession();
    IO_Shutdown();
    const std::vector<uint8_t> before = FileBytes(file);
    // The path reaches the same file through an extra "." component, so the two names differ as
    // strings. The recording is refused with one line, the playback goes on, and the file keeps
    // its bytes.
    Start(folder_ / "." / "session.rec", file);
    EXPECT_TRUE(IO_PlayingBack());
    EXPECT_FALSE(IO_Recording());
    EXPECT_EQ(console_.lines.size(), 1u);
    IO_Shutdown();
    EXPECT_EQ(FileBytes(file), before);
}

}  // namespace
