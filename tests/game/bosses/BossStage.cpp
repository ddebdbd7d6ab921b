#include "tests/game/bosses/BossStage.h"

#include "game/player/PlayerStates.h"
#include "runner/object/InstanceList.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_number)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(random_set_seed)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace boss_test {

namespace {

constexpr double kSpawnerWait = 3.25;  // past the spawner's three seconds in one step
constexpr double kViewCentre = 284.5;  // of the play room's 569-pixel view
constexpr double kOutOfReach = -5000;

double Answer(int32_t script) { return game::CallScript(script, nullptr, nullptr).Real(); }

}  // namespace

void BossStage::SetUp()
{
    PlayingGame::SetUp();
    // Fixed steps, so that what runs on the measured frame time (the
    // opening wipe, tweens) takes the same course in every run.
    extraArgs_ = {"--fixed-step"};
    Start();
    GoTo(rm::game);
    // The run as it stands once the opening wipe (whose Destroy lets go of
    // the pause it holds) and the start label have gone.
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_TransitionIn});
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_GameStartLabel, false});
    Destroy(First(obj::o_DtUpdater));
    game::Call(bi::random_set_seed, nullptr, nullptr, {20261214});
    game::SetGlobal(gv::pause, 0);
    game::SetGlobal(gv::dtModifier, 1);
    game::SetGlobal(gv::topOffset, 0);  // as the viewport set-up leaves it on a 320-pixel screen
    game::SetGlobal(gv::bossLength, 10);
    game::SetGlobal(gv::isFinalBoss, 0);
    game::SetOf(obj::o_SaveData, gv::playSound, 1);
    // The play room makes its own game logic: the one the boss reads.
    logic_ = First(obj::o_GameLogic);
    ASSERT_NE(logic_, nullptr);
    // Its begin step sets dY each frame from its scroll speed: with none the
    // world holds still whatever attack slows or frees the scroll.
    game::Set(logic_, gv::scrollSpeed, 0);
    game::Set(logic_, gv::dY, 0);
    game::Set(logic_, gv::scrollSpeedModifier, 1);
    // The room's opening spawn makes the player the game reads first (its
    // death, its depth); a second one would go unseen.
    CInstance* own = First(obj::o_Player);
    StandIn(own != nullptr ? own : Create(obj::o_Player));
    // Far above every path of the boss, so that no shell is stomped.
    Place(player_, kViewCentre, kOutOfReach);
}

void BossStage::Step(double dt) { Step(dt, dt); }

void BossStage::Step(double dt, double dt2)
{
    game::SetGlobal(gv::dt, dt);
    game::SetGlobal(gv::dt2, dt2);
    Frame();
}

CInstance* BossStage::RaiseBoss()
{
    Create(obj::o_BossSpawner);
    Step(kSpawnerWait);
    return First(obj::o_Boss);
}

std::vector<CInstance*> BossStage::All(int object)
{
    std::vector<CInstance*> found;
    const int count = Count(object);
    for (int i = 0; i < count; ++i)
        found.push_back(ById(game::Call(bi::instance_find, nullptr, nullptr, {object, i}).Int()));
    return found;
}

int BossStage::Count(int object) { return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int(); }

CInstance* BossStage::ById(int32_t id) { return Instance_FindById(id); }

void BossStage::Destroy(CInstance* instance)
{
    if (instance != nullptr)
        game::Call(bi::instance_destroy, instance, instance);
}

void BossStage::BreakAllShells()
{
    for (int shell : {obj::o_BossTopShell, obj::o_BossBottomShell})
        for (CInstance* each : All(shell))
            Destroy(each);
}

double BossStage::X(CInstance* instance) { return game::Get(instance, bv::x).Real(); }

double BossStage::Y(CInstance* instance) { return game::Get(instance, bv::y).Real(); }

void BossStage::Place(CInstance* instance, double px, double py)
{
    game::Set(instance, bv::x, px);
    game::Set(instance, bv::y, py);
}

double BossStage::Centre() { return Answer(scr::get_screencenter_x); }
double BossStage::Bottom() { return Answer(scr::get_gamespace_bottom); }
double BossStage::Left() { return Answer(scr::get_gamespace_left); }
double BossStage::Right() { return Answer(scr::get_gamespace_right); }
double BossStage::Top() { return Answer(scr::get_gamespace_top); }

void BossStage::StandIn(CInstance* player)
{
    player_ = player;
    game::Set(player_, gv::mCharacterName, "Player");
    // Frozen from the start, it never reaches the step that picks its sprite.
    game::Set(player_, bv::sprite_index, spr::s_Player_idle);
    RevivePlayer();
}

void BossStage::KillPlayer()
{
    game::Set(player_, gv::mState, player_state::kDie);
    game::Set(player_, gv::mInnerState, player_state::kActive);
}

void BossStage::RevivePlayer()
{
    game::Set(player_, gv::mState, player_state::kFrozen);
    game::Set(player_, gv::mInnerState, player_state::kActive);
}

}  // namespace boss_test
