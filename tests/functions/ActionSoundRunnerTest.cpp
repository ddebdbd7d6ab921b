// The sound, CD, resource and window actions by name in the real runner on
// a game without sounds or CD drive: the questions answer 0, a missing
// sound is reported, a missing resource or file is refused with its message before anything is
// replaced, and the cursor, web page and video actions.

#include "functions/ActionRunner.h"

namespace action_sound_runner {

using namespace action_runner;

TEST(ActionSoundRunner, SoundsCdResourcesAndWindow)
{
    const std::vector<ActionCase> cases = {
        // The game has no sounds and does not use the audio engine: the legacy
        // sounds answer.
        {"missing sound is not playing", Answer("action_if_sound", {Num(3)}), "0\n"},
        {"missing sound played", Do("action_sound", {Num(3), Num(0)}) + PrintText("after"), "after\n",
         "Trying to play non-existing sound."},
        {"missing sound stopped", Do("action_end_sound", {Num(3)}) + PrintText("after"), "after\n",
         "Trying to stop non-existing sound."},
        {"cd", Do("action_cd_play", {Num(1), Num(2)}) + Do("action_cd_pause", {}) + Do("action_cd_resume", {}) +
                   Do("action_cd_stop", {}) + Answer("action_cd_present", {}) + Answer("action_cd_playing", {}),
         "action_cd_play: CD audio and MCI music are not available\n0\n0\n"},
        {"replace missing sprite", Do("action_replace_sprite", {Num(9), Str("/no/such.png"), Num(1)}) +
                                       PrintText("after"),
         "after\n", "Trying to replace non-existing resource."},
        {"replace from missing file", Do("action_replace_sprite", {Num(0), Str("/no/such.png"), Num(1)}) +
                                          Answer("sprite_get_width", {Num(0)}),
         "8\n", "File does not exist."},
        {"replace missing sound", Do("action_replace_sound", {Num(9), Str("/no/such.wav")}) + PrintText("after"),
         "after\n", "Trying to replace non-existing resource."},
        {"replace missing background", Do("action_replace_background", {Num(9), Str("/no/such.png")}) +
                                           PrintText("after"),
         "after\n", "Trying to replace non-existing resource."},
        {"cursor", Do("action_set_cursor", {Num(0), Num(1)}) + Show("cursor_sprite") +
                       Do("action_set_cursor", {Num(-1), Num(0)}) + Show("cursor_sprite"),
         "0\n-1\n"},
        {"empty web page", Do("action_webpage", {Str("")}) + PrintText("after"), "after\n",
         "Failed to open the webpage."},
        {"video", Do("action_show_video", {Str("intro.mp4"), Num(1), Num(0)}) + PrintText("after"), "after\n"},
    };
    RunCases(cases, "action_sound");
}

}  // namespace action_sound_runner
