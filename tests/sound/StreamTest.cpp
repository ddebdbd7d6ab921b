// Streams: Ogg files named by the script, found in the save area first and
// then beside the game, played through the decoder threads; a destroyed
// stream stops, no longer resolves, and its slot comes back once the tick
// has let it go.
#include "runner/sound/AudioRecords.h"
#include "runner/sound/AudioStream.h"
#include "tests/sound/OggTestSupport.h"
#include "tests/sound/SoundTestSupport.h"

using namespace soundtest;

namespace {

using StreamTest = OggTest;

TEST_F(StreamTest, AStreamPlaysIsDestroyedAndItsSlotComesBack)
{
    Encode("song.ogg", 1, Tone(48000, 330.0, 2.0, 0.4));
    ASSERT_TRUE(Start(Game({})));
    ConsoleCapture console;
    const int32_t stream = Audio_CreateStream("song.ogg");
    ASSERT_EQ(stream, AUDIO_STREAM_BASE);
    EXPECT_EQ(console.Main(), "create stream 300000\n");
    EXPECT_EQ(Audio_GetType(stream), 1);
    EXPECT_NEAR(Audio_GetLength(stream), 2.0f, 0.01f);
    const int32_t voice = Audio_PlaySoundSimple(stream, 1.0, 1);
    ASSERT_GT(voice, AUDIO_VOICE_BASE);
    TickFor(0.2);
    EXPECT_TRUE(Audio_IsPlaying(voice));
    EXPECT_GT(Audio_GetTrackPos(voice), 0.0f);

    EXPECT_EQ(Audio_DestroyStream(stream), 1);
    EXPECT_EQ(Audio_GetSound(stream), nullptr);
    EXPECT_EQ(Audio_DestroyStream(stream), -1);
    // Once the decoder has let it go the slot is free for the next stream.
    TickFor(0.2);
    EXPECT_FALSE(Audio_IsPlaying(voice));
    EXPECT_EQ(Audio_CreateStream("song.ogg"), AUDIO_STREAM_BASE);
    EXPECT_EQ(Audio_CreateStream("song.ogg"), AUDIO_STREAM_BASE + 1);
}

TEST_F(StreamTest, MissingFilesAndIdsThatNameNoStream)
{
    ASSERT_TRUE(Start(Game({})));
    struct Case {
        int32_t id;
        int32_t answer;
        const char* message;
    };
    for (const Case& c : {Case{299999, -1, "audio_destroy_stream : Invalid stream id: 299999\n"},
                          Case{400000, -1, "audio_destroy_stream : Invalid stream id: 400000\n"},
                          Case{300005, -1, ""}}) {
        ConsoleCapture console;
        EXPECT_EQ(Audio_DestroyStream(c.id), c.answer);
        EXPECT_EQ(console.Main(), c.message);
    }
    ConsoleCapture console;
    EXPECT_EQ(Audio_CreateStream("nowhere.ogg"), -1);
    EXPECT_EQ(Audio_CreateStream("../../etc/passwd"), -1);
    EXPECT_EQ(console.Main(), "audio_create_stream : could not file file 'nowhere.ogg'\n"
                              "audio_create_stream : could not file file '../../etc/passwd'\n");
}

}  // namespace
