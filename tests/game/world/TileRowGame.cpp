#include "tests/game/world/TileRowGame.h"

#include <algorithm>

#include "runner/room/CommandInstance.h"
#include "runner/object/InstanceList.h"

GAME_BUILTIN(array_length_1d)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_number)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(object_index)

namespace tile_row_test {

void TileRowGame::Enter(int room)
{
    GoTo(room);
    // The opening wipe goes at once (its Destroy lets go of the pause it
    // holds): the scene starts without its 0.6 s of held steps.
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_TransitionIn});
    if (First(obj::o_GameLogic) == nullptr)
        return;
    Controller();
    if (room != rm::game)
        return;
    // The tests build their own scene: the course the room's spawner laid,
    // its player and the spawner itself go, and the world holds still until
    // a test asks the controller to scroll.
    game::CallScript(scr::pause_scrolling, nullptr, nullptr, {1});
    // Nor does the run-start label hold the game paused.
    Clear(obj::o_GameStartLabel, false);
    game::SetGlobal(gv::pause, 0);
    Clear(obj::o_PlatformSpawner, false);
    Clear(obj::o_Scrollables, true);
    Clear(obj::o_Player, false);
    Clear(obj::o_BaseTile, false);
    Clear(obj::o_ExplodeFx, false);
    // The distance counter's start, where its own code does not set it
    // yet: no climb that would end the opening hold of the first level.
    if (CInstance* counter = First(obj::o_DistanceCounter))
        for (const CodeVariableRef* metres : {&gv::mBottomMeters, &gv::mPlayerMeters})
            if (game::Get(counter, *metres).IsUndefined())
                game::Set(counter, *metres, 0);
}

void TileRowGame::Clear(int32_t object, bool withEvents)
{
    game::Call(bi::instance_destroy, nullptr, nullptr, {object, withEvents});
}

CInstance* TileRowGame::Controller(double dY)
{
    CInstance* logic = First(obj::o_GameLogic);
    if (logic == nullptr)
        logic = Create(obj::o_GameLogic);
    game::Set(logic, gv::spikeDelay, 0.35);
    game::Set(logic, gv::pauseScrolling, 0);
    game::Set(logic, gv::dY, dY);
    return logic;
}

double TileRowGame::Scroll() { return game::CallScript(scr::get_dY, nullptr, nullptr).Real(); }

CInstance* TileRowGame::Make(int32_t object, double x, double y)
{
    CInstance* instance = Command_InstanceCreate(object, float(x), float(y));
    EXPECT_NE(instance, nullptr) << object;
    return instance;
}

std::vector<CInstance*> TileRowGame::Tiles(CInstance* platform)
{
    std::vector<CInstance*> tiles;
    const int32_t count = game::Call(bi::array_length_1d, platform, platform, {game::Get(platform, gv::mTiles)}).Int();
    for (int32_t i = 0; i < count; ++i) {
        tiles.push_back(Live(game::Get(platform, gv::mTiles, i).Real()));
    }
    return tiles;
}

double TileRowGame::Id(CInstance* instance) { return game::Get(instance, bv::id).Real(); }
double TileRowGame::X(CInstance* instance) { return game::Get(instance, bv::x).Real(); }
double TileRowGame::Y(CInstance* instance) { return game::Get(instance, bv::y).Real(); }

void TileRowGame::Place(CInstance* instance, double x, double y)
{
    game::Set(instance, bv::x, x);
    game::Set(instance, bv::y, y);
}

bool TileRowGame::Exists(double id) { return game::Call(bi::instance_exists, nullptr, nullptr, {id}).Bool(); }

std::vector<double> TileRowGame::Ids(const std::vector<CInstance*>& instances)
{
    std::vector<double> ids;
    for (CInstance* instance : instances)
        ids.push_back(instance != nullptr ? Id(instance) : -4);
    return ids;
}

CInstance* TileRowGame::Live(double id) { return Exists(id) ? Instance_FindById(int32_t(id)) : nullptr; }

int TileRowGame::Count(int32_t object)
{
    return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int();
}

std::vector<CInstance*> TileRowGame::All(int32_t object)
{
    std::vector<CInstance*> found;
    const int count = Count(object);
    for (int i = 0; i < count; ++i) {
        CInstance* each = Instance_FindById(game::Call(bi::instance_find, nullptr, nullptr, {object, i}).Int());
        if (each != nullptr && game::Get(each, bv::object_index).Int() == object)
            found.push_back(each);
    }
    std::sort(found.begin(), found.end(), [](CInstance* a, CInstance* b) { return Id(a) < Id(b); });
    return found;
}

double TileRowGame::Dt() { return game::Global(gv::dt).Real(); }

}  // namespace tile_row_test
