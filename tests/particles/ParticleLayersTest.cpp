// Systems on room layers (games with layers): where a new system's element
// goes, clearing and depth changes (applied at the step's active-list
// update), moving to a named layer, and room end and start, where systems
// made to last keep the name of a layer of the room's own design.
#include "ParticleFixture.h"

#include "common/CallBuiltin.h"
#include "runner/core/BuiltinTable.h"
#include "runner/functions/ParticleBuiltins.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"

namespace {

// Each test runs with layers on, in a fresh current room; next_ is filled only by tests that move
// to a second room.
class ParticleLayersTest : public ParticleTest {
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        // The base SetUp turned layers off; this fixture needs them on so systems get layer
        // elements.
        GameHeader.newObjectModel = true;
        Layer_TargetRoom = -1;
        room_ = new CRoom();
        Room_SetCurrent(room_);
    }

    void TearDown() override
    {
        // The particle tables are emptied while the current room still exists, before the rooms
        // are deleted.
        Particle_ResetTables();
        Room_SetCurrent(nullptr);
        delete room_;
        // next_ is still null unless a test made a second room, and deleting null does nothing.
        delete next_;
        ParticleTest::TearDown();
    }

    // The layer holding the system's element in the current room.
    static const CLayer* LayerOf(int32_t system)
    {
        // FindById answers null for a layer id of -1 or for a layer that no longer exists, which
        // the tests rely on.
        return Layer_FindById(Room_GetCurrent(), ParticleSystem_GetLayer(system));
    }

    CRoom* room_ = nullptr;
    CRoom* next_ = nullptr;
};

TEST_F(ParticleLayersTest, ANewSystemGoesToDepthZeroOrToTheLayerItNames)
{
    // With no layer named, the system is put on a run-time layer at depth 0.
    const int32_t plain = ParticleSystem_Create(-1, true);
    ASSERT_NE(LayerOf(plain), nullptr);
    EXPECT_EQ(LayerOf(plain)->depth, 0);
    EXPECT_TRUE(LayerOf(plain)->dynamic);

    const CLayer* sparks = Layer_Create(room_, 250, "Sparks");
    const int32_t named = ParticleSystem_Create(sparks->id, false);
    EXPECT_EQ(ParticleSystem_GetLayer(named), sparks->id);
    // A system on a named layer takes that layer's depth, 250.
    EXPECT_EQ(ParticleSystem_Get(named)->depth, 250.0f);
    EXPECT_EQ(ParticleSystem_Create(sparks->id + 100, true), -1) << "no such layer: no system";
    // 2: plain and named; the call with a missing layer made nothing.
    EXPECT_EQ(ParticleSystem_CountUsed(), 2);
}

TEST_F(ParticleLayersTest, ClearingTakesASystemOffItsLayerUntilItsDepthIsSetAndTheStepMovesIt)
{
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t dynamicLayer = ParticleSystem_GetLayer(s);
    ParticleSystem_Clear(s);
    EXPECT_EQ(ParticleSystem_GetLayer(s), -1);
    // The run-time layer held only this system, so it was removed when the system left it.
    EXPECT_EQ(Layer_FindById(room_, dynamicLayer), nullptr) << "its emptied run-time layer went with it";
    ParticleSystem_Depth(s, 30.7f);
    // Setting the depth alone does not place the system; it waits for the step's active-list
    // update.
    EXPECT_EQ(ParticleSystem_GetLayer(s), -1);
    UpdateActiveLists();
    ASSERT_NE(LayerOf(s), nullptr);
    // Depth 30.7 gives a layer at depth 30.
    EXPECT_EQ(LayerOf(s)->depth, 30);
}

