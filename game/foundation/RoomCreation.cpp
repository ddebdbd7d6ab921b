/*
 * Builds each room when it starts. Each room's create handler makes that screen's objects through
 * a Screen helper, which wraps instance creation at old depths, delayed creation and the screen
 * geometry scripts. The init room creates the managers once and moves straight on to the next
 * room. Later rooms read and write o_GlobalVars, o_SaveData and other managers by object, so they
 * depend on those managers existing. Most rooms call adjust_viewport first, because the view sizes
 * and screen edges read afterwards depend on the fitted view.
 */
#include "game/foundation/RoomCreation.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/DelayedAction.h"
#include "game/foundation/InstanceCompat.h"

GAME_BUILTIN(randomize)
GAME_BUILTIN(device_mouse_dbclick_enable)
GAME_BUILTIN(display_reset)
GAME_BUILTIN(room_goto_next)
GAME_BUILTIN(shader_enable_corner_id)
GAME_BUILTIN(audio_stop_all)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_deactivate_object)
GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(camera_get_view_height)
GAME_BUILTIN(sprite_get_width)
GAME_BUILTIN(ds_map_find_value)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(sprite_width)
GAME_BUILTIN_VARIABLE(sprite_height)
GAME_BUILTIN_VARIABLE(os_type)
GAME_BUILTIN_VARIABLE(view_camera)

namespace {

// The engine's value for no object.
constexpr int32_t kNoone = -4;
// The os_type values for iOS and Android, the two platforms for which the game room adds a touch
// indicator.
constexpr double kOsIos = 3;
constexpr double kOsAndroid = 4;
constexpr double kLabelDelay = 0.25;
constexpr double kSecondLabelDelay = 0.35;

// The room code's own view of the screen: the creation calls and the
// screen geometry it places things by.
class Screen {
public:
    // Holds the room's self and other and passes them to every call it makes. It owns neither.
    Screen(CInstance* self, CInstance* other) : self_(self), other_(other) {}

    // Runs a script by number and reads its answer as a number. The centre and edge getters all go
    // through it.
    double Script(int32_t script) const { return game::CallScript(script, self_, other_).Real(); }
    void Fit() const { game::CallScript(scr::adjust_viewport, self_, other_); }

    int32_t Make(double x, double y, int object) const
    {
        // Answers the new instance's id, so callers can move or configure the instance right after
        // making it.
        return game::Run(kwl_Script_instance_create, self_, other_, {x, y, object}).Int();
    }
    void MakeAll(std::initializer_list<int> objects) const
    {
        for (const int object : objects)
            Make(0, 0, object);
    }
    // Gives no id back: the instance does not exist yet when this returns, so it cannot be changed
    // afterwards.
    void MakeLater(double x, double y, int object, double delay) const
    {
        game::Run(kwl_Script_instance_create_delayed, self_, other_, {x, y, object, delay});
    }

    double ViewWidth() const { return ViewSize(bi::camera_get_view_width); }
    double ViewHeight() const { return ViewSize(bi::camera_get_view_height); }
    double CentreX() const { return Script(scr::get_screencenter_x); }
    double CentreY() const { return Script(scr::get_screencenter_y); }
    double Left() const { return Script(scr::get_screen_left); }
    double Right() const { return Script(scr::get_screen_right); }
    double Bottom() const { return Script(scr::get_screen_bottom); }

    bool Exists(int object) const { return game::Call(bi::instance_exists, self_, other_, {object}).Bool(); }

private:
    double ViewSize(const game::Builtin& size) const
    {
        // Asks for the size of the camera of the first view, view_camera[0].
        return game::Call(size, self_, other_, {game::Get(self_, bv::view_camera, 0)}).Real();
    }

