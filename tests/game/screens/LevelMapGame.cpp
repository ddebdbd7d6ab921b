/*
 * Implements the level-map fixture. SetUp starts the game at fixed steps with English texts,
 * Progress writes the save's three progress fields, and Enter goes to a room, removes the opening
 * transition and unpauses. Input is fed as SDL events pushed into the queue for the next Frame to
 * read. The other helpers read instances, the game's own scripts and assets through builtins. In
 * each test Progress comes before Enter, as the map is built from the save when its room starts.
 */
#include "tests/game/screens/LevelMapGame.h"

#include "game/screens/LevelButtonPlaces.h"
#include "runner/object/InstanceList.h"
#include "runner/platform/Window.h"
#include "runner/run/RoomSwitch.h"

GAME_BUILTIN(asset_get_index)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_number)
GAME_BUILTIN(layer_background_get_id)
GAME_BUILTIN(layer_background_get_sprite)
GAME_BUILTIN(layer_get_id)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace screens_test {

void LevelMapGame::SetUp()
{
    // Set before the base SetUp and Start, so the game is launched with fixed steps.
    extraArgs_ = {"--fixed-step"};
    PlayingGame::SetUp();
    Start();
    AddEnglishTexts();
}

void LevelMapGame::Progress(double levelProgress, double unlockedLevels, double lastPlayedLevel)
{
    game::Set(Save(), gv::levelProgress, levelProgress);
    game::Set(Save(), gv::unlockedLevels, unlockedLevels);
    game::Set(Save(), gv::lastPlayedLevel, lastPlayedLevel);
}

void LevelMapGame::Enter(int room)
{
    GoTo(room);
    // An ASSERT here returns only from Enter; the calling test goes on after it.
    ASSERT_EQ(Run_CurrentRoomIndex, room);
    // Destroyed before any Frame runs, so the map never waits on it.
    DestroyAll(obj::o_TransitionIn);
    // Unpaused explicitly, since a previous case in the same test may have left global.pause at 1.
    game::SetGlobal(gv::pause, 0);
}

void LevelMapGame::Steps(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
}

void LevelMapGame::Press(SDL_Keycode key)
{
    KeyDown(key);
    Frame();
    KeyUp(key);
    Frame();
}

namespace {

void PushMapMotion(double x, double y)
{
    // Zero-initialised so every field not set below is 0.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDLWindow_Id();
    // Truncated to whole pixels, e.g. 60.7 becomes 60.
    motion.motion.x = int(x);
    motion.motion.y = int(y);
    // The ASSERT returns only from this helper; the caller goes on after a failed push.
    ASSERT_EQ(SDL_PushEvent(&motion), 1) << SDL_GetError();
}

void PushMapMouse(Uint32 type, double x, double y)
{
    // A motion to the same point goes first, so the pointer is already there when the button event
    // is read.
    PushMapMotion(x, y);
    SDL_Event event{};
    event.type = type;
    event.button.windowID = SDLWindow_Id();
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = int(x);
    event.button.y = int(y);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

}  // namespace

void LevelMapGame::MouseDown(double x, double y) { PushMapMouse(SDL_MOUSEBUTTONDOWN, x, y); }

void LevelMapGame::MouseUp(double x, double y) { PushMapMouse(SDL_MOUSEBUTTONUP, x, y); }

void LevelMapGame::MouseMove(double x, double y) { PushMapMotion(x, y); }

CInstance* LevelMapGame::Button(int level)
{
    // Element `level` of the selector's mButtons holds an instance id, which is resolved through
    // the instance list.
    return Instance_FindById(game::Get(Selector(), gv::mButtons, level).Int());
}

int LevelMapGame::Count(int object) { return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int(); }

// Given an object index, instance_destroy removes every instance of that object.
void LevelMapGame::DestroyAll(int object) { game::Call(bi::instance_destroy, nullptr, nullptr, {object}); }

double LevelMapGame::X(CInstance* instance) { return game::Get(instance, bv::x).Real(); }

double LevelMapGame::Y(CInstance* instance) { return game::Get(instance, bv::y).Real(); }

double LevelMapGame::Sprite(CInstance* instance) { return game::Get(instance, bv::sprite_index).Real(); }

double LevelMapGame::CentreX(int level)
{
    // Uses the game's own script, so tests compare against the layout the map itself computes.
    return game::Run(kwl_Script_get_level_button_centerX, nullptr, nullptr, {level}).Real();
}

double LevelMapGame::CentreY(int level)
{
    return game::Run(kwl_Script_get_level_button_centerY, nullptr, nullptr, {level}).Real();
}

double LevelMapGame::Backdrop()
{
    // Reads through three steps: the layer's id by name, then its background element, then that
    // element's sprite.
    const game::Value layer = game::Call(bi::layer_get_id, nullptr, nullptr, {"Background"});
    const game::Value background = game::Call(bi::layer_background_get_id, nullptr, nullptr, {layer});
    return game::Call(bi::layer_background_get_sprite, nullptr, nullptr, {background}).Real();
}

int LevelMapGame::Asset(const char* name)
{
    return game::Call(bi::asset_get_index, nullptr, nullptr, {name}).Int();
}

}  // namespace screens_test
