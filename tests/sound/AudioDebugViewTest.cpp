// The audio debug view's table: one row per source that has played, its
// colour by state, its buffer only while an engine voice owns it, its queue
// as bars; nothing without a context. And the flag words the view's
// built-ins set.
#include "runner/run/CommandLine.h"
#include "runner/run/DebugOverlay.h"
#include "runner/sound/AL.h"
#include "runner/sound/AudioDebugView.h"
#include "runner/sound/AudioRecords.h"
#include "runner/sound/PlayQueue.h"
#include "runner/sound/SyncGroup.h"
#include "runner/support/BufferManager.h"
#include "tests/sound/EngineTestSupport.h"

using namespace soundtest;

namespace {

class AudioDebugViewTest : public EngineTest {
protected:
    void TearDown() override
    {
        CommandLine_Options.debugOverlayFlags = 0;
        Buffer_FreeAll();
        EngineTest::TearDown();
    }

    static const AudioDebugRow* RowOf(const std::vector<AudioDebugRow>& rows, int32_t voiceId)
    {
        const uint32_t source = Audio_SourceOf(Audio_FindVoice(voiceId)->sourceIndex);
        for (const AudioDebugRow& row : rows)
            if (row.source == source)
                return &row;
        return nullptr;
    }
};

TEST_F(AudioDebugViewTest, RowsShowEachSourceThatHasPlayedInTheColourOfItsState)
{
    ASSERT_TRUE(Start(Game({Sound("tone", ToneWave(48000, 440.0, 2.0)), Sound("blip", ToneWave(48000, 440.0, 0.02))})));
    EXPECT_TRUE(AudioDebugView_Rows().empty()) << "no source has played yet";
    const int32_t playing = Audio_PlaySoundSimple(0, 1.0, 1);
    const int32_t paused = Audio_PlaySoundSimple(0, 1.0, 1);
    Audio_PauseSound(paused);
    const int32_t blip = Audio_PlaySoundSimple(1, 1.0, 0);
    const uint32_t blipSource = Audio_SourceOf(Audio_FindVoice(blip)->sourceIndex);
    // A queue of two buffers, started and paused.
    const int32_t queue = Audio_CreatePlayQueue(1, 8000, 0);
    for (int i = 0; i < 2; ++i) {
        const int32_t buffer = Buffer_Create(4000, 0, 1);
        Buffer_WriteBytes(buffer, std::vector<uint8_t>(4000, 90).data(), 4000);
        ASSERT_GT(Audio_QueueSound(queue, buffer, 0, 0), AUDIO_VOICE_BASE);
    }
    const int32_t queueVoice = Audio_PlaySoundSimple(queue, 1.0, 0);
    Audio_PauseSound(queueVoice);
    Audio_StopVoice(Audio_FindVoice(blip), true);
    SoundTick();

    const std::vector<AudioDebugRow> rows = AudioDebugView_Rows();
    ASSERT_EQ(rows.size(), 4u);
    const AudioDebugRow* p = RowOf(rows, playing);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->colour, AUDIO_DEBUG_PLAYING);
    EXPECT_EQ(p->currentBuffer, Audio_GetSound(0)->alBuffer);
    EXPECT_EQ(p->bufferName, "tone.wav");
    EXPECT_EQ(p->gain, 65536);
    EXPECT_TRUE(p->queue.empty());
    ASSERT_NE(RowOf(rows, paused), nullptr);
    EXPECT_EQ(RowOf(rows, paused)->colour, AUDIO_DEBUG_PAUSED);
    const AudioDebugRow* q = RowOf(rows, queueVoice);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->colour, AUDIO_DEBUG_PAUSED);
    EXPECT_EQ(q->queued, 2);
    ASSERT_EQ(q->queue.size(), 2u);
    EXPECT_TRUE(q->queue[0].current);
    EXPECT_FALSE(q->queue[1].current);
    EXPECT_EQ(q->queue[0].length, 4000u);
    // The stopped source whose voice was taken back: red, with no buffer
    // shown.
    const AudioDebugRow* stopped = nullptr;
    for (const AudioDebugRow& row : rows)
        if (row.source == blipSource)
            stopped = &row;
    ASSERT_NE(stopped, nullptr);
    EXPECT_EQ(stopped->colour, AUDIO_DEBUG_STOPPED);
    EXPECT_EQ(stopped->currentBuffer, -1);
    EXPECT_EQ(stopped->bufferName, "none");

    // Without a context there is nothing to list.
    Sound_Quit();
    EXPECT_TRUE(AudioDebugView_Rows().empty());
}

TEST_F(AudioDebugViewTest, TheViewsReplaceTheOverlaysOtherFlags)
{
    // `syncGroup` -2 asks for the audio view (on for `audioOn`), any other
    // value for that sync group's view.
    struct Case {
        const char* name;
        bool audioOn;
        int32_t syncGroup;
        int32_t flags;
    };
    const Case cases[] = {
        {"audio on", true, -2, DEBUG_OVERLAY_AUDIO},
        {"audio off", false, -2, 0},
        {"sync group 3", false, 3, DEBUG_OVERLAY_AUDIO_SYNC},
        {"sync group -1", false, -1, 0},
    };
    for (const Case& c : cases) {
        CommandLine_Options.debugOverlayFlags = DEBUG_OVERLAY_FPS | DEBUG_OVERLAY_TITLE;
        if (c.syncGroup == -2)
            Audio_SetDebug(c.audioOn);
        else
            Audio_SetSyncGroupDebug(c.syncGroup);
        EXPECT_EQ(CommandLine_Options.debugOverlayFlags, c.flags) << c.name;
    }
}

}  // namespace
