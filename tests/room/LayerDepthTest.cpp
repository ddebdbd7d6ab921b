// Depth order: moving a layer in the room's list when its depth changes,
// the merge of dynamic layers, queued instance depth changes and the
// per-step layer update.
#include <gmock/gmock.h>

#include "runner/room/CommandInstance.h"
#include "runner/object/PendingLists.h"
#include "tests/room/LayerTestSupport.h"

using namespace layer_test;
using ::testing::ElementsAre;

namespace {

class LayerDepthTest : public LayerFixture {};

// Layer_SetDepth returns the depth it set. Among layers of equal depth, a layer moving to a
// smaller depth lands in front of them and one moving to a larger depth lands behind them. In the
// first case layer 3 goes from 10 to 5 and ends before layers 1 and 2; in the second, layer 0 goes
// from 0 to 5 and ends after them.
TEST_F(LayerDepthTest, ALayerMovedToADepthGoesFirstUpwardsAndLastDownwards)
{
    struct Case {
        std::vector<int32_t> depths;  // of the layers in creation (and list) order
        int moved;                    // index of the layer set to `to`
        int32_t to;
        std::vector<int> order;       // the indexes in list order afterwards
    };
    const Case cases[] = {
        {{0, 5, 5, 10}, 3, 5, {0, 3, 1, 2}},
        {{0, 5, 5, 9}, 0, 5, {1, 2, 0, 3}},
        {{0, 5, 5, 9}, 1, 5, {0, 1, 2, 3}},    // its own depth: nothing moves
        {{0, 5, 5, 9}, 2, -3, {2, 0, 1, 3}},   // past the first layer
        {{0, 5, 5, 9}, 0, 50, {1, 2, 3, 0}},   // past the last layer
        {{0, 5, 9}, 1, 4, {0, 1, 2}},          // already in place
    };
    for (const Case& c : cases) {
        CRoom room;
        std::vector<int32_t> ids;
        std::vector<CLayer*> layers;
        for (int32_t d : c.depths)
            layers.push_back(Layer_Create(&room, d, nullptr));
        EXPECT_EQ(Layer_SetDepth(&room, layers[c.moved], c.to, true), c.to);
        std::vector<int32_t> expected;
        for (int i : c.order)
            expected.push_back(layers[i]->id);
        EXPECT_EQ(LayerIds(&room), expected) << "moving layer " << c.moved << " to " << c.to;
    }
}

// Queueing returns the instance's place in the queue. Queueing an instance that is already there
// returns its first place and adds nothing, so a, b and the 200 new instances make 202 entries.
TEST_F(LayerDepthTest, DepthChangesAreQueuedOnce)
{
    CInstance* a = MakeInstance(1);
    CInstance* b = MakeInstance(2);
    EXPECT_EQ(Layer_QueueDepthChange(a), 0);
    EXPECT_EQ(Layer_QueueDepthChange(b), 1);
    EXPECT_EQ(Layer_QueueDepthChange(a), 0);
    for (int i = 0; i < 200; ++i)  // grows past any first capacity
        Layer_QueueDepthChange(MakeInstance(1000 + i));
    EXPECT_EQ(Layer_DepthQueueCount(), 202);
    Layer_DepthQueueRemove(b);
    EXPECT_EQ(Layer_DepthQueueCount(), 201);
    // Removing b closes the gap in order, so the loop's first instance, id 1000, moves from place
    // 2 to place 1.
    EXPECT_EQ(Layer_DepthQueueEntry(1)->id, 1000);
    Layer_ApplyDepthChanges(room_);  // instances on no layer are skipped
    EXPECT_EQ(Layer_DepthQueueCount(), 0);
}

// Each instance sits on its own layer of its depth. Destroying one takes it out of the queue and,
// since it held that layer alone, removes the layer too.
TEST_F(LayerDepthTest, ARemovedInstanceLeavesTheQueueAndItsLayer)
{
    CInstance* kept = room_->CreateInstanceAtDepth(0.0f, 0.0f, 12.0f, -1);
    CInstance* doomed = room_->CreateInstanceAtDepth(0.0f, 0.0f, 40.0f, -1);
    const int32_t layerId = doomed->layerId;
    ASSERT_NE(Layer_FindById(room_, layerId), nullptr);
    Layer_QueueDepthChange(doomed);
    Layer_QueueDepthChange(kept);
    Instance_TakeDestroyedCount();
    Command_InstanceDestroy(doomed);
    room_->RemoveDestroyedInstances();
    EXPECT_EQ(Layer_DepthQueueCount(), 1);
    EXPECT_EQ(Layer_DepthQueueEntry(0), kept);
    EXPECT_EQ(Layer_FindById(room_, layerId), nullptr);
    kept->depth = 14.0f;
    Layer_ApplyDepthChanges(room_);
    EXPECT_EQ(Layer_FindById(room_, kept->layerId)->depth, 14);
}

// An instance alone on dynamic layer D at depth 100.
class LoneInstanceTest : public LayerFixture {
protected:
    // Placing by depth puts the lone instance on a dynamic layer of depth 100, which d_ keeps for
    // the tests to compare against.
    void SetUp() override
    {
        LayerFixture::SetUp();
        instance_ = MakeInstance(100001, 100.0f);
        Layer_PlaceInstance(room_, instance_);
        d_ = Layer_FindById(room_, instance_->layerId);
        ASSERT_NE(d_, nullptr);
    }

