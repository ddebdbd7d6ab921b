// The button family through the real start-up of the built game: the
// pointer arrives as SDL mouse events, the buttons read it through the
// device built-ins in room space.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/Text.h"
#include "runner/platform/Window.h"
#include "tests/game/common/PlayingGame.h"

// Each line declares a built-in reached below through bi:: or bv::.
GAME_BUILTIN(audio_get_master_gain)
GAME_BUILTIN(audio_sound_get_gain)
GAME_BUILTIN(device_mouse_x)
GAME_BUILTIN(device_mouse_y)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_number)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

// Being an assertion in a void helper, a failed push returns only from Push, not from the test.
void Push(SDL_Event& event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

// Where the pointer is in this step: over the button, beside it, or let go.
enum class At { In, Out, Up };

class ButtonTest : public game_test::PlayingGame {
protected:
    void SetUp() override
    {
        PlayingGame::SetUp();
        Start();
        GoTo(rm::temp);
        // Room space of two window points: the button is laid under the
        // first, the second is well clear of it.
        inside_ = RoomPoint(200, 200);
        outside_ = RoomPoint(4, 4);
        // Buttons are placed 10 and 8 units up-left of the inside point, so the outside point must
        // lie well clear of any sprite box.
        ASSERT_GT(inside_.x - outside_.x, 80) << "the room is too small on the window";
    }

    // A pointer position in window pixels together with the room coordinates it maps to.
    struct Point {
        int windowX, windowY;
        double x, y;
    };

    // Moves the pointer and runs one frame so the device built-ins report the new position, giving
    // the window-to-room mapping.
    Point RoomPoint(int wx, int wy)
    {
        Move(wx, wy);
        Frame();
        return {wx, wy, game::Call(bi::device_mouse_x, nullptr, nullptr, {0}).Real(),
                game::Call(bi::device_mouse_y, nullptr, nullptr, {0}).Real()};
    }

    static void Move(int wx, int wy)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        // Events carry the game window's id so they reach that window's input.
        event.motion.windowID = SDLWindow_Id();
        event.motion.x = wx;
        event.motion.y = wy;
        Push(event);
    }

    void Button(bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = SDLWindow_Id();
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        // Button events use held_, the last point moved to, so the press or release lands where
        // the pointer is.
        event.button.x = held_.windowX;
        event.button.y = held_.windowY;
        Push(event);
    }

    // One step with the pointer at `where`: moves first, then presses or
    // lets go as the state changes.
    void Step(At where)
    {
        // Down_ tracks the pressed state, so a held pointer sends a single press and a drag shows
        // as motion only; Up releases only if pressed.
        if (where != At::Up) {
            held_ = where == At::In ? inside_ : outside_;
            Move(held_.windowX, held_.windowY);
            if (!down_)
                Button(true);
            down_ = true;
        } else if (down_) {
            Button(false);
            down_ = false;
        }
        // Exactly one frame per step, so each character of a case's strings describes one frame.
        Frame();
    }

    // A button whose box (its sprite from the top-left corner) lies
    // under the inside point.
    CInstance* Place(int object)
    {
        CInstance* button = Create(object);
        game::Set(button, bv::x, inside_.x - 10);
        game::Set(button, bv::y, inside_.y - 8);
        return button;
    }

    CInstance* BaseButton(bool onRelease)
    {
        CInstance* button = Place(obj::o_Button);
        // Sprite_index starts on the idle sprite, so the first step's comparison is not skewed by
        // a leftover picture.
        game::Set(button, gv::mIdleSprite, spr::spr_084);
        game::Set(button, gv::mDownSprite, spr::spr_085);
        game::Set(button, bv::sprite_index, spr::spr_084);
        game::Set(button, gv::mTriggerOnRelease, onRelease);
        return button;
    }

    static void Destroy(int object)
    {
        CInstance* self = nullptr;
        CInstance* other = nullptr;
        // Destroys every instance of the object, each acting as its own self and other.
        game::With(object, self, other, [](CInstance* each, CInstance*) {
            game::Call(bi::instance_destroy, each, each);
        });
    }

    static bool Exists(int object) { return game::Call(bi::instance_exists, nullptr, nullptr, {object}).Bool(); }

    Point inside_{}, outside_{}, held_{};
    bool down_ = false;
};

// Triggered and pressed hold one character per step; "0010" with steps In, In, Up, Up means the
// button fired only on the release step.
struct PointerCase {
    const char* name;
    bool onRelease;
    std::vector<At> steps;
    std::string triggered;  // per step: 1 fired, 0 not
    std::string pressed;    // per step: D pressed sprite, I idle sprite
};

