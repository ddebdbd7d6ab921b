/*
 * Test helpers that drive the level generator directly. SetUp starts a fixed-step game. Enter
 * writes the level choice into the globals, seeds the random stream and goes to the game room.
 * Ready builds on Enter: it clears some hazards and resets the spawner's counters so the next
 * spawner script call starts from a known state. RunOnce calls one spawner script and sorts the
 * instances it newly made into a Row, finding them by comparing the instance ids before and after
 * the call. The seed helpers search for seeds whose first draws fall in given ranges, then reseed
 * so that the game repeats those draws.
 */
#include "tests/game/levelgen/CourseGame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/foundation/ViewCompat.h"
#include "runner/object/InstanceList.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(instance_number)
GAME_BUILTIN(random)
GAME_BUILTIN(random_set_seed)
GAME_BUILTIN_VARIABLE(object_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace course_game {
namespace {

// -3 stands for all instances in instance_number and instance_find, so Ids sees every instance
// whatever its object.
constexpr int kAll = -3;

// A snapshot of every live id; RunOnce compares two snapshots to find what one script call made.
std::set<int> Ids()
{
    std::set<int> ids;
    const int n = game::Call(bi::instance_number, nullptr, nullptr, {kAll}).Int();
    for (int i = 0; i < n; ++i)
        ids.insert(game::Call(bi::instance_find, nullptr, nullptr, {kAll, i}).Int());
    return ids;
}

// Sets the kind and copies the platform's position and width, replacing whatever the row held
// before.
void Describe(Row& row, CInstance* platform, Kind kind)
{
    row.kind = kind;
    row.platform = platform;
    row.x = game::Get(platform, bv::x).Real();
    row.y = game::Get(platform, bv::y).Real();
    row.width = game::Get(platform, gv::platformWidth).Real();
}

}  // namespace

void CourseGame::SetUp()
{
    // The course's pace is the frame time: measured from the clock, a fast
    // machine's frames would carry the course less far per frame than a
    // loaded one's.
    extraArgs_ = {"--fixed-step"};
    PlayingGame::SetUp();
    Start();
}

CInstance* CourseGame::Enter(double level, double seed, bool endless)
{
    CInstance* globals = First(obj::o_GlobalVars);
    game::Set(globals, gv::selectedLevelIndex, level);
    game::Set(globals, gv::isEndless, endless);
    game::Set(globals, gv::scrollSpeedModifier, 1);
    // Only an undefined topOffset is set to 0; a value already there is kept.
    if (game::Global(gv::topOffset).IsUndefined())
        game::SetGlobal(gv::topOffset, 0);
    // The room's own spawner lays its pre-scroll while the room starts: the
    // seed goes in first so that course is the seed's too.
    Seed(seed);
    GoTo(rm::game);
    logic_ = First(obj::o_GameLogic);
    // If the room holds no game logic, one is made, so logic_ is never null after Enter.
    if (logic_ == nullptr)
        logic_ = Create(obj::o_GameLogic);
    spawner_ = First(obj::o_PlatformSpawner);
    // EXPECT rather than ASSERT: a missing spawner fails the test, but Enter still returns and
    // hands back null.
    EXPECT_NE(spawner_, nullptr);
    return spawner_;
}

CInstance* CourseGame::Ready(double level, double state, bool endless)
{
    // A fixed seed, so that what Ready sets is the only thing that varies between calls.
    Enter(level, 4242, endless);
    for (int object : {obj::o_FirePlatform, obj::o_BaseFlyEnemy, obj::o_Coin, obj::o_BulletSpawner})
        DestroyAll(object);
    game::Set(logic_, gv::dY, 0);
    game::Set(spawner_, gv::mDistElapsed, game::Get(spawner_, gv::mDistSpawnInterval));
    game::Set(spawner_, gv::mFirstSpawn, 0);
    // The streak and total counters get fixed values, so a row depends on the state and the seed
    // 4242, not on what the pre-scroll laid.
    game::Set(spawner_, gv::mSpawnState, state);
    game::Set(spawner_, gv::mTotalPlatformsSpawned, 5);
    game::Set(spawner_, gv::mConsecutiveSpawnedSpikes, 0);
    game::Set(spawner_, gv::mConsecutiveSpawnedFire, 0);
    Coins(false);
    return spawner_;
}

Row CourseGame::RunOnce(int script)
{
    const std::set<int> before = Ids();
    game::CallScript(script, spawner_, spawner_);
    Row row;
    // Ids come from a std::set in rising order: the first new plain platform fills the row only if
    // nothing has filled it yet, while spike and fire platforms overwrite any earlier kind.
    for (int id : Ids()) {
        if (before.count(id) != 0)
            continue;
        CInstance* made = Instance_FindById(id);
        const int object = game::Get(made, bv::object_index).Int();
        if (object == obj::o_Platform && row.kind == Kind::kNothing)
            Describe(row, made, Kind::kPlain);
        else if (object == obj::o_SpikePlatform)
            Describe(row, made, Kind::kSpike);
        else if (object == obj::o_FirePlatform)
            Describe(row, made, Kind::kFire);
        else if (object == obj::o_FlyEnemy || object == obj::o_FlyEnemy2) {
            // A flyer stands in for a platform: only its x is kept, and row.platform stays as it
            // was.
            row.kind = Kind::kFlyer;
            row.swaying = object == obj::o_FlyEnemy2;
            row.x = game::Get(made, bv::x).Real();
        } else if (object == obj::o_BulletSpawner) {
            row.bullets = true;
            row.bulletSpawner = made;
        } else if (object == obj::o_Flag)
            row.flag = made;
        else if (object == obj::o_Coin)
            row.coin = true;
        else if (object == obj::o_Enemy || object == obj::o_Enemy2) {
            row.enemy = true;
            row.enemyObject = object;
        }
        else if (object == obj::o_Player) {
            row.player = true;
            row.playerInstance = made;
        }
    }
    // A flag marks the row as the goal whatever kind of platform came with it.
    if (row.flag != nullptr)
        row.kind = Kind::kGoal;
    return row;
}

void CourseGame::Seed(double seed) { game::Call(bi::random_set_seed, nullptr, nullptr, {seed}); }

// Draws n values of random(1), then reseeds, so the game's own next n draws repeat them.
std::vector<double> CourseGame::Draws(double seed, int n)
{
    Seed(seed);
    std::vector<double> draws;
    for (int i = 0; i < n; ++i)
        draws.push_back(game::Call(bi::random, nullptr, nullptr, {1}).Real());
    Seed(seed);
    return draws;
}

double CourseGame::SeedDrawingIn(double lo, double hi)
{
    // Tries seeds 1 up to 2999999; if none draws first in [lo, hi), the test fails and seed 1 is
    // returned.
    for (double seed = 1; seed < 3000000; ++seed) {
        const double first = Draws(seed, 1)[0];
        if (first >= lo && first < hi)
            return seed;
    }
    ADD_FAILURE() << "no seed draws in [" << lo << ", " << hi << ")";
    return 1;
}

double CourseGame::SeedWhere(std::initializer_list<DrawIn> conditions)
{
    // Draws only as many values as the highest index asks for; conditions on draws 0 and 2 need 3.
    int needed = 0;
    for (const DrawIn& c : conditions)
        needed = std::max(needed, c.index + 1);
    for (double seed = 1; seed < 3000000; ++seed) {
        const std::vector<double> draws = Draws(seed, needed);
        bool all = true;
        for (const DrawIn& c : conditions)
            all = all && draws[c.index] >= c.lo && draws[c.index] < c.hi;
        if (all)
            return seed;
    }
    ADD_FAILURE() << "no seed draws as asked";
    return 1;
}

// Scales a draw in [0, 1) up to a 32-bit integer and takes it modulo n: a draw of 0.5 gives
// 2147483648, and 2147483648 % 3 is 2. n must be above 0.
int CourseGame::ChosenIndex(double draw, int n) { return int(uint32_t(std::ldexp(draw, 32)) % uint32_t(n)); }

void CourseGame::DestroyAll(int object) { game::Call(bi::instance_destroy, nullptr, nullptr, {object}); }

int CourseGame::Count(int object) { return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int(); }

void CourseGame::Coins(bool always)
{
    // A modifier of 1e6 is used when always is set, and 0 otherwise; the spawner's coin chance is
    // set to 0.25 in both cases.
    game::Set(First(obj::o_GlobalVars), gv::coinModifier, always ? 1e6 : 0);
    game::Set(First(obj::o_PlatformSpawner), gv::mCoinSpawnChance, 0.25);
}

// Codes 2 and 3 of __view_get read view 0's width and height.
double CourseGame::ViewWidth() { return game::Run(kwl_Script___view_get, nullptr, nullptr, {2, 0}).Real(); }

double CourseGame::ViewHeight() { return game::Run(kwl_Script___view_get, nullptr, nullptr, {3, 0}).Real(); }

// Maps levels 0 to 25 to their spawner update scripts; level must lie in that range.
int LevelScript(int level)
{
    static const int kScripts[] = {
        scr::platform_spawner_update00, scr::platform_spawner_update01, scr::platform_spawner_update02,
        scr::platform_spawner_update03, scr::platform_spawner_update04, scr::platform_spawner_update05,
        scr::platform_spawner_update06, scr::platform_spawner_update07, scr::platform_spawner_update08,
        scr::platform_spawner_update09, scr::platform_spawner_update10, scr::platform_spawner_update11,
        scr::platform_spawner_update12, scr::platform_spawner_update13, scr::platform_spawner_update14,
        scr::platform_spawner_update15, scr::platform_spawner_update16, scr::platform_spawner_update17,
        scr::platform_spawner_update18, scr::platform_spawner_update19, scr::platform_spawner_update20,
        scr::platform_spawner_update21, scr::platform_spawner_update22, scr::platform_spawner_update23,
        scr::platform_spawner_update24, scr::platform_spawner_update25,
    };
    return kScripts[level];
}

}  // namespace course_game
