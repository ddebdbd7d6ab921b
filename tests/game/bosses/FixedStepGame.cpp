/*
 * Starts the built game through its real start-up with a fixed-step clock and ordinary boss-level
 * globals, then offers frames, entry to the play room and a boss body laid out by hand. StartFixed
 * must come first, since the others create instances, call game scripts or change rooms. Body
 * clears any earlier boss and reuses the segments the new o_Boss made when their count matches, or
 * else makes its own. Segments reads the segments back through mParts.
 */
#include "tests/game/bosses/FixedStepGame.h"

#include "game/GameApi.h"
#include "runner/object/InstanceList.h"
#include "tests/game/GamePaths.h"

GAME_BUILTIN(instance_number)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)

namespace boss_test {

namespace {

// Vertical gap between consecutive segments: three segments placed at y 50 sit at 50, 70 and 90.
constexpr double kSpacing = 20;

double IdOf(CInstance* instance) { return game::Get(instance, bv::id).Real(); }

void Place(CInstance* instance, double px, double py)
{
    game::Set(instance, bv::x, px);
    game::Set(instance, bv::y, py);
}

}  // namespace

void FixedStepGame::StartFixed()
{
    CodeLink_Current = nullptr;
    ParseCommandLine(std::vector<std::string>{"runner", "-game", GAME_DATA_FILE, "--fixed-step"}, false);
    KeepVideoUp();
    ASSERT_TRUE(Runner_InitSubsystems());
    FrameDisplay.pacing = false;
    Run_ExitCode = 0;
    StartupSequence();
    // Marked before the checks, so a start that fails them still counts as started.
    started_ = true;
    ASSERT_EQ(Run_ExitCode, 0) << Wad_LoadError();
    ASSERT_EQ(Run_Running, 1) << Wad_LoadError();
    // One frame lets start-up make its own managers first. Only those still missing are created
    // here, so none is doubled.
    Frame();
    for (const int manager : {obj::o_SaveData, obj::o_CharacterData, obj::o_DtUpdater, obj::o_GlobalVars})
        if (First(manager) == nullptr)
            Create(manager);
    // What the level set-up leaves for an ordinary boss level.
    game::SetGlobal(gv::isFinalBoss, false);
    game::SetGlobal(gv::bossLength, 10);
    game::SetGlobal(gv::topOffset, 0);
}

void FixedStepGame::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
}

void FixedStepGame::EnterPlayRoom()
{
    GoTo(rm::game);
    // The wipe's Destroy lets go of the pause it holds; the label goes
    // without its own.
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_TransitionIn});
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_GameStartLabel, false});
    game::SetGlobal(gv::pause, 0);
}

CInstance* FixedStepGame::Body(int segments, double bx, double by)
{
    // Earlier bodies and their parts go first, so First(o_Boss) and Segments see only this one.
    for (const int object : {obj::o_Boss, obj::o_BossPart, obj::o_BossBaseShell, obj::o_BossJawL, obj::o_BossJawR})
        if (Exists(object))
            game::Call(bi::instance_destroy, nullptr, nullptr, {object});
    game::SetGlobal(gv::bossLength, segments);
    CInstance* boss = Create(obj::o_Boss);
    Place(boss, bx, by);
    // Segments are reused only when mParts is an array and mPartsCount equals the requested count.
    // Otherwise spiked segments, a head and jaws are made here.
    const bool built = game::Get(boss, gv::mParts).Kind() == VALUE_ARRAY &&
                       game::Equal(game::Get(boss, gv::mPartsCount), segments);
    for (int i = 0; i < segments; ++i) {
        CInstance* segment = built ? Instance_FindById(game::Get(boss, gv::mParts, i).Int()) : Create(obj::o_BossSpikePart);
        Place(segment, bx, by + kSpacing * i);
        // Value and previous value are both 255, so no grey change is pending on the first step.
        game::Set(segment, gv::mColorVal, 255);
        game::Set(segment, gv::mPrevColorVal, 255);
        game::Set(boss, gv::mParts, IdOf(segment), i);
    }
    game::Set(boss, gv::mPartsCount, segments);
    if (!built) {
        CInstance* head = Create(obj::o_BossHead);
        Place(head, bx, by);
        game::Set(head, gv::mColorVal, 255);
        // The jaws sit 24 pixels above the head.
        for (const int jaw : {obj::o_BossJawL, obj::o_BossJawR})
            Place(Create(jaw), bx, by - 24);
    }
    if (Exists(obj::o_BossController))
        game::Call(bi::instance_destroy, boss, boss, {obj::o_BossController});
    return boss;
}

std::vector<CInstance*> FixedStepGame::Segments() const
{
    std::vector<CInstance*> segments;
    CInstance* boss = First(obj::o_Boss);
    // No body gives an empty list.
    const int count = boss != nullptr ? game::Get(boss, gv::mPartsCount).Int() : 0;
    for (int i = 0; i < count; ++i)
        segments.push_back(Instance_FindById(game::Get(boss, gv::mParts, i).Int()));
    return segments;
}

double FixedStepGame::Global(const CodeVariableRef& variable) { return game::Global(variable).Real(); }

bool FixedStepGame::Exists(int object)
{
    return game::Exists(nullptr, nullptr, object);
}

int FixedStepGame::Count(int object)
{
    return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int();
}

}  // namespace boss_test
