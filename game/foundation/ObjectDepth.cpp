/*
 * Holds a fixed table of object names with the depths they drew at, and turns it at start-up into
 * globals that instance creation reads. __global_object_depths writes the names and depths into
 * two parallel global arrays. It then resolves each name to its object index and builds
 * __objectID2Depth, indexed by that number, which object_get_depth looks objects up in.
 * __init_global forces layer drawing to depth 0 and sets the draw colour.
 */
#include "game/foundation/ObjectDepth.h"

#include <cmath>
#include <iterator>

#include "game/GameApi.h"
#include "game/GameVariables.h"
#include "game/foundation/ScriptArrays.h"
#include "runner/room/Layer.h"

using foundation::Element;
using foundation::SetElement;

GAME_BUILTIN(asset_get_index)
GAME_BUILTIN(draw_set_colour)

namespace {

// One row of the table: an object's asset name and the depth it drew at.
struct OldDepth {
    const char* object;
    double depth;
};

// Objects without an entry here drew at depth 0 and need none.
constexpr OldDepth kOldDepths[] = {
    {"o_ScreenFilter", -10000000}, {"o_Button", 0},           {"o_BouncingObj", 0},
    {"o_BouncingObjGui", 0},       {"o_Player", -1},          {"o_DtUpdater", 0},
    {"o_SlopeR", 0},               {"o_SlopeL", 0},           {"o_Wall", 0},
    {"o_SerializableObject", 0},   {"o_CellDisplay", -1000000}, {"o_EditorLogic", 0},
    {"o_BlockingAction", 0},       {"o_EditorCameraDrag", 0}, {"o_SlopeIndicator", 0},
    {"o_Title", 0},                {"o_PlayButton", 0},       {"o_GameLogic", 0},
    {"o_Scrollables", 0},          {"o_TileC", 0},            {"o_TileL", 0},
    {"o_TileR", 0},                {"o_Platform", 0},         {"o_BaseTile", 0},
    {"o_PlatformSpawner", 0},      {"o_SpikeDown", -1},       {"o_SpikeUp", -1},
    {"o_Coin", 0},                 {"o_ToastedLabel", 0},     {"o_Shadow", 10},
    {"o_RestartButton", -1},       {"o_SpikeTileL", 0},       {"o_SpikeTileC", 0},
    {"o_SpikeTileR", 0},           {"o_BaseSpikeTile", 0},    {"o_PlatformSpikes", 0},
    {"o_SpikePlatform", 0},        {"o_ExplodeFx", -2},       {"o_Debris", 1},
    {"o_SmallDebris", 1},          {"o_Dust", -1},            {"o_FadingCircleFx", -10},
    {"o_Particle", 0},             {"o_GoldParticle", -2},    {"o_KickDust", 0},
    {"o_FlashyCoin", 0},           {"o_CameraMan", 0},        {"obj_SharedTweener", 0},
    {"o_TransitionOut", -1000000}, {"o_TransitionIn", -1000000}, {"o_GfxPreprocessing", 0},
    {"o_GfxPostprocessing", 0},    {"o_DoDesaturation", 0},
};
// Guards the row count, so adding or removing a row also means changing this 53.
static_assert(std::size(kOldDepths) == 53);

}  // namespace

RValue& kwl_Script___global_object_depths(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    // The existing global arrays are read, filled row by row and written back. Each row sits at
    // the same index in both arrays.
    game::Value depths = game::Global(gv::__objectDepths);
    game::Value names = game::Global(gv::__objectNames);
    for (int32_t i = 0; i < int32_t(std::size(kOldDepths)); ++i) {
        SetElement(depths, i, kOldDepths[i].depth);
        SetElement(names, i, kOldDepths[i].object);
    }
    game::SetGlobal(gv::__objectDepths, depths);
    game::SetGlobal(gv::__objectNames, names);

    // The loop bound is the length of the depth array after filling, not the size of the table.
    const int32_t n = foundation::ArrayLength(depths);
    game::Value byObject = foundation::NumberArray({});
    for (int32_t i = 0; i < n; ++i) {
        // Names are resolved at run time. A name the data file lacks gives a negative index and
        // its row is skipped. Rows with depth 0 are still stored.
        const game::Value index = game::Call(bi::asset_get_index, self, other, {Element(names, i)});
        if (!game::Less(index, 0))
            SetElement(byObject, index.Int(), Element(depths, i));
    }
    // Indexed by object number, so object_get_depth can read a depth directly from an object
    // index.
    game::SetGlobal(gv::__objectID2Depth, byObject);
    return game::Return(result, 0);
}

RValue& kwl_Script___init_global(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    // layer_force_draw_depth(true, 0)
    Layer_DrawDepthForced = true;
    // The forced depth must be 0 together with the flag above, or layers would be drawn at another
    // fixed depth.
    Layer_ForcedDrawDepth = 0.0f;
    game::Call(bi::draw_set_colour, self, other, {0});
    return game::Return(result, 0);
}

RValue& kwl_Script_object_get_depth(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value object = game::Arg(argc, args, 0);
    game::Value table = game::Global(gv::__objectID2Depth);
    // Only indices from 0 up to, but not including, the table's length pass. An index such as 2.7
    // reads row 2, and a negative or too-large index answers 0.
    if (!game::Less(object, 0) && game::Less(object, foundation::ArrayLength(table)))
        return game::Return(result, Element(table, int32_t(std::trunc(object.Real()))));
    return game::Return(result, 0);
}