    // Runs the whole path of a depth change: set the new depth, queue the instance, then apply the
    // queue to the room.
    void MoveTo(float depth)
    {
        instance_->depth = depth;
        Layer_QueueDepthChange(instance_);
        Layer_ApplyDepthChanges(room_);
    }

    CInstance* instance_ = nullptr;
    CLayer* d_ = nullptr;
};

TEST_F(LoneInstanceTest, ASmallChangeDragsItsLayer)
{
    const int32_t d = d_->id;
    MoveTo(110.0f);
    EXPECT_EQ(instance_->layerId, d);
    EXPECT_EQ(d_->depth, 110);
    EXPECT_EQ(instance_->depth, 110.0f);
}

// A jump of 30 no longer drags the layer. The instance gets a new dynamic layer at 130 and the
// emptied old one is removed, so the room still holds a single layer.
TEST_F(LoneInstanceTest, ALargeChangeMovesTheInstanceToANewLayer)
{
    const int32_t d = d_->id;
    MoveTo(130.0f);
    EXPECT_EQ(Layer_FindById(room_, d), nullptr);
    CLayer* now = Layer_FindById(room_, instance_->layerId);
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now->dynamic);
    EXPECT_EQ(now->depth, 130);
    EXPECT_EQ(room_->layers->count, 1);
}

// Moving from 100 down to 105 lands on the existing dynamic layer e. The instance's element is
// appended behind e's own instance and repointed to e, and the emptied layer D goes.
TEST_F(LoneInstanceTest, MovingDownOntoADynamicLayerMerges)
{
    CLayer* e = Layer_CreateDynamic(room_, 105);
    CInstance* other = MakeInstance(100002);
    Layer_AddInstance(room_, e, other);
    const int32_t d = d_->id;
    MoveTo(105.0f);
    EXPECT_EQ(Layer_FindById(room_, d), nullptr);
    EXPECT_EQ(instance_->layerId, e->id);
    EXPECT_THAT(InstanceIds(e), ElementsAre(100002, 100001));
    EXPECT_EQ(ElementOf(instance_)->layer, e);
    EXPECT_THAT(LayerIds(room_), ElementsAre(e->id));
}

// At 95 the instance moves upwards onto e's depth but does not merge. D is dragged along instead
// and lands in front of e, as every upward move does.
TEST_F(LoneInstanceTest, MovingUpDoesNotMerge)
{
    CLayer* e = Layer_CreateDynamic(room_, 95);
    MoveTo(95.0f);
    EXPECT_THAT(LayerIds(room_), ElementsAre(d_->id, e->id));
    EXPECT_EQ(d_->depth, 95);
}

TEST_F(LoneInstanceTest, ASharedLayerSendsTheInstanceAway)
{
    Layer_AddElement(room_, d_, Layer_AllocElement(LAYER_ELEMENT_SPRITE), false);
    MoveTo(-7.9f);
    CLayer* now = Layer_FindById(room_, instance_->layerId);
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, d_);
    EXPECT_EQ(now->depth, -7);
    EXPECT_EQ(instance_->depth, -7.0f);
    EXPECT_EQ(d_->depth, 100);  // kept: it still holds the sprite
}