TEST_F(ButtonTest, PointerScriptsFireAndShowThePressedSpriteAsTheRulesSay)
{
    const PointerCase cases[] = {
        {"on press: fires when the press starts, held until let go", false, {At::In, At::In, At::Up, At::Up},
         "1100", "DDII"},
        {"on press: a press from outside sliding in never arms", false, {At::Out, At::In, At::Up}, "000", "III"},
        {"on press: dragged out and back keeps the one click", false, {At::In, At::Out, At::In, At::Up}, "1110",
         "DIDI"},
        {"on release: fires on the release inside, pressed sprite for that step", true,
         {At::In, At::In, At::Up, At::Up}, "0010", "DDDI"},
        {"on release: dragged out and let go outside never fires", true, {At::In, At::Out, At::Up, At::Up}, "0000",
         "DIII"},
        {"on release: dragged out and back in still fires", true, {At::In, At::Out, At::In, At::Up, At::Up},
         "00010", "DIDDI"},
    };
    for (const PointerCase& c : cases) {
        // Each case gets a fresh button and destroys it at the end; every case ends with Up, so
        // down_ is false when the next one starts.
        CInstance* button = BaseButton(c.onRelease);
        std::string triggered, pressed;
        for (At where : c.steps) {
            Step(where);
            triggered += game::Get(button, gv::mIsTriggered).Bool() ? '1' : '0';
            pressed += game::Equal(game::Get(button, bv::sprite_index), spr::spr_085) ? 'D' : 'I';
        }
        EXPECT_EQ(triggered, c.triggered) << c.name;
        EXPECT_EQ(pressed, c.pressed) << c.name;
        game::Call(bi::instance_destroy, button, button);
    }
}

TEST_F(ButtonTest, ADisabledButtonKeepsItsStateAndAClickDuringARoomChangeStillFires)
{
    CInstance* button = BaseButton(false);
    // A disabled button given a press must stay untriggered, unpressed and on its idle sprite.
    game::Set(button, gv::mDisabled, true);
    Step(At::In);
    EXPECT_FALSE(game::Get(button, gv::mIsTriggered).Bool());
    EXPECT_FALSE(game::Get(button, gv::mIsPressed).Bool());
    EXPECT_TRUE(game::Equal(game::Get(button, bv::sprite_index), spr::spr_084));
    // Released and pressed again while a room transition runs.
    Step(At::Up);
    game::Set(button, gv::mDisabled, false);
    // A transition-out instance exists before the next press, which must still fire and show the
    // pressed sprite.
    Create(obj::o_TransitionOut);
    Step(At::In);
    EXPECT_TRUE(game::Get(button, gv::mIsTriggered).Bool());
    EXPECT_TRUE(game::Equal(game::Get(button, bv::sprite_index), spr::spr_085));
}

TEST_F(ButtonTest, BackLeadsToTheCharacterSelectOrFromEndlessToTheLevelMap)
{
    struct Case {
        int room;
        int target;
        double endlessAfter;
    };
    // From rm::temp, back goes to the character select and isEndless stays 1; from rm::endless it
    // goes to the level map and isEndless becomes 0.
    for (const Case c : {Case{rm::temp, rm::charselect, 1}, Case{rm::endless, rm::levelselect, 0}}) {
        GoTo(c.room);
        // IsEndless is set to 1 before each case so that clearing it shows.
        game::SetOf(obj::o_GlobalVars, gv::isEndless, 1);
        Place(obj::o_BackButton);
        Step(At::In);
        Step(At::Up);
        ASSERT_TRUE(Exists(obj::o_TransitionOut)) << c.room;
        EXPECT_EQ(game::GetOf(obj::o_TransitionOut, gv::mTargetRoom).Real(), c.target);
        EXPECT_EQ(game::GetOf(obj::o_GlobalVars, gv::isEndless).Real(), c.endlessAfter);
        // Press and release span two steps, yet only one transition may appear.
        EXPECT_EQ(game::Call(bi::instance_number, nullptr, nullptr, {obj::o_TransitionOut}).Real(), 1)
            << "one click, one transition";
        // Both are destroyed so the second case starts with no transition and one back button.
        Destroy(obj::o_TransitionOut);
        Destroy(obj::o_BackButton);
    }
}

TEST_F(ButtonTest, BackIgnoresThePointerWhileTheOptionsAreOpen)
{
    CInstance* back = Place(obj::o_BackButton);
    // With the option panel open, press and release must leave no transition behind.
    Create(obj::o_OptionPanel);
    Step(At::In);
    Step(At::Up);
    EXPECT_FALSE(Exists(obj::o_TransitionOut));
    EXPECT_TRUE(game::Equal(game::Get(back, bv::sprite_index), spr::spr_094)) << "no pressed sprite either";
}

