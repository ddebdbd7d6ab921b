/*
 * Starts the built game for the select-screen tests and gives them control of its frames. The
 * runner is started at fixed steps with pacing off, and any of the save, character and globals
 * managers still missing are created. English texts and character descriptions are loaded, then
 * the frame-time manager is destroyed, so each Step writes dt and dt2 itself before running one
 * Frame. The save-data helpers write straight into the o_SaveData instance, which Enter's room
 * code then reads to build the screen. A press is pushed as SDL mouse events at a button's centre
 * in window pixels, and the next Frame reads it.
 */
#include "tests/game/player/SelectScreenGame.h"

#include <iterator>

#include "game/foundation/InstanceCompat.h"
#include "game/foundation/CharacterData.h"
#include "runner/object/InstanceList.h"
#include "runner/platform/Window.h"
#include "tests/game/GamePaths.h"

GAME_BUILTIN(camera_get_view_x)
GAME_BUILTIN(camera_get_view_y)
GAME_BUILTIN(ds_list_add)
GAME_BUILTIN(file_delete)
GAME_BUILTIN(file_exists)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(instance_number)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(sprite_width)
GAME_BUILTIN_VARIABLE(sprite_height)
GAME_BUILTIN_VARIABLE(view_camera)

namespace player_test {

namespace {

// Thirteen names, "Player" first and "Motoko" last; Characters() hands back a fresh copy of this
// list on every call.
const char* const kCharacters[] = {"Player",        "Biker",  "CaptainGinger", "Mummy",    "Silhouette",
                                   "MisterCottons", "Snappy", "Kong",          "SallyNox", "Potatoman",
                                   "Unicorn",       "Blobert", "Motoko"};

// instance_find with index 0 gives the id of the object's first instance, and Instance_FindById
// turns that id into a pointer; Missing treats a null pointer as no instance.
CInstance* FirstOf(int object)
{
    return Instance_FindById(game::Call(bi::instance_find, nullptr, nullptr, {object, 0}).Int());
}

CInstance* Save() { return FirstOf(obj::o_SaveData); }

bool Missing(int object) { return FirstOf(object) == nullptr; }

}  // namespace

// The order matters: the command line with --fixed-step is parsed before the subsystems start, and
// pacing is switched off so each Frame runs as soon as it is called. started_ is set before the
// asserts, so it is already set when a failed start-up makes them return early.
void SelectScreenGame::StartFixedSteps()
{
    CodeLink_Current = nullptr;
    ParseCommandLine(std::vector<std::string>{"runner", "-game", GAME_DATA_FILE, "--fixed-step"}, false);
    KeepVideoUp();
    ASSERT_TRUE(Runner_InitSubsystems());
    FrameDisplay.pacing = false;
    Run_ExitCode = 0;
    StartupSequence();
    started_ = true;
    ASSERT_EQ(Run_ExitCode, 0) << Wad_LoadError();
    ASSERT_EQ(Run_Running, 1) << Wad_LoadError();
    // One frame runs first, and each manager is then created only if that frame left it missing,
    // so none is made twice.
    Frame();
    // The managers, as the first room makes them.
    for (const int manager : {obj::o_SaveData, obj::o_CharacterData, obj::o_GlobalVars})
        if (Missing(manager))
            Create(manager);
    PlayInAWindow();
}

// The English texts go in before load_character_description, which reads them. The frame-time
// manager is destroyed only if one exists, so the dt and dt2 written by Step are the values the
// objects see.
void SelectScreenGame::SetUp()
{
    PlayingGame::SetUp();
    StartFixedSteps();
    AddEnglishTexts();
    // The names and descriptions in English, as the text manager's first
    // load leaves them.
    game::Run(kwl_Script_load_character_description, nullptr, nullptr);
    if (!Missing(obj::o_DtUpdater))
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_DtUpdater});
    Step();
}

void SelectScreenGame::Coins(double coins) { game::Set(Save(), gv::coins, coins); }

void SelectScreenGame::Unlock(const char* name)
{
    game::Call(bi::ds_list_add, nullptr, nullptr, {game::Get(Save(), gv::unlockedCharacters), name});
}

