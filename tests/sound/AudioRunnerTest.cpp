// Buffer sounds, play queues, recording and the audio debug view in the
// real runner on SDL's dummy driver: a script's queue comes back through
// the playback event, recording delivers buffers through the recording
// event, and `audio_debug` draws the table of playing sources into the
// frame.
#include <gmock/gmock.h>

#include <fstream>
#include <iterator>
#include <unistd.h>

#include "common/AsmCalls.h"
#include "common/ScreenshotFile.h"
#include "runner/graphics/Image.h"
#include "tools/datafile/Assembler.h"
#include "vm/VmTestSupport.h"

namespace {

using asm_calls::Call;
using asm_calls::Num;
using asm_calls::Print;
using asm_calls::Str;

constexpr int kShotW = 480, kShotH = 200;

// Prints `label`, then the map's values of `keys` and its size.
std::string PrintAsyncLoad(const std::string& label, std::initializer_list<const char*> keys)
{
    std::string code = Print(Str(label));
    for (const char* key : keys)
        code += Print(Str(key) + "push.v builtin.async_load\ncall.i ds_map_find_value 2\ncall.i string 1\n");
    return code + Print("push.v builtin.async_load\ncall.i ds_map_size 1\n");
}

// One room of the screenshot's size with o_audio, whose creation runs
// `create` and whose other events 73 (recording) and 74 (playback) run
// `onRecording` and `onPlayback`; the game selects the audio engine.
datafile::DataFileDesc AudioGame(const std::string& create, const std::string& onRecording,
                                 const std::string& onPlayback)
{
    datafile::DataFileDesc desc;
    desc.options.audioSetting = 1;
    desc.header.roomOrder = {0};
    desc.header.windowWidth = kShotW;
    desc.header.windowHeight = kShotH;
    desc.header.lastInstanceId = 100001;
    desc.header.objectModel = 2;
    const char* names[] = {"kwl_Object_o_audio_Create_0", "kwl_Object_o_audio_Other_73",
                           "kwl_Object_o_audio_Other_74"};
    for (const char* name : names)
        desc.code.push_back({.name = name});
    datafile::ObjectDesc object;
    object.name = "o_audio";
    object.events = {{0, 0, 0}, {7, 73, 1}, {7, 74, 2}};
    desc.objects = {object};
    const std::vector<datafile::AsmSource> sources = {
        {0, create, names[0]},
        {1, onRecording, names[1]},
        {2, onPlayback, names[2]},
    };
    datafile::RoomDesc room;
    room.name = "r0";
    room.width = kShotW;
    room.height = kShotH;
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}};
    room.layers = {{.name = "Instances", .id = 1, .kind = 2, .depth = 0, .instances = {100001}}};
    desc.rooms = {room};
    datafile::Asm_AssembleAll(desc, sources, [](const std::string& name) { return name == "o_audio" ? 0 : -1; });
    return desc;
}