    CInstance* self_;
    CInstance* other_;
};

// Reads a variable of an instance, given by id or object, as a number.
double Num(int32_t instance, const CodeVariableRef& variable) { return game::GetOf(instance, variable).Real(); }

// Shifts an instance by reading its current place and writing the sum. Rooms use it to offset a
// just-made instance by its own sprite size.
void Move(int32_t instance, double dx, double dy)
{
    game::SetOf(instance, bv::x, Num(instance, bv::x) + dx);
    game::SetOf(instance, bv::y, Num(instance, bv::y) + dy);
}

// The prompts for options and back, and confirm below back, along the top
// of the map screens.
void MapPrompts(const Screen& s)
{
    // Options sits 6 pixels in from the right edge and go back 6 pixels in from the left. Confirm
    // sits 16 pixels below go back and appears later.
    s.MakeLater(s.Right() - 6, 12, obj::o_OptionsLabel, kLabelDelay);
    s.MakeLater(s.Left() + 6, 12, obj::o_GoBackLabel, kLabelDelay);
    s.MakeLater(s.Left() + 6, 28, obj::o_ConfirmLabel, kSecondLabelDelay);
}

// A screen with one controller in the middle, a little above the centre.
void LogicScreen(const Screen& s, int logic)
{
    // The view is fitted before its width and height are read, so the centre used is that of the
    // fitted view.
    s.Fit();
    const double cx = s.ViewWidth() / 2, cy = s.ViewHeight() / 2;
    s.Make(0, 0, obj::o_ScreenFilter);
    s.Make(cx, cy - 15, logic);
    s.Make(0, 0, obj::o_CameraMan);
}

// A tip shown before play, with the confirm prompt at the bottom.
void TipScreen(const Screen& s, int tip)
{
    s.Fit();
    s.Make(0, 0, obj::o_TransitionIn);
    const double cx = s.ViewWidth() / 2, cy = s.ViewHeight() / 2;
    s.Make(0, 0, obj::o_ScreenFilter);
    // The tip sits at a quarter of the view height plus 30. For example, a 270-high view gives cy
    // 135 and places the tip at y 97.5.
    s.Make(cx, cy / 2 + 30, tip);
    s.Make(0, 0, obj::o_CameraMan);
    s.MakeLater(s.CentreX(), s.Bottom() - 30, obj::o_FlashingConfirmLabel, kLabelDelay);
}

// The values one run starts from; what the menus chose stays.
void ResetRunValues()
{
    // Each pair is set on o_GlobalVars, and the values repeat that object's create event, so a
    // changed start value belongs in both places. The selected level, endless mode, leaderboard
    // id, first-play flag and free boss continue are not listed and keep their values.
    const struct {
        const CodeVariableRef* variable;
        double value;
    } kRunValues[] = {
        {&gv::currCoins, 0},          {&gv::startScrollingOnContinue, 0}, {&gv::coinContinued, 0},
        {&gv::videoContinued, 0},     {&gv::coinModifier, 1},             {&gv::scrollSpeedModifier, 1},
        {&gv::lostGame, 0},           {&gv::countinueCount, 0},           {&gv::flashPosX, -100000},
        {&gv::flashPosY, -100000},    {&gv::continueCostPercentage, 0.2},
    };
    for (const auto& run : kRunValues)
        game::SetOf(obj::o_GlobalVars, *run.variable, run.value);
}

}  // namespace

void kwl_Room_init_Create(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const Screen s(self, other);
    // The view is fitted before any manager is made, and randomize then seeds the random numbers
    // for the session.
    s.Fit();
    game::Call(bi::randomize, self, other);
    game::Call(bi::device_mouse_dbclick_enable, self, other, {0});
    // The managers, in the order each one's creation reads the ones before.
    s.MakeAll({obj::o_InputSystem, obj::o_SaveData, obj::o_TextManager, obj::o_CharacterData, obj::o_DtUpdater,
               obj::o_GlobalVars, obj::o_HighscoreManager});
    game::Call(bi::display_reset, self, other, {0, 0});
    game::CallScript(scr::adjust_volume, self, other);
    // Leaves straight away, since this room only sets things up.
    game::Call(bi::room_goto_next, self, other);
}

void kwl_Room_splash_Create(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const Screen s(self, other);
    s.Fit();
    s.MakeAll({obj::o_ScreenFilter, obj::o_SplashLogo});
}

void kwl_Room_intro_Create(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const Screen s(self, other);
    // Corner ids are switched on for the intro; the title room switches them off again.
    game::Call(bi::shader_enable_corner_id, self, other, {1});
    s.Fit();
    s.MakeAll({obj::o_ScreenFilter, obj::o_CameraMan});
}

void kwl_RoomCC_intro_0_Create(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // Creation code for one placed intro instance: it is drawn one depth further back than it was
    // placed.
    game::Set(self, bv::depth, game::Get(self, bv::depth).Real() + 1);
}

