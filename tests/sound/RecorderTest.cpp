// Recording through the runner's start-up with SDL's disk driver reading a
// file as the capture device: the device list and its answers, and what a
// damaged capture file delivers (never more than the 16-bit range, never a
// crash).
#include <set>

#include "runner/support/AsyncRequest.h"
#include "runner/sound/AudioRecorder.h"
#include "runner/support/BufferManager.h"
#include "tests/sound/EngineTestSupport.h"
#include "tests/sound/SoundTestSupport.h"

using namespace soundtest;

namespace {

// One posted event as this test sees it: `text` is the event's process answer, a colon, then each
// of channel_index and data_len found in its map as "key=value,"; `samples` is the 16-bit contents
// of the buffer named by buffer_id, which never goes into `text`.
struct Delivery {
    std::string text;  // "kind:channel_index=..,data_len=..,"
    std::vector<int16_t> samples;
};

// Takes the posted events off the list, reading each recording's buffer
// before it goes with its event.
std::vector<Delivery> TakeDeliveries()
{
    // The whole list is copied before any context is removed below, so the walk never follows the
    // `next` link of a context that is already gone.
    std::vector<HTTP_REQ_CONTEXT*> contexts;
    for (HTTP_REQ_CONTEXT* c = Async_FirstRequest(); c != nullptr; c = c->next)
        contexts.push_back(c);
    std::vector<Delivery> deliveries;
    for (HTTP_REQ_CONTEXT* context : contexts) {
        int32_t map = -1;
        Delivery delivery;
        // `process` puts the id of its answer map into `map` and returns the kind; in the
        // damaged-capture test that kind is 73, so the text starts "73:".
        delivery.text = std::to_string(context->process(context, context->userData, &map)) + ":";
        CDS_Map* entries = DsMap_Get(map);
        for (const char* key : {"channel_index", "data_len", "buffer_id"}) {
            RValue name;
            Value_InitString(&name, key);
            // A missing map or a missing key skips only that key, so `text` lists just the keys
            // that were present.
            DsMapEntry* entry = entries != nullptr ? entries->Find(&name) : nullptr;
            Value_Release(&name);
            if (entry == nullptr)
                continue;
            if (std::string(key) == "buffer_id") {
                uint32_t used = 0;
                const uint8_t* bytes = Buffer_Bytes(int32_t(entry->value.val), &used);
                // `used` counts bytes, so 3201 bytes would give 1600 samples and drop the odd
                // byte; a null pointer leaves that many zero samples in place.
                delivery.samples.resize(used / 2);
                if (bytes != nullptr)
                    std::memcpy(delivery.samples.data(), bytes, delivery.samples.size() * 2);
            } else {
                delivery.text += std::string(key) + "=" + std::to_string(int(entry->value.val)) + ",";
            }
        }
        // The map goes only after its buffer has been copied out, and the event's cleanup runs
        // before the event is taken off the list.
        DsMap_DestroySlot(map);
        if (context->cleanup != nullptr)
            context->cleanup(context);
        HttpRequest_Remove(context);
        deliveries.push_back(std::move(delivery));
    }
    return deliveries;
}

class RecorderTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        RecordOutput();  // the disk driver, its output into the test's folder
    }

    void TearDown() override
    {
        ::unsetenv("SDL_DISKAUDIOFILEIN");
        // The capture variable is cleared first so that the next test's start-up does not read
        // this test's file.
        EngineTest::TearDown();
    }

    // The capture device reads these floats.
    void CaptureFrom(const std::vector<float>& samples, size_t trailingBytes = 0)
    {
        std::ofstream out(Path("in.raw"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)));
        // `trailingBytes` bytes of 0x7f follow the floats; with 3 the file ends on a partial
        // float.
        out.write("\x7f\x7f\x7f\x7f", std::streamsize(trailingBytes));
        ::setenv("SDL_DISKAUDIOFILEIN", Path("in.raw").c_str(), 1);
    }
};

