#include "tests/game/world/LevelRun.h"

GAME_BUILTIN(layer_get_id)
GAME_BUILTIN(layer_get_vspeed)
GAME_BUILTIN(layer_background_get_id)
GAME_BUILTIN(layer_background_get_sprite)
GAME_BUILTIN(random_set_seed)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace level_run {

namespace {

constexpr double kSeed = 4141;
constexpr double kBlock = 16;

game::Value BackgroundLayer() { return game::Call(bi::layer_get_id, nullptr, nullptr, {"Background"}); }

}  // namespace

void LevelRun::SetUp()
{
    // Every step lasts a 60th of a second on the game clock, as the room's
    // speed paces play, without waiting for it in real time.
    extraArgs_ = {"--fixed-step"};
    PlayingGame::SetUp();
    Start();
}

void LevelRun::Prepare(double level, bool endless)
{
    CInstance* globals = First(obj::o_GlobalVars);
    game::Set(globals, gv::selectedLevelIndex, level);
    game::Set(globals, gv::isEndless, endless);
    game::Set(globals, gv::scrollSpeedModifier, 1);
    // The band above the play area, as the viewport set-up leaves it on a
    // screen of the game's own shape.
    if (game::Global(gv::topOffset).IsUndefined())
        game::SetGlobal(gv::topOffset, 0);
    game::Call(bi::random_set_seed, nullptr, nullptr, {kSeed});
    GoTo(rm::game);
    // The run as it stands once its opening wipe and start label have gone:
    // the wipe holds the game paused for 0.6 s and the label for its first
    // 1.5 s (the wipe's Destroy lets go of the pause it holds).
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_TransitionIn});
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_GameStartLabel, false});
    game::SetGlobal(gv::pause, 0);
}

CInstance* LevelRun::Enter(double level, bool endless)
{
    Prepare(level, endless);
    if (First(obj::o_GameLogic) == nullptr)
        Create(obj::o_GameLogic);
    if (First(obj::o_PlayerPath) == nullptr)
        Create(obj::o_PlayerPath);
    logic_ = First(obj::o_GameLogic);
    // The distance counter's start, where its own code does not set it yet.
    if (CInstance* counter = First(obj::o_DistanceCounter))
        for (const CodeVariableRef* metres : {&gv::mBottomMeters, &gv::mPlayerMeters})
            if (game::Get(counter, *metres).IsUndefined())
                game::Set(counter, *metres, 0);
    return logic_;
}

double LevelRun::Step()
{
    Frame();
    return Global(gv::dt);
}

void LevelRun::ClearRun()
{
    for (int32_t object : {obj::o_GameLogic, obj::o_PlatformSpawner, obj::o_Scrollables, obj::o_Player, obj::o_SpikeDown,
                           obj::o_SpikeUp, obj::o_DistanceCounter, obj::o_GameStartLabel})
        game::Call(bi::instance_destroy, nullptr, nullptr, {object, false});
    logic_ = nullptr;
}

void LevelRun::QuietCourse()
{
    for (int32_t object : {obj::o_Player, obj::o_Scrollables, obj::o_BaseTile, obj::o_Enemy, obj::o_Flag})
        game::Call(bi::instance_destroy, nullptr, nullptr, {object, false});
    game::Set(First(obj::o_PlatformSpawner), gv::mDistSpawnInterval, 1e9);
}

CInstance* LevelRun::PlayerOnFloor(double px, double top)
{
    // The test's player stands alone: the one the course opened with goes.
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_Player, false});
    for (double wx = px - 4 * kBlock; wx <= px + 4 * kBlock; wx += kBlock) {
        CInstance* wall = Create(obj::o_Wall);
        game::Set(wall, bv::x, wx);
        game::Set(wall, bv::y, top);
    }
    CInstance* player = Create(obj::o_Player);
    game::Set(player, bv::x, px);
    game::Set(player, bv::y, top - 1);
    return player;
}

double LevelRun::Global(const CodeVariableRef& variable) { return game::Global(variable).Real(); }

double LevelRun::BackgroundSpeed()
{
    return game::Call(bi::layer_get_vspeed, nullptr, nullptr, {BackgroundLayer()}).Real();
}

double LevelRun::BackgroundSprite()
{
    const game::Value element = game::Call(bi::layer_background_get_id, nullptr, nullptr, {BackgroundLayer()});
    return game::Call(bi::layer_background_get_sprite, nullptr, nullptr, {element}).Real();
}

}  // namespace level_run