void kwl_Room_title_Create(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const Screen s(self, other);
    game::Call(bi::shader_enable_corner_id, self, other, {0});
    s.Fit();
    s.MakeAll({obj::o_ScreenFilter, obj::o_Title, obj::o_CameraMan});
    game::CallScript(scr::stop_music_immediate, self, other);
    // The scripted music is stopped first, then every sound the engine is playing.
    game::Call(bi::audio_stop_all, self, other);
    // The next track starts whatever played before.
    if (s.Exists(obj::o_MusicMan))
        game::SetOf(obj::o_MusicMan, gv::mMusicType, kNoone);
}

void kwl_Room_charselect_Create(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const Screen s(self, other);
    s.Fit();
    s.MakeAll({obj::o_ScreenFilter, obj::o_CameraMan, obj::o_CoinLabel});
    s.MakeLater(s.Right() - 6, 12, obj::o_OptionsLabel, kLabelDelay);
    s.MakeLater(s.Right() - 6, 28, obj::o_GoBackLabel, kSecondLabelDelay);
    // Reaching character select ends the first-play state.
    game::SetOf(obj::o_GlobalVars, gv::firstPlay, 0);
    s.Make(0, 0, obj::o_TransitionIn);
    s.Make(s.CentreX(), 0.4 * s.ViewHeight() + 14, obj::o_CharacterName);
    const int32_t display = s.Make(0, 0.4 * s.ViewHeight(), obj::o_CharacterDisplay);
    // The display's y is read back after creation and used as the anchor for the button,
    // description and medal below it.
    const double displayY = Num(display, bv::y);
    // Centred on the screen's middle line by the width of its video picture.
    const double buttonWidth = game::Call(bi::sprite_get_width, self, other, {spr::spr_217}).Real();
    const int32_t adButton = s.Make(s.CentreX() - buttonWidth / 2, displayY + 75, obj::o_CoinAdButton);
    // The coin ad button starts inactive.
    game::SetOf(adButton, gv::mActive, 0);
    const int32_t description = s.Make(s.CentreX(), displayY + 80, obj::o_CharacterDescription);
    // The caption is the description stored, in o_CharacterData's map, under the saved character
    // name.
    game::SetOf(description, gv::mCaption,
                game::Call(bi::ds_map_find_value, self, other,
                           {game::GetOf(obj::o_CharacterData, gv::characterDescriptions),
                            game::GetOf(obj::o_SaveData, gv::charName)}));
    s.Make(s.CentreX() + 30, displayY - 60, obj::o_MedalDisplay);
    s.Make(0, 0, obj::o_SpikyBG);
    s.MakeLater(s.CentreX(), s.Bottom() - 30, obj::o_FlashingConfirmLabel, kLabelDelay);
    // The unlock prompt waits, deactivated, until a locked character shows.
    const int32_t unlock = s.Make(s.CentreX(), s.Bottom() - 30, obj::o_ShinyUnlock);
    game::Call(bi::instance_deactivate_object, self, other, {unlock});
}

void kwl_Room_levelselect_Create(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const Screen s(self, other);
    s.Fit();
    s.MakeAll({obj::o_ScreenFilter, obj::o_CameraMan, obj::o_LevelSelector, obj::o_TransitionIn,
               obj::o_VerticalSpikyLeftBG, obj::o_VerticalSpikyRightBG});
    MapPrompts(s);
    // is_endless_ready decides between the open and the locked endless button, both placed the
    // same way.
    const bool open = game::CallScript(scr::is_endless_ready, self, other).Bool();
    // Its bottom-right corner 10 pixels in from the right, 30 up from the bottom.
    const int32_t button = s.Make(s.Right() - 10, s.Bottom() - 30, open ? obj::o_ToEndlessButton : obj::o_ToEndlessLocked);
    // Example: with a 40 by 20 sprite and the right edge at 320, the button moves from x 310 to x
    // 270.
    Move(button, -Num(button, bv::sprite_width), -Num(button, bv::sprite_height));
    game::CallScript(scr::play_music, self, other, {snd::mus_28});
}

void kwl_Room_endless_Create(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const Screen s(self, other);
    s.Fit();
    s.MakeAll({obj::o_ScreenFilter, obj::o_CameraMan, obj::o_TransitionIn});
    MapPrompts(s);
    s.Make(s.CentreX(), s.CentreY() + 16, obj::o_EndlessModeLabel);
    const int32_t button = s.Make(s.CentreX(), s.CentreY() - 20, obj::o_EndlessLevelButton);
    // Moved left by half its sprite width, so the button is centred on the screen's middle.
    Move(button, -Num(button, bv::sprite_width) / 2, 0);
    game::CallScript(scr::play_music, self, other, {snd::mus_28});
}

