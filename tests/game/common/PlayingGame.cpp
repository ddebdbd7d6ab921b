/*
 * Runs the built game for the tests through its real start-up. SetUp lets pads be read without
 * focus, and Start runs the first frame, fills in the persistent managers the first room would
 * make, and switches to windowed play. Each Frame pumps the window's messages and then runs one
 * frame. Keys and typed text are SDL events pushed onto the queue, pads are SDL virtual joysticks,
 * and TearDown detaches the pads after the base teardown.
 */
#include "tests/game/common/PlayingGame.h"

#include <cstring>

#include "game/effects/Viewport.h"
#include "game/foundation/Text.h"
#include "runner/room/CommandInstance.h"
#include "runner/object/InstanceList.h"
#include "runner/platform/EventPump.h"
#include "runner/platform/Window.h"
#include "runner/core/ProgramPaths.h"
#include "runner/startup/FrameLoop.h"

GAME_BUILTIN(ds_map_create)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(room_goto)
GAME_BUILTIN(window_set_fullscreen)
GAME_BUILTIN_VARIABLE(mTexts)
GAME_BUILTIN_VARIABLE(locales)
GAME_BUILTIN_VARIABLE(localeIndex)

namespace game_test {

namespace {

// An ASSERT here returns only from this helper, so a refused push fails the test but the calling
// code carries on; SDL_PushEvent gives 1 only when the event was queued.
void Push(SDL_Event& event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

void PushKey(Uint32 type, SDL_Keycode key)
{
    // Zero-initialised, so the modifiers, repeat flag and timestamp are all zero; the scancode is
    // taken from the keycode so readers of either see the same key.
    SDL_Event event{};
    event.type = type;
    event.key.windowID = SDLWindow_Id();
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    Push(event);
}

}  // namespace

void PlayingGame::SetUp()
{
    // The game's own save area must exist before anything starts, or saves would land outside the
    // test's area.
    ASSERT_TRUE(saveArea_.Made());
    // The test's window is hidden and never has the focus: pads are read
    // all the same.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The hint is set first, before the joystick and controller subsystems start.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
}

void PlayingGame::TearDown()
{
    // The base teardown runs first; the pads are closed and detached before their subsystem quits.
    GameRunTest::TearDown();
    DetachPads();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

void PlayingGame::Start()
{
    StartGame();
    Frame();
    // The managers a player reads at its creation and the frame time, as
    // the first room makes them (persistent: they stay from room to room).
    for (const int manager : {obj::o_SaveData, obj::o_CharacterData, obj::o_DtUpdater, obj::o_GlobalVars})
        if (First(manager) == nullptr)
            Create(manager);
    // This needs o_SaveData, which the loop above creates if the first room did not.
    PlayInAWindow();
}

void PlayingGame::PlayInAWindow()
{
    // A new save starts in full screen, which on the test display would
    // stretch the 569 x 320 frame to 1024 x 768: the tests play as a player
    // who chose a window, one frame pixel to one room pixel.
    CInstance* save = First(obj::o_SaveData);
    // The saved preference is set to 0 as well, so the save agrees with the window it gets. The
    // viewport script then resizes for the windowed frame, and the Frame applies it.
    game::Set(save, gv::fullscreen, 0);
    game::Call(bi::window_set_fullscreen, save, save, {false});
    game::Run(kwl_Script_adjust_viewport, save, save);
    Frame();
}

void PlayingGame::Frame()
{
    // Messages come first, so events pushed since the last frame reach this frame's steps.
    ProcessMessages();
    Run_Frame();
}

void PlayingGame::GoTo(int room)
{
    game::Call(bi::room_goto, nullptr, nullptr, {room});
    Frame();
}

void PlayingGame::KeyDown(SDL_Keycode key, const char* typed)
{
    PushKey(SDL_KEYDOWN, key);
    if (typed == nullptr)
        return;
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = SDLWindow_Id();
    // Copies at most the buffer size less one byte; the zeroed event keeps the last byte as the
    // terminator, and longer text is cut short.
    std::strncpy(event.text.text, typed, sizeof event.text.text - 1);
    Push(event);
}

void PlayingGame::KeyUp(SDL_Keycode key) { PushKey(SDL_KEYUP, key); }

SDL_Joystick* PlayingGame::AttachPad()
{
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = Uint16(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    desc.naxes = 6;
    desc.nbuttons = 15;
    desc.name = "Virtual Controller";
    // EXPECT rather than ASSERT, so a failed attach still returns. Its negative index then makes
    // SDL_JoystickOpen fail too, and the caller gets null.
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    EXPECT_NE(pad, nullptr) << SDL_GetError();
    return pad;
}

void PlayingGame::DetachPads()
{
    // Walks backwards because detaching a device shifts the indices above it down by one.
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i) {
        if (!SDL_JoystickIsVirtual(i))
            continue;
        // An open handle is closed before its device is detached.
        if (SDL_Joystick* pad = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(i)))
            SDL_JoystickClose(pad);
        SDL_JoystickDetachVirtual(i);
    }
}

CInstance* PlayingGame::Create(int object)
{
    CInstance* instance = Command_InstanceCreate(object, 0, 0);
    EXPECT_NE(instance, nullptr) << object;
    return instance;
}

CInstance* PlayingGame::First(int object)
{
    return Instance_FindById(game::Call(bi::instance_find, nullptr, nullptr, {object, 0}).Int());
}

CInstance* PlayingGame::AddEnglishTexts()
{
    static const char* const kLocales[] = {"en", "fr", "ru", "it", "de", "es", "br", "tr", "cn", "tw", "jp", "kr"};
    CInstance* manager = Create(obj::o_TextManager);
    // The text map is made before the locale table and the load, which fill it.
    game::Set(manager, bv::mTexts, game::Call(bi::ds_map_create, manager, manager));
    // 12 codes at indices 0 to 11, so index 0 selects "en", the locale that is then loaded.
    for (int i = 0; i < 12; ++i)
        game::Set(manager, bv::locales, kLocales[i], i);
    game::Set(manager, bv::localeIndex, 0);
    game::Run(kwl_Script_load_text, nullptr, nullptr, {"en"});
    return manager;
}

double PlayingGame::Real(CInstance* instance, const CodeVariableRef& variable)
{
    return game::Get(instance, variable).Real();
}

std::string PlayingGame::Text(CInstance* instance, const CodeVariableRef& variable)
{
    return game::Get(instance, variable).Text();
}

double Answer(CompiledScriptFn script, CInstance* self)
{
    return game::Run(script, self, self).Real();
}

}  // namespace game_test