TEST_F(ButtonTest, MusicButtonStoresTheChoiceThroughTheMusicManagerAndSetsItsGain)
{
    game::SetOf(obj::o_SaveData, gv::playMusic, 1);
    CInstance* manager = Create(obj::o_MusicMan);
    game::Set(manager, gv::mMusicType, snd::mus_28);
    game::Set(manager, gv::mVolume, 0.5);
    game::Set(manager, gv::mVolumeMod, 1);
    CInstance* button = Place(obj::o_MusicButton);
    ASSERT_TRUE(game::Equal(game::Get(button, bv::sprite_index), spr::spr_082));

    // The first press turns music off: the save flag, the manager's volume modifier and the
    // track's gain all drop to 0.
    Step(At::In);
    EXPECT_TRUE(game::Equal(game::Get(button, bv::sprite_index), spr::spr_081));
    EXPECT_EQ(game::GetOf(obj::o_SaveData, gv::playMusic).Real(), 0);
    EXPECT_EQ(game::Get(manager, gv::mVolumeMod).Real(), 0);
    EXPECT_FLOAT_EQ(game::Call(bi::audio_sound_get_gain, nullptr, nullptr, {snd::mus_28}).Real(), 0);
    // Releasing between presses makes the next In a new press, which turns music back on and
    // restores the gain to the manager's 0.5.
    Step(At::Up);
    Step(At::In);
    EXPECT_TRUE(game::Equal(game::Get(button, bv::sprite_index), spr::spr_083));
    EXPECT_EQ(game::GetOf(obj::o_SaveData, gv::playMusic).Real(), 1);
    EXPECT_FLOAT_EQ(game::Call(bi::audio_sound_get_gain, nullptr, nullptr, {snd::mus_28}).Real(), 0.5);
}

TEST_F(ButtonTest, MusicButtonWithoutAMusicManagerOnlyChangesItsPicture)
{
    // Without a music manager, a press swaps the sprite but the saved music flag stays 1.
    game::SetOf(obj::o_SaveData, gv::playMusic, 1);
    CInstance* button = Place(obj::o_MusicButton);
    Step(At::In);
    EXPECT_TRUE(game::Equal(game::Get(button, bv::sprite_index), spr::spr_081));
    EXPECT_EQ(game::GetOf(obj::o_SaveData, gv::playMusic).Real(), 1);
}

TEST_F(ButtonTest, SoundButtonMutesAndRestoresEverySound)
{
    // A press sets the sound flag and master gain to 0; a second press after a release sets both
    // back to 1.
    game::SetOf(obj::o_SaveData, gv::playSound, 1);
    CInstance* button = Place(obj::o_VolumeButton);
    ASSERT_TRUE(game::Equal(game::Get(button, bv::sprite_index), spr::spr_090));
    Step(At::In);
    EXPECT_TRUE(game::Equal(game::Get(button, bv::sprite_index), spr::spr_093));
    EXPECT_EQ(game::GetOf(obj::o_SaveData, gv::playSound).Real(), 0);
    EXPECT_FLOAT_EQ(game::Call(bi::audio_get_master_gain, nullptr, nullptr, {0}).Real(), 0);
    Step(At::Up);
    Step(At::In);
    EXPECT_TRUE(game::Equal(game::Get(button, bv::sprite_index), spr::spr_091));
    EXPECT_EQ(game::GetOf(obj::o_SaveData, gv::playSound).Real(), 1);
    EXPECT_FLOAT_EQ(game::Call(bi::audio_get_master_gain, nullptr, nullptr, {0}).Real(), 1);
}

TEST_F(ButtonTest, CaptionedButtonsTakeTheirTextEveryStepAndAgreementsFireOnRelease)
{
    // English texts are loaded so get_text has a caption to give.
    AddEnglishTexts();
    CInstance* feedback = Place(obj::o_FeedbackButton);
    CInstance* privacy = Create(obj::o_PrivacyButton);
    EXPECT_STRNE(game::Get(feedback, gv::mText).Text(), "DEFAULT");
    EXPECT_STREQ(game::Get(feedback, gv::mText).Text(), game::Run(kwl_Script_get_text, nullptr, nullptr, {"feedback"}).Text());
    // A stale caption is overwritten after one frame, showing the text is fetched again every
    // step.
    game::Set(feedback, gv::mText, "stale");
    Frame();
    EXPECT_STREQ(game::Get(feedback, gv::mText).Text(), game::Run(kwl_Script_get_text, nullptr, nullptr, {"feedback"}).Text());
    // The privacy button is only created, not placed, and is checked for firing on release and for
    // its sprite.
    EXPECT_TRUE(game::Get(privacy, gv::mTriggerOnRelease).Bool());
    EXPECT_TRUE(game::Equal(game::Get(privacy, bv::sprite_index), spr::spr_096));
}

}  // namespace