void SelectScreenGame::BeatBoss(const char* name)
{
    game::Call(bi::ds_list_add, nullptr, nullptr, {game::Get(Save(), gv::beatenBossCharacters), name});
}

void SelectScreenGame::Current(const char* name) { game::Set(Save(), gv::charName, name); }

void SelectScreenGame::Enter()
{
    GoTo(rm::charselect);
    ASSERT_NE(Carousel(), nullptr) << "the room's code builds the screen";
}

// With the default step of 1/60 s, the prompt made a quarter of a second in comes after about 15
// steps. The guard gives up after 60 steps, and the assert then fails.
void SelectScreenGame::Settle()
{
    // The confirm prompt is made a quarter of a second in.
    for (int guard = 0; Missing(obj::o_FlashingConfirmLabel) && guard < 60; ++guard)
        Step();
    ASSERT_FALSE(Missing(obj::o_FlashingConfirmLabel));
}

// Example: a button at room x 100 that is 64 wide, with the view's left edge at 20, is pressed at
// window x 100 + 32 - 20 = 112. Fractions are cut off by int().
void SelectScreenGame::Hold(CInstance* button)
{
    // One frame pixel to one room pixel: the window point is the room point
    // less the view's corner.
    const game::Value camera = game::Get(Save(), bv::view_camera, 0);
    const double left = game::Call(bi::camera_get_view_x, nullptr, nullptr, {camera}).Real();
    const double top = game::Call(bi::camera_get_view_y, nullptr, nullptr, {camera}).Real();
    const double x = game::Get(button, bv::x).Real() + game::Get(button, bv::sprite_width).Real() / 2;
    const double y = game::Get(button, bv::y).Real() + game::Get(button, bv::sprite_height).Real() / 2;
    // The pointer moves onto the point before the button goes down, so the press happens over the
    // button. held_ stores the point so that LetGo releases in the same place.
    Mouse(SDL_MOUSEMOTION, int(x - left), int(y - top));
    Mouse(SDL_MOUSEBUTTONDOWN, int(x - left), int(y - top));
    held_ = {int(x - left), int(y - top)};
}

void SelectScreenGame::LetGo() { Mouse(SDL_MOUSEBUTTONUP, held_.first, held_.second); }

// Only one member of the event union is filled: motion for a move, button for a press or release.
// A failed SDL_PushEvent fails the test with SDL's error text.
void SelectScreenGame::Mouse(Uint32 type, int x, int y)
{
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.windowID = SDLWindow_Id();
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.windowID = SDLWindow_Id();
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
    }
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// The same length is used for both real and game time.
void SelectScreenGame::Step(double seconds) { Step(seconds, seconds); }

// dt2 is the real time and dt the game time, so Step(1.0 / 60, 0) is a frame in which real time
// passes but the game stands still.
void SelectScreenGame::Step(double realSeconds, double gameSeconds)
{
    game::SetGlobal(gv::dt2, realSeconds);
    game::SetGlobal(gv::dt, gameSeconds);
    Frame();
}

void SelectScreenGame::Steps(int count)
{
    for (int i = 0; i < count; ++i)
        Step();
}

double SelectScreenGame::Centre() { return game::CallScript(scr::get_screencenter_x, nullptr, nullptr).Real(); }

// Entry `index` of the carousel's mSprites holds an instance id, which is turned back into an
// instance.
CInstance* SelectScreenGame::Sprite(int index)
{
    return Instance_FindById(game::Get(Carousel(), gv::mSprites, index).Int());
}

double SelectScreenGame::Count(int object)
{
    return game::Call(bi::instance_number, nullptr, nullptr, {object}).Real();
}

// Both this and ForgetSaveFile use the name "save.sav", so a test can delete the file first and
// then check whether an unlock wrote it.
bool SelectScreenGame::FileSaved() { return game::Call(bi::file_exists, nullptr, nullptr, {"save.sav"}).Bool(); }

void SelectScreenGame::ForgetSaveFile() { game::Call(bi::file_delete, nullptr, nullptr, {"save.sav"}); }

std::vector<std::string> SelectScreenGame::Characters()
{
    return std::vector<std::string>(std::begin(kCharacters), std::end(kCharacters));
}

}  // namespace player_test