TEST_F(RecorderTest, TheDeviceListAndItsAnswers)
{
    CaptureFrom(std::vector<float>(16000, 0.25f));
    ASSERT_TRUE(Start(Game({})));
    {
        // Before the devices are listed every start is refused.
        ConsoleCapture console;
        // Before Audio_GetRecorderCount has listed the devices, index 0 is "not available" and 1
        // and -1 are "out of range", and every start answers -1.
        EXPECT_EQ(Audio_StartRecording(0), -1);
        EXPECT_EQ(Audio_StartRecording(1), -1);
        EXPECT_EQ(Audio_StartRecording(-1), -1);
        EXPECT_EQ(console.Main(), "audio_start_recording: device 0 not available\n"
                                  "audio_start_recording: device 1 out of range\n"
                                  "audio_start_recording: device -1 out of range\n");
    }
    const int32_t count = Audio_GetRecorderCount();
    ASSERT_GE(count, 1);
    {
        ConsoleCapture console;
        // One past the last index reports "no longer attached" and two past reports "not
        // available"; both answer -1.
        EXPECT_EQ(Audio_GetRecorderInfo(count), -1);
        EXPECT_EQ(Audio_GetRecorderInfo(count + 1), -1);
        EXPECT_EQ(console.Main(), "audio_get_recorder_info: device " + std::to_string(count) +
                                      " no longer attached\naudio_get_recorder_info: device " +
                                      std::to_string(count + 1) + " not available\n");
    }
    const int32_t info = Audio_GetRecorderInfo(0);
    ASSERT_GE(info, 0);
    CDS_Map* map = DsMap_Get(info);
    ASSERT_NE(map, nullptr);
    // The map has five entries, but only the four keys below have their values checked.
    EXPECT_EQ(map->GetSize(), 5);
    for (auto [key, value] : {std::pair{"index", 0.0}, {"data_format", 4.0}, {"sample_rate", 16000.0},
                              {"channels", 0.0}}) {
        RValue name;
        Value_InitString(&name, key);
        DsMapEntry* entry = map->Find(&name);
        Value_Release(&name);
        ASSERT_NE(entry, nullptr) << key;
        EXPECT_EQ(entry->value.val, value) << key;
    }
    DsMap_DestroySlot(info);

    ConsoleCapture console;
    // The first start takes recorder 0. A second start of the same device is refused, and a stop
    // frees recorder 0. Stopping it again, or stopping 7, which never started, is refused.
    EXPECT_EQ(Audio_StartRecording(0), 0);
    EXPECT_EQ(Audio_StartRecording(0), -1);
    EXPECT_EQ(Audio_StopRecording(0), 0);
    EXPECT_EQ(Audio_StopRecording(0), -1);
    EXPECT_EQ(Audio_StopRecording(7), -1);
    EXPECT_EQ(console.Main(), "audio_start_recording: device 0 already recording\n"
                              "audio_stop_recording : recorder 0 is not currently recording\n"
                              "audio_stop_recording : recorder 7 is not currently recording\n");
    // The freed slot is taken again.
    EXPECT_EQ(Audio_StartRecording(0), 0);
}

TEST_F(RecorderTest, ADamagedCaptureDeliversSamplesInRangeInPortionsAbove100Milliseconds)
{
    const float nan = std::nanf(""), inf = INFINITY;
    std::vector<float> damaged;
    // 8000 rounds of 7 values give 56000 floats; only the last two fall within the 16-bit range
    // unclamped.
    for (int i = 0; i < 8000; ++i)
        for (float value : {nan, inf, -inf, 1e30f, -1e30f, 0.5f, -0.5f})
            damaged.push_back(value);
    CaptureFrom(damaged, 3);
    ASSERT_TRUE(Start(Game({})));
    ASSERT_GE(Audio_GetRecorderCount(), 1);
    ASSERT_EQ(Audio_StartRecording(0), 0);
    std::vector<Delivery> deliveries;
    // 3000000 microseconds bound the wait to three seconds, ticking about every 16 ms until two
    // deliveries have arrived.
    const int64_t end = Timing_GetTime() + 3000000;
    while (deliveries.size() < 2 && Timing_GetTime() < end) {
        SoundTick();
        for (Delivery& d : TakeDeliveries())
            deliveries.push_back(std::move(d));
        Wait(0.016);
    }
    ASSERT_GE(deliveries.size(), 2u);
    std::set<int16_t> seen;
    for (const Delivery& d : deliveries) {
        // data_len must match the delivered buffer exactly: two bytes per sample.
        const std::string wanted = "73:channel_index=0,data_len=" + std::to_string(d.samples.size() * 2) + ",";
        EXPECT_EQ(d.text, wanted);
        // More than 1600 samples is more than 100 ms at 16000 samples per second.
        EXPECT_GT(d.samples.size(), 1600u);
        seen.insert(d.samples.begin(), d.samples.end());
    }
    // Silence before the capture started, then only the clamped values and
    // the two sound values: resampling to 16000 per second keeps whole
    // input samples.
    for (int16_t s : seen)
        EXPECT_TRUE(s == 0 || s == 32767 || s == -32768 || s == 16383 || s == -16383) << s;
    // Both clamped extremes must be present, or the damaged file was never read.
    EXPECT_TRUE(seen.count(32767) && seen.count(-32768)) << "the capture was not delivered";
    // Shut-down stops the recorder.
    Sound_Quit();
    // Recorder 0 was started above, yet the stop is refused once Sound_Quit has run.
    EXPECT_EQ(Audio_StopRecording(0), -1);
}

}  // namespace
