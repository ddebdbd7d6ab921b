// The sound group of the built-in registry: its 137 names in their order
// with their argument counts, and what the built-ins answer with and
// without audio.
#include "runner/core/BuiltinTable.h"
#include "runner/core/Value.h"
#include "runner/startup/Startup.h"
#include "tests/sound/EngineTestSupport.h"

using namespace soundtest;

namespace {

// This table holds the registration order and argument count of every sound-group entry, 137 in
// all; the order test compares it index by index.
const std::pair<const char*, int> kSoundGroup[] = {
    {"sound_play", 1}, {"sound_loop", 1}, {"sound_stop", 1}, {"sound_stop_all", 0}, {"sound_isplaying", 1},
    {"sound_volume", 2}, {"sound_fade", 3}, {"sound_pan", 2}, {"sound_background_tempo", 1},
    {"sound_global_volume", 1}, {"sound_set_search_directory", 1}, {"sound_effect_set", 2},
    {"sound_effect_chorus", 8}, {"sound_effect_compressor", 7}, {"sound_effect_echo", 6},
    {"sound_effect_flanger", 8}, {"sound_effect_gargle", 3}, {"sound_effect_equalizer", 4},
    {"sound_effect_reverb", 5}, {"sound_3d_set_sound_position", 4}, {"sound_3d_set_sound_velocity", 4},
    {"sound_3d_set_sound_distance", 3}, {"sound_3d_set_sound_cone", 7},
    {"cd_init", 0}, {"cd_present", 0}, {"cd_number", 0}, {"cd_playing", 0}, {"cd_paused", 0}, {"cd_track", 0},
    {"cd_length", 0}, {"cd_track_length", 1}, {"cd_position", 0}, {"cd_track_position", 0}, {"cd_play", 2},
    {"cd_stop", 0}, {"cd_pause", 0}, {"cd_resume", 0}, {"cd_set_position", 1}, {"cd_set_track_position", 1},
    {"cd_open_door", 0}, {"cd_close_door", 0}, {"MCI_command", 1},
    {"audio_listener_position", 3}, {"audio_listener_velocity", 3}, {"audio_listener_orientation", 6},
    {"audio_emitter_position", 4}, {"audio_emitter_velocity", 4}, {"audio_system", 0},
    {"audio_emitter_create", 0}, {"audio_emitter_free", 1}, {"audio_play_sound", 3}, {"audio_play_sound_on", 4},
    {"audio_play_sound_at", 9}, {"audio_falloff_set_model", 1}, {"audio_stop_sound", 1},
    {"audio_pause_sound", 1}, {"audio_resume_sound", 1}, {"audio_pause_all", 0}, {"audio_resume_all", 0},
    {"audio_is_playing", 1}, {"audio_is_paused", 1}, {"audio_exists", 1}, {"audio_system_is_available", 0},
    {"audio_sound_is_playable", 1}, {"audio_master_gain", 1}, {"audio_emitter_exists", 1},
    {"audio_get_type", 1}, {"audio_emitter_gain", 2}, {"audio_emitter_pitch", 2}, {"audio_emitter_falloff", 4},
    {"audio_channel_num", 1},
    {"audio_play_music", 2}, {"audio_stop_music", 0}, {"audio_pause_music", 0}, {"audio_resume_music", 0},
    {"audio_music_is_playing", 0}, {"audio_music_gain", 2},
    {"audio_sound_gain", 3}, {"audio_sound_pitch", 2}, {"audio_stop_all", 0}, {"audio_sound_length", 1},
    {"audio_emitter_get_gain", 1}, {"audio_emitter_get_pitch", 1}, {"audio_emitter_get_x", 1},
    {"audio_emitter_get_y", 1}, {"audio_emitter_get_z", 1}, {"audio_emitter_get_vx", 1},
    {"audio_emitter_get_vy", 1}, {"audio_emitter_get_vz", 1}, {"audio_listener_set_position", 4},
    {"audio_listener_set_velocity", 4}, {"audio_listener_set_orientation", 7}, {"audio_listener_get_data", 1},
    {"audio_set_master_gain", 2}, {"audio_get_master_gain", 1}, {"audio_sound_get_gain", 1},
    {"audio_sound_get_pitch", 1}, {"audio_get_name", 1}, {"audio_sound_set_track_position", 2},
    {"audio_sound_get_track_position", 1},
    {"audio_group_load", 1}, {"audio_group_unload", 1}, {"audio_group_is_loaded", 1},
    {"audio_group_load_progress", 1}, {"audio_group_name", 1}, {"audio_group_stop_all", 1},
    {"audio_group_set_gain", 3},
    {"audio_create_buffer_sound", 6}, {"audio_free_buffer_sound", 1}, {"audio_create_play_queue", 3},
    {"audio_free_play_queue", 1}, {"audio_queue_sound", 4}, {"audio_start_recording", 1},
    {"audio_stop_recording", 1}, {"audio_get_recorder_count", 0}, {"audio_get_recorder_info", 1},
    {"audio_sound_get_listener_mask", 1}, {"audio_sound_set_listener_mask", 2},
    {"audio_emitter_get_listener_mask", 1}, {"audio_emitter_set_listener_mask", 2},
    {"audio_get_listener_mask", 0}, {"audio_set_listener_mask", 1}, {"audio_get_listener_info", 1},
    {"audio_get_listener_count", 0},
    {"audio_create_sync_group", 1}, {"audio_destroy_sync_group", 1}, {"audio_play_in_sync_group", 4},
    {"audio_start_sync_group", 1}, {"audio_pause_sync_group", 1}, {"audio_resume_sync_group", 1},
    {"audio_stop_sync_group", 1}, {"audio_sync_group_get_track_pos", 1}, {"audio_sync_group_debug", 1},
    {"audio_sync_group_is_playing", 1}, {"audio_create_stream", 1}, {"audio_destroy_stream", 1},
    {"audio_debug", 1},
};

// What a call of the built-in answers: "undefined", a number, or a string.
std::string Call(const char* name, std::vector<double> numbers = {})
{
    // A name that is not registered fails the expectation, and the call then goes on with index
    // -1.
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    BuiltinFunctionPtr function = nullptr;
    Function_GetEntry(index, nullptr, &function, nullptr);
    // One spare element keeps args.data() pointing at storage when no numbers are given; only the
    // first numbers.size() elements are passed as arguments.
    std::vector<RValue> args(numbers.size() + 1);
    for (size_t i = 0; i < numbers.size(); ++i) {
        args[i].val = numbers[i];
        args[i].flags = 0;
        args[i].kind = VALUE_NUMBER;
    }
    RValue result;
    // The result starts unset, so a built-in that sets nothing reads as "undefined".
    Value_SetUnset(&result);
    // The built-in is called with null self and other instances.
    function(result, nullptr, nullptr, int(numbers.size()), args.data());
    std::string answer;
    if (Value_Kind(&result) == VALUE_NUMBER) {
        char text[64];
        // %.10g prints whole numbers up to ten digits exactly; for example, 400001 gives "400001"
        // and 4294967295 gives "4294967295".
        std::snprintf(text, sizeof text, "%.10g", result.val);
        answer = text;
    } else if (Value_Kind(&result) == VALUE_STRING) {
        // Strings are quoted, so "\"tone\"" cannot be confused with a number's text.
        answer = "\"" + std::string(Value_GetCString(&result)) + "\"";
    } else {
        answer = "undefined";
    }
    // The result is released after it has been read into text.
    Value_Release(&result);
    return answer;
}

class BuiltinsTest : public EngineTest {
protected:
    void Register()
    {
        // Clearing the table first and running only the "Sound.." group's registrar puts that
        // group at index 0, so entry i lines up with kSoundGroup[i].
        Function_ClearTable();
        for (int32_t i = 0; i < Startup_BuiltinGroupCount(); ++i)
            if (std::string(Startup_BuiltinGroup(i).label) == "Sound..")
                Startup_BuiltinGroup(i).registrar();
    }
};

TEST_F(BuiltinsTest, TheSoundGroupRegistersItsNamesInOrderWithTheirCounts)
{
    Register();
    ASSERT_EQ(Function_Count, 137);
    for (int32_t i = 0; i < Function_Count; ++i) {
        EXPECT_STREQ(Function_Table[i].name, kSoundGroup[i].first) << "entry " << i;
        EXPECT_EQ(Function_Table[i].argc, kSoundGroup[i].second) << kSoundGroup[i].first;
    }
}

TEST_F(BuiltinsTest, UnderNoAudioTheEngineBuiltinsAnswerUndefined)
{
    // With audio turned off, the engine built-ins answer undefined, while a few give fixed values,
    // as the table below lists.
    CommandLine_Options.noAudio = true;
    ASSERT_TRUE(Start(Game({Sound("tone", ToneWave(48000, 440.0, 0.2))})));
    Register();
    const struct {
        const char* name;
        std::vector<double> args;
        const char* answer;
    } cases[] = {
        {"audio_play_sound", {0, 1, 0}, "undefined"},
        {"audio_exists", {0}, "undefined"},
        {"audio_emitter_create", {}, "undefined"},
        {"audio_system_is_available", {}, "1"},
        {"audio_sound_is_playable", {0}, "0"},
        {"audio_stop_recording", {0}, "-1"},
        {"audio_music_is_playing", {}, "undefined"},
        {"audio_play_music", {5, 1}, "undefined"},
        {"sound_isplaying", {0}, "undefined"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Call(c.name, c.args), c.answer) << c.name;
    // Under no audio, the music built-ins give no deprecation warning.
    EXPECT_THAT(MainText(), ::testing::Not(::testing::HasSubstr("deprecated")));
}

TEST_F(BuiltinsTest, WithTheEngineTheBuiltinsReachIt)
{
    ASSERT_TRUE(Start(Game({Sound("tone", ToneWave(48000, 440.0, 1.0))})));
    Register();
    EXPECT_EQ(Call("audio_system"), "1");
    // The first voice id here is 400001, which the following calls use.
    EXPECT_EQ(Call("audio_play_sound", {0, 1, 1}), "400001");
    EXPECT_EQ(Call("audio_is_playing", {400001}), "1");
    EXPECT_EQ(Call("audio_get_name", {400001}), "\"tone\"");
    // The setter answers undefined; the getter that follows must read back the pitch of 2.
    EXPECT_EQ(Call("audio_sound_pitch", {400001, 2}), "undefined");
    EXPECT_EQ(Call("audio_sound_get_pitch", {400001}), "2");
    // The first emitter created is numbered 0.
    EXPECT_EQ(Call("audio_emitter_create"), "0");
    EXPECT_EQ(Call("audio_emitter_set_listener_mask", {0, -1}), "undefined");
    // A mask of -1 reads back as 4294967295, all 32 bits set.
    EXPECT_EQ(Call("audio_emitter_get_listener_mask", {0}), "4294967295");
    EXPECT_EQ(Call("audio_music_is_playing"), "0");
    EXPECT_EQ(Call("audio_play_music", {5, 1}), "undefined");
    // With the engine, each music built-in prints one deprecation line, in call order.
    EXPECT_THAT(MainText(), ::testing::HasSubstr("audio_music_is_playing :: deprecated function\n"
                                                 "audio_play_music :: deprecated function\n"));
    // Destroying sync group 3, which was never created, answers 0.
    EXPECT_EQ(Call("audio_destroy_sync_group", {3}), "0");
    EXPECT_EQ(Call("audio_get_listener_count"), "1");
    // The legacy built-ins stand aside while the engine plays the sounds.
    EXPECT_EQ(Call("sound_play", {0}), "undefined");
}

TEST_F(BuiltinsTest, WithoutTheEngineTheEngineBuiltinsAnswerItsNeutralValues)
{
    // The Game call's third argument false starts the game without the engine, so the engine
    // built-ins give their neutral answers.
    ASSERT_TRUE(Start(Game({Sound("tone", ToneWave(48000, 440.0, 1.0), 0)}, {}, false)));
    Register();
    EXPECT_EQ(Call("audio_system"), "0");
    EXPECT_EQ(Call("audio_play_sound", {0, 1, 0}), "-1");
    EXPECT_EQ(Call("audio_sound_get_pitch", {0}), "1");
    // The legacy built-ins play here instead: the sound is not playing before sound_play and is
    // playing after it.
    EXPECT_EQ(Call("sound_isplaying", {0}), "0");
    EXPECT_EQ(Call("sound_play", {0}), "undefined");
    EXPECT_EQ(Call("sound_isplaying", {0}), "1");
}

}  // namespace