vm_test::RunnerResult RunAudio(const datafile::DataFileDesc& desc, const std::string& name, int frames,
                               const std::string& options = "")
{
    return vm_test::RunRunner(desc, "audio_" + name, "-noerrors --frames " + std::to_string(frames) + " " + options,
                              "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
}

// Code that makes buffer 0 of `bytes` unsigned 8-bit samples of `level`.
std::string FilledBuffer(int bytes, int level)
{
    return Call("buffer_create", {Num(bytes), Num(0), Num(1)}) + "popz.v\n" +
           Call("buffer_fill", {Num(0), Num(0), Num(1), Num(level), Num(bytes)}) + "popz.v\n";
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The lines after each `label` line, `count` of them per event.
std::vector<std::vector<std::string>> Events(const std::string& output, const std::string& label, size_t count)
{
    const std::vector<std::string> lines = Lines(output);
    std::vector<std::vector<std::string>> events;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == label && i + count < lines.size())
            events.emplace_back(lines.begin() + long(i) + 1, lines.begin() + long(i + count) + 1);
    return events;
}

TEST(AudioRunner, AQueueOfTwoBuffersComesBackThroughThePlaybackEvent)
{
    // Two buffers of 800 samples at 8000 per second: both have played well
    // within the run.
    const std::string create = FilledBuffer(800, 200) + Call("buffer_create", {Num(800), Num(0), Num(1)}) +
                               "popz.v\n" + Call("buffer_fill", {Num(1), Num(0), Num(1), Num(60), Num(800)}) +
                               "popz.v\n" + Print(Call("audio_create_play_queue", {Num(1), Num(8000), Num(0)})) +
                               Print(Call("audio_queue_sound", {Num(200000), Num(0), Num(0), Num(0)})) +
                               Print(Call("audio_queue_sound", {Num(200000), Num(1), Num(0), Num(0)})) +
                               Print(Call("audio_play_sound", {Num(200000), Num(1), Num(0)}));
    const auto result = RunAudio(AudioGame(create, "", PrintAsyncLoad("played", {"queue_id", "buffer_id",
                                                                                  "queue_shutdown"})),
                                 "queue", 40);
    EXPECT_THAT(result.output, testing::HasSubstr("create queue 200000\n200000\n400001\n400001\n400002\n"));
    const auto events = Events(result.output, "played", 4);
    EXPECT_THAT(events, testing::ElementsAre(testing::ElementsAre("200000", "0", "0", "3"),
                                             testing::ElementsAre("200000", "1", "0", "3")))
        << result.output;
}

TEST(AudioRunner, RecordingDeliversBuffersThroughTheRecordingEvent)
{
    const std::string create =
        Print(Call("audio_get_recorder_count", {})) +
        Print(Str("info")) + Print("push.d 0\nconv.d.v\ncall.i audio_get_recorder_info 1\ncall.i ds_map_size 1\n") +
        Print(Call("audio_start_recording", {Num(0)})) + Print(Call("audio_start_recording", {Num(0)}));
    const std::string onRecording =
        PrintAsyncLoad("recorded", {"channel_index", "data_len"}) +
        Print(Str("buffer_id") + "push.v builtin.async_load\ncall.i ds_map_find_value 2\n"
                                 "call.i buffer_get_size 1\n");
    const auto result = RunAudio(AudioGame(create, onRecording, ""), "record", 40);
    // The dummy driver has one capture device.
    EXPECT_THAT(result.output, testing::HasSubstr("1\ninfo\n5\n0\n"));
    EXPECT_THAT(result.output, testing::HasSubstr("audio_start_recording: device 0 already recording\n-1\n"));
    const auto events = Events(result.output, "recorded", 4);
    ASSERT_FALSE(events.empty()) << result.output;
    for (const auto& event : events) {
        EXPECT_EQ(event[0], "0");
        // More than 100 ms of samples, two bytes each, in a buffer of that
        // size; the map has three keys.
        EXPECT_GT(std::stoi(event[1]), 3200) << result.output;
        EXPECT_EQ(event[2], "3");
        EXPECT_EQ(event[3], event[1]);
    }
}

struct Shot : ScreenshotPixels {
    bool Lit(int x, int y) const
    {
        const uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return p[0] + p[1] + p[2] > 0;
    }
    // Whether anything is drawn in the band of rows [y0, y1).
    bool BandLit(int y0, int y1) const
    {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < width; ++x)
                if (Lit(x, y))
                    return true;
        return false;
    }
};

Shot RunAndCapture(const std::string& create, const std::string& name)
{
    const std::string shot = Screenshot_Path("audio_debug_" + name);
    const auto result = RunAudio(AudioGame(create, "", ""), "debug_" + name, 3, "--screenshot '" + shot + "'");
    Shot frame{Screenshot_Read(shot)};
    EXPECT_EQ(frame.width, kShotW) << result.output;
    return frame;
}

TEST(AudioRunner, TheAudioDebugViewListsThePlayingSources)
{
    // A looping buffer sound keeps its source playing through the run.
    const std::string playing = FilledBuffer(8000, 200) +
                                Call("audio_play_sound",
                                     {Call("audio_create_buffer_sound",
                                           {Num(0), Num(1), Num(8000), Num(0), Num(0), Num(0)}),
                                      Num(1), Num(1)}) +
                                "popz.v\n";
    const std::string debugOn = Call("audio_debug", {Num(1)}) + "popz.v\n";
    struct Case {
        const char* name;
        std::string create;
        bool headings, row;
    };
    const Case cases[] = {
        {"playing", playing + debugOn, true, true},
        {"silent", debugOn, true, false},
        {"off", playing, false, false},
    };
    for (const Case& c : cases) {
        const Shot shot = RunAndCapture(c.create, c.name);
        if (shot.width != kShotW)
            continue;
        // The headings at y 100 and 114, one row per source from y 128 (the
        // font's glyphs and outline reach two pixels past a line).
        EXPECT_EQ(shot.BandLit(100, 126), c.headings) << c.name;
        EXPECT_EQ(shot.BandLit(131, 141), c.row) << c.name;
        // One source only: nothing in a second row, nothing above.
        EXPECT_FALSE(shot.BandLit(145, kShotH)) << c.name;
        EXPECT_FALSE(shot.BandLit(0, 96)) << c.name;
    }
}

}  // namespace
