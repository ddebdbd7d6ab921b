/*
 * Tracks the input device in use and a typed phrase. mType becomes gamepad on any gamepad button
 * or stick deflection in the begin step and keyboard on any key press. A pad that disconnects
 * while mType says gamepad raises mControllerLostEvent, which is_pause_pressed reads and clears.
 * Create also stores the keyboard labels and button sprites shown in prompts, and in the title
 * room each key press feeds TypePhrase, which keeps mPasswordBuffer while it stays inside the
 * phrase.
 */
#include "game/player/InputSystem.h"

#include <cmath>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/player/InputCodes.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(gamepad_axis_value)
GAME_BUILTIN(gamepad_button_check)
GAME_BUILTIN(gamepad_is_connected)
GAME_BUILTIN(string_pos)
GAME_BUILTIN_VARIABLE(keyboard_lastchar)
GAME_BUILTIN_VARIABLE(os_type)
GAME_BUILTIN_VARIABLE(room)

using namespace input;

namespace {

// The two values of mType.
constexpr double kKeyboard = 0;
constexpr double kGamepad = 1;
constexpr int kPad = 0;

// The buttons whose holding means the gamepad is in use (not the stick
// clicks), and the axes whose deflection does.
constexpr int kActivityButtons[] = {kPadFace1,      kPadFace2,      kPadFace3,     kPadFace4,     kPadUp,
                                    kPadDown,       kPadLeft,       kPadRight,     kPadShoulderL, kPadShoulderR,
                                    kPadShoulderLB, kPadShoulderRB, kPadStart,     kPadSelect};
constexpr int kActivityAxes[] = {kAxisLH, kAxisLV, kAxisRH, kAxisRV};
// A stick counts only past 0.3 either way, strictly.
constexpr double kActivityDeflection = 0.3;

constexpr const char* kPhrase = "quicksandhouse";
// Left as the last character once it is taken: an empty text would not be
// stored, and no key types this one.
constexpr const char* kTaken = "\x01";
constexpr double kPhraseCoins = 10000;
constexpr double kFlashAlpha = 0.75;
constexpr double kFlashSeconds = 0.5;
constexpr double kWhite = 16777215;
constexpr double kPhraseSoundPriority = 500;

bool GamepadActive(CInstance* self, CInstance* other)
{
    for (int button : kActivityButtons)
        if (game::Call(bi::gamepad_button_check, self, other, {kPad, button}).Bool())
            return true;
    for (int axis : kActivityAxes) {
        const double value = game::Call(bi::gamepad_axis_value, self, other, {kPad, axis}).Real();
        // fabs makes the test symmetric: -0.31 and 0.31 both count, 0.3 does not.
        if (game::Greater(std::fabs(value), kActivityDeflection))
            return true;
    }
    return false;
}

// The phrase typed so far gains the last character typed; a character
// that leaves the phrase starts it over, the whole phrase grants coins.
void TypePhrase(CInstance* self, CInstance* other)
{
    const game::Value typed = game::Get(self, bv::keyboard_lastchar);
    // Non-strings, empty text and the marker are ignored, so the same last character is never
    // appended twice.
    if (!typed.IsString() || typed.Text()[0] == '\0' || std::string(typed.Text()) == kTaken)
        return;
    game::Set(self, bv::keyboard_lastchar, kTaken);
    const std::string buffer = std::string(game::Get(self, gv::mPasswordBuffer).Text()) + typed.Text();
    game::Set(self, gv::mPasswordBuffer, buffer.c_str());
    // string_pos answers 0 when the buffer appears nowhere in the phrase: "qu" is kept, while
    // "qux" clears the buffer, dropping the x as well.
    if (game::Equal(game::Call(bi::string_pos, self, other, {buffer.c_str(), kPhrase}), 0)) {
        game::Set(self, gv::mPasswordBuffer, "");
    } else if (buffer == kPhrase) {
        // Adds 10000 to o_SaveData's coins, with a white camera flash of 0.75 for 0.5 seconds and
        // a sound.
        game::SetOf(obj::o_SaveData, gv::coins, game::GetOf(obj::o_SaveData, gv::coins).Real() + kPhraseCoins);
        game::Set(self, gv::mPasswordBuffer, "");
        game::CallScript(scr::camera_flash, self, other, {kFlashAlpha, kFlashSeconds, kWhite});
        game::CallScript(scr::play_audio, self, other, {snd::snd_37, kPhraseSoundPriority, false, 1});
    }
}

}  // namespace

void kwl_Object_o_InputSystem_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const bool connected = game::Call(bi::gamepad_is_connected, self, other, {kPad}).Bool();
    // The starting device follows whether gamepad 0 is connected at creation.
    game::Set(self, gv::mType, connected ? kGamepad : kKeyboard);
    game::Set(self, gv::mConfirmationKey, "[ENTER]");
    game::Set(self, gv::mConfirmationBtnSprite, spr::spr_358);
    game::Set(self, gv::mUnlockKey, "[X]");
    game::Set(self, gv::mUnlockBtnSprite, spr::spr_359);
    game::Set(self, gv::mBackKey, "[ESC]");
    game::Set(self, gv::mBackBtnSprite, spr::spr_360);
    game::Set(self, gv::mOptionsKey, "[TAB]");
    game::Set(self, gv::mOptionsBtnSprite, spr::spr_361);
    game::Set(self, gv::mControllerLostEvent, 0);
    game::Set(self, gv::mPasswordBuffer, "");
}

void kwl_Object_o_InputSystem_Step_1(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (GamepadActive(self, other))
        game::Set(self, gv::mType, kGamepad);
    // That console's pad is never lost.
    if (game::Equal(game::Get(self, bv::os_type), kOsSwitch))
        return;
    // Loss is raised only while the gamepad is the device in use, so an idle disconnected pad
    // stays silent; mType falls back to keyboard at the same time.
    if (game::Equal(game::Get(self, gv::mType), kGamepad) &&
        !game::Call(bi::gamepad_is_connected, self, other, {kPad}).Bool()) {
        game::Set(self, gv::mType, kKeyboard);
        game::Set(self, gv::mControllerLostEvent, 1);
    }
}

void kwl_Object_o_InputSystem_KeyPress_1(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Any key, even one typed into the phrase, switches mType to keyboard.
    game::Set(self, gv::mType, kKeyboard);
    if (game::Equal(game::Get(self, bv::room), rm::title))
        TypePhrase(self, other);
}

void kwl_Object_o_InputSystem_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