TEST_F(ParticleLayersTest, AnEffectBelowReachesTheLayerAtDepthFiftyAtTheNextUpdate)
{
    const CLayer* ground = Layer_Create(room_, 50, "Ground");
    Effect_Create(true, EFFECT_RING, 5, 5, 0, 0xFF);
    // The effect's systems get their layers only at this update.
    UpdateActiveLists();
    // The system below joins the room's existing layer at depth 50 instead of getting a new one.
    EXPECT_EQ(ParticleSystem_GetLayer(Effect_SystemBelow()), ground->id) << "the room's own layer at that depth";
    EXPECT_EQ(LayerOf(Effect_SystemAbove())->depth, -15000);
}

TEST_F(ParticleLayersTest, SystemsMadeToLastFollowTheirLayersNameIntoTheNextRoom)
{
    const CLayer* sparks = Layer_Create(room_, 100, "Sparks");
    const int32_t kept = ParticleSystem_Create(sparks->id, true);
    const int32_t brief = ParticleSystem_Create(sparks->id, false);
    const int32_t loose = ParticleSystem_Create(-1, true);  // on a run-time layer
    // At room end a system not made to last is destroyed and every system leaves its layer, which
    // empties Sparks.
    ParticleSystem_DetachFromRoomLayers();
    EXPECT_FALSE(ParticleSystem_Exists(brief));
    EXPECT_EQ(sparks->elementCount, 0);

    next_ = new CRoom();
    Room_SetCurrent(next_);
    const CLayer* same = Layer_Create(next_, -20, "SPARKS");
    // Entering the next room, kept joins the layer whose name matches ignoring case, and loose
    // gets a run-time layer at depth 0.
    ParticleSystem_AttachToRoomLayers();
    EXPECT_EQ(ParticleSystem_GetLayer(kept), same->id) << "the name matches ignoring case";
    ASSERT_NE(LayerOf(loose), nullptr);
    EXPECT_EQ(LayerOf(loose)->depth, 0);

    // A room without a layer of that name gets one at the system's depth.
    ParticleSystem_DetachFromRoomLayers();
    Room_SetCurrent(room_);
    Layer_Destroy(room_, sparks->id);
    ParticleSystem_AttachToRoomLayers();
    ASSERT_NE(LayerOf(kept), nullptr);
    EXPECT_EQ(std::string(LayerOf(kept)->name), "SPARKS");
    // The new layer takes the name last joined, SPARKS, and depth 100, not the -20 of the layer
    // between.
    EXPECT_EQ(LayerOf(kept)->depth, 100);
}

TEST_F(ParticleLayersTest, MovingToALayerAnswersMinusOneAndTheLayerBuiltInsNeedALayeredGame)
{
    InitParticleFunctions();
    const CLayer* top = Layer_Create(room_, -300, "Top");
    const double s = BuiltinNumber("part_system_create", {});
    RValue name;
    Value_SetString(&name, "top");
    // The name "top" finds layer "Top", so the match ignores case; the built-in answers -1 yet
    // moves the system and copies the depth -300.
    EXPECT_EQ(BuiltinNumber("part_system_layer", {NumberArg(s), name}), -1.0);
    EXPECT_EQ(ParticleSystem_GetLayer(int32_t(s)), top->id);
    EXPECT_EQ(ParticleSystem_Get(int32_t(s))->depth, -300.0f);
    RValue missing;
    Value_SetString(&missing, "Nowhere");
    EXPECT_EQ(BuiltinNumber("part_system_create_layer", {missing}), -1.0);
    // 1: only the first system exists, the call naming a missing layer made none.
    EXPECT_EQ(ParticleSystem_CountUsed(), 1);
    // Clearing lets the second registration start from an empty table.
    Function_ClearTable();

    GameHeader.newObjectModel = false;
    InitParticleFunctions();
    int32_t index = -1;
    EXPECT_TRUE(Function_Find("part_system_create", &index));
    for (const char* name : {"part_system_layer", "part_system_get_layer", "part_system_create_layer"})
        EXPECT_FALSE(Function_Find(name, &index)) << name;
    // Without layers, 61 functions are registered and the three layer built-ins are not among
    // them.
    EXPECT_EQ(Function_Count, 61);
    Function_ClearTable();
}

}  // namespace
