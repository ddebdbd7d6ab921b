#pragma once
// The built game (data.win) through the real start-up, with a save area of
// its own, driven frame by frame as the main loop drives it: input arrives
// as SDL events pushed into the event pump, or as the state of virtual
// gamepads, and the tests read the game's variables by name.

#include <gtest/gtest.h>

#include <SDL.h>

#include <initializer_list>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/foundation/TextTestSupport.h"

class CInstance;

namespace game_test {

class PlayingGame : public GameRunTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The built game, past its first frame (input from then on reaches
    // the steps), with the save data, character table and global values.
    void Start();
    // Leaves full screen for a window at a scale of 1, as a player can.
    void PlayInAWindow();
    // One turn of the main loop: the window's messages, then the frame.
    void Frame();
    // The room of that index, entered at the next frame.
    void GoTo(int room);

    // A key going down (with the character it types, if any) or up.
    static void KeyDown(SDL_Keycode key, const char* typed = nullptr);
    static void KeyUp(SDL_Keycode key);

    // A virtual game controller in the standard layout; the game finds it
    // at its start, or at the next frame when it is already running.
    SDL_Joystick* AttachPad();
    void DetachPads();

    CInstance* Create(int object);
    // The object's first instance (persistent ones are made anew in each
    // room), or null.
    static CInstance* First(int object);
    // The text manager with the English texts loaded, as the first room
    // leaves it.
    CInstance* AddEnglishTexts();

    static double Real(CInstance* instance, const CodeVariableRef& variable);
    static std::string Text(CInstance* instance, const CodeVariableRef& variable);

    text_test_support::OwnSaveArea saveArea_;
};

// A script's answer as a number.
double Answer(CompiledScriptFn script, CInstance* self = nullptr);

}  // namespace game_test