// Each update moves the layer by its speeds and advances sprite frames. The walk over the elements
// stops at the first deactivated instance, so the sprite after the sleeper is never advanced.
TEST_F(LayerDepthTest, TheUpdateScrollsAndAnimatesUntilASleepingInstance)
{
    datafile::DataFileDesc desc;
    for (uint32_t frames : {1u, 1u, 1u, 4u}) {  // sprite 3 has four frames
        datafile::SpriteDesc sprite;
        sprite.name = "spr_" + std::to_string(desc.sprites.size());
        sprite.frameCount = frames;
        desc.sprites.push_back(sprite);
    }
    ASSERT_TRUE(Load(desc)) << Wad_LoadError();
    CLayer* layer = Layer_Create(room_, 0, nullptr);
    layer->hspeed = 2.0f;
    layer->vspeed = -1.0f;
    // late has speedType 1 and no image speed set, and here it advances one frame per update:
    // three updates give frame 3.
    auto* late = static_cast<CLayerSpriteElement*>(Layer_AllocElement(LAYER_ELEMENT_SPRITE));
    late->sprite = 3;
    late->speedType = 1;
    Layer_AddElement(room_, layer, late, false);
    CInstance* sleeper = MakeInstance(1);
    sleeper->flags |= INSTANCE_DEACTIVATED;
    Layer_AddInstance(room_, layer, sleeper);  // appended behind the sprite
    auto* map = static_cast<CLayerTilemapElement*>(Layer_AllocElement(LAYER_ELEMENT_TILEMAP));
    auto* sprite = static_cast<CLayerSpriteElement*>(Layer_AllocElement(LAYER_ELEMENT_SPRITE));
    sprite->sprite = 3;
    sprite->imageSpeed = 30.0f;  // per second
    Layer_AddElement(room_, layer, map, false);
    Layer_AddElement(room_, layer, sprite, false);
    auto* after = static_cast<CLayerSpriteElement*>(Layer_AllocElement(LAYER_ELEMENT_SPRITE));
    after->id = Layer_ElementIdCounter++;
    after->sprite = 3;
    after->speedType = 1;
    Layer_LinkElement(room_, layer, after, true);  // [sprite, map, late, sleeper, after]

    float expected = 0.0f;
    for (int step = 0; step < 3; ++step) {
        // At 60 steps per second, 30 frames per second advance the sprite by 0.5 a step. Three
        // updates give 1.5 and move the layer by three times (2, -1).
        Layer_UpdateRoom(room_, 60.0);
        expected += 0.5f;
    }
    EXPECT_FLOAT_EQ(layer->x, 6.0f);
    EXPECT_FLOAT_EQ(layer->y, -3.0f);
    EXPECT_FLOAT_EQ(sprite->imageIndex, expected);
    EXPECT_FLOAT_EQ(map->frame, 0.0f);          // no tile set with that index: no animation
    EXPECT_FLOAT_EQ(late->imageIndex, 3.0f);    // before the sleeper: animated
    EXPECT_FLOAT_EQ(after->imageIndex, 0.0f);   // after it: skipped
    Layer_UpdateRoom(room_, 60.0);
    EXPECT_FLOAT_EQ(late->imageIndex, 0.0f);    // 4 frames: wraps to 0
}

// A tilemap with no tile set keeps frame 0 through an update at 60 and one at 0. With a speed of
// 0, a per-second rate would give no finite frame.
TEST_F(LayerDepthTest, AMissingTileSetOrStoppedSpeedLeavesTheFrameANumber)
{
    CLayer* layer = Layer_Create(room_, 0, nullptr);
    auto* map = static_cast<CLayerTilemapElement*>(Layer_AllocElement(LAYER_ELEMENT_TILEMAP));
    Layer_AddElement(room_, layer, map, false);
    Layer_UpdateRoom(room_, 60.0);
    Layer_UpdateRoom(room_, 0.0);
    EXPECT_EQ(map->frame, 0.0f);
}

}  // namespace