void kwl_Room_instructions_Create(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    LogicScreen(Screen(self, other), obj::o_InstructionLogic);
}

void kwl_Room_halloffame_Create(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    LogicScreen(Screen(self, other), obj::o_HallOfFameLogic);
}

void kwl_Room_tutorial_Create(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    TipScreen(Screen(self, other), obj::o_Tutorial);
}

void kwl_Room_wrappingtutorial_Create(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    TipScreen(Screen(self, other), obj::o_WrappingTutorial);
}

void kwl_Room_game_Create(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const Screen s(self, other);
    s.Fit();
    // Run values are reset before any game object below is created.
    ResetRunValues();
    // mControllerLostEvent starts each run at 0.
    game::SetOf(obj::o_InputSystem, gv::mControllerLostEvent, 0);
    s.MakeAll({obj::o_ScreenFilter, obj::o_GameLogic, obj::o_CameraMan, obj::o_HitFxPool, obj::o_TransitionIn});
    const double os = game::Get(self, bv::os_type).Real();
    // The touch indicator is added only on these two platforms. It is created after the transition
    // and before the letterbox and player path.
    if (game::Equal(os, kOsIos) || game::Equal(os, kOsAndroid))
        s.Make(0, 0, obj::o_TouchIndicator);
    s.MakeAll({obj::o_Letterbox, obj::o_PlayerPath});
    // Playing the character named Tallow sets the free boss continue. Any other character leaves
    // the flag as it was.
    if (game::Equal(game::GetOf(obj::o_SaveData, gv::charName), "Tallow"))
        game::SetOf(obj::o_GlobalVars, gv::freeBossContinue, 1);
}

void kwl_Room_ending_Create(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const Screen s(self, other);
    // pause and dtModifier are set back so that dt runs in this room, whatever state the game room
    // left them in.
    game::SetGlobal(gv::pause, 0);
    game::SetGlobal(gv::dtModifier, 1);
    s.Fit();
    game::SetOf(obj::o_SaveData, gv::playCutscene, 1);
    s.MakeAll({obj::o_ScreenFilter, obj::o_CameraMan, obj::o_Letterbox});
    // The platform is placed 4 pixels left of the play space's left edge and 9.4 above its bottom.
    s.Make(s.Script(scr::get_gamespace_left) - 4, s.Script(scr::get_gamespace_bottom) - 9.4, obj::o_Platform);
    s.Make(0, 0, obj::o_WhiteScreenIn);
}

void kwl_Room_macroreward_Create(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const Screen s(self, other);
    s.Fit();
    const double cx = s.ViewWidth() / 2, cy = s.ViewHeight() / 2;
    s.Make(0, 0, obj::o_ScreenFilter);
    s.Make(cx, cy, obj::o_RewardsBar);
    s.Make(cx, cy + 40, obj::o_RewardsMsg);
    s.Make(0, 0, obj::o_CameraMan);
}

// Nothing is created in this room.
void kwl_Room___reserved_room_14_Create(CInstance*, CInstance*) { GAME_ROUTINE(); }

void kwl_Room_temp_Create(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const Screen s(self, other);
    s.Fit();
    s.MakeAll({obj::o_ScreenFilter, obj::o_CameraMan, obj::o_TransitionIn, obj::o_Letterbox});
    const double cx = s.CentreX(), cy = s.CentreY();
    s.Make(cx, cy, obj::o_Player);
    // The platform centred under the player; one that has not measured
    // itself stays where it was made rather than ending the game.
    const int32_t platform = s.Make(cx, cy + 40, obj::o_Platform);
    // Example: a platform width of 64 moves the platform from cx to cx − 32.1.
    const game::Value width = game::GetOf(platform, gv::platformWidth);
    if (!width.IsUndefined())
        Move(platform, -(width.Real() / 2 + 0.1), 0);
    // The score lists stand 103 pixels right and 278 pixels left of the centre, both at y 80.
    s.Make(cx + 103, 80, obj::o_GlobalScoreList);
    s.Make(cx - 278, 80, obj::o_FriendScoreList);
}
