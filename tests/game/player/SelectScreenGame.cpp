#include "tests/game/player/SelectScreenGame.h"

#include <iterator>

#include "game/foundation/InstanceCompat.h"
#include "game/player/CharacterData.h"
#include "runner/object/InstanceList.h"

GAME_BUILTIN(camera_get_view_height)
GAME_BUILTIN(ds_list_add)
GAME_BUILTIN(file_delete)
GAME_BUILTIN(file_exists)
GAME_BUILTIN(instance_deactivate_object)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(instance_number)
GAME_BUILTIN(ds_map_find_value)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(view_camera)

namespace player_test {

namespace {

const char* const kCharacters[] = {"Player",        "Biker",  "CaptainGinger", "Mummy",    "Silhouette",
                                   "MisterCottons", "Snappy", "Kong",          "SallyNox", "Potatoman",
                                   "Unicorn",       "Blobert", "Motoko"};

CInstance* FirstOf(int object)
{
    return Instance_FindById(game::Call(bi::instance_find, nullptr, nullptr, {object, 0}).Int());
}

CInstance* Save() { return FirstOf(obj::o_SaveData); }

game::Value Make(double x, double y, int object)
{
    return game::Run(kwl_Script_instance_create, nullptr, nullptr, {x, y, object});
}

bool Missing(int object) { return FirstOf(object) == nullptr; }

}  // namespace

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
    Frame();
    // The managers, as the first room makes them.
    for (const int manager : {obj::o_SaveData, obj::o_CharacterData, obj::o_GlobalVars})
        if (Missing(manager))
            Create(manager);
}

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
    // What the room's code makes, in its order, where it has not.
    const double centre = Centre();
    const double rowY =
        0.4 * game::Call(bi::camera_get_view_height, nullptr, nullptr, {game::Get(Save(), bv::view_camera, 0)}).Real();
    if (Missing(obj::o_CoinLabel))
        Make(0, 0, obj::o_CoinLabel);
    if (Missing(obj::o_CharacterName))
        Make(centre, rowY + 14, obj::o_CharacterName);
    if (Missing(obj::o_CharacterDisplay)) {
        Make(0, rowY, obj::o_CharacterDisplay);
        const game::Value box = Make(centre, rowY + 80, obj::o_CharacterDescription);
        const game::Value descriptions = game::GetOf(obj::o_CharacterData, gv::characterDescriptions);
        const game::Value current = game::Get(Save(), gv::charName);
        game::SetOf(box.Int(), gv::mCaption, game::Call(bi::ds_map_find_value, nullptr, nullptr, {descriptions, current}));
        Make(centre + 30, rowY - 60, obj::o_MedalDisplay);
        Make(0, 0, obj::o_SpikyBG);
        Make(centre, 290, obj::o_FlashingConfirmLabel);
        const game::Value prompt = Make(centre, 290, obj::o_ShinyUnlock);
        game::Call(bi::instance_deactivate_object, nullptr, nullptr, {prompt});
    }
}

void SelectScreenGame::Step(double seconds) { Step(seconds, seconds); }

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

CInstance* SelectScreenGame::Sprite(int index)
{
    return Instance_FindById(game::Get(Carousel(), gv::mSprites, index).Int());
}

double SelectScreenGame::Count(int object)
{
    return game::Call(bi::instance_number, nullptr, nullptr, {object}).Real();
}

bool SelectScreenGame::FileSaved() { return game::Call(bi::file_exists, nullptr, nullptr, {"save.sav"}).Bool(); }

void SelectScreenGame::ForgetSaveFile() { game::Call(bi::file_delete, nullptr, nullptr, {"save.sav"}); }

std::vector<std::string> SelectScreenGame::Characters()
{
    return std::vector<std::string>(std::begin(kCharacters), std::end(kCharacters));
}

}  // namespace player_test
