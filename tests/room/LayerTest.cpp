// The layer manager's core and instances on layers: the id indexes, id
// counters, depth-sorted insertion, lookups, element order, removal and
// destruction, and how instances are put on, moved between and taken off
// layers.
#include <gmock/gmock.h>

#include "runner/core/CodeLink.h"
#include "runner/core/StackTrace.h"
#include "runner/room/CommandInstance.h"
#include "runner/object/InstanceTargets.h"
#include "runner/object/Object.h"
#include "runner/run/Step.h"
#include "tests/room/LayerTestSupport.h"

using namespace layer_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// ---- id index -------------------------------------------------------------------

TEST(LayerIdHashTest, FindsEveryKeyThroughGrowthAndRemoval)
{
    // Starts at capacity 128 and takes 78 keys: the seven edge keys and 1000 to 1070.
    LayerIdHash hash(128);
    // 1903481007 is the one key whose raw hash is 0, the empty-slot mark.
    std::vector<int32_t> keys = {0, 1, 1903481007, 128, 256, -1, INT32_MAX};
    for (int32_t k = 1000; k < 1071; ++k)
        keys.push_back(k);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i == 77) {
            EXPECT_EQ(hash.Capacity(), 128);
        }
        hash.Insert(keys[i], &keys[i]);
    }
    EXPECT_EQ(hash.Capacity(), 256);  // the 78th insertion doubled it first
    EXPECT_EQ(hash.Count(), int32_t(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(hash.Find(keys[i]), &keys[i]) << keys[i];
    EXPECT_EQ(hash.Find(5), nullptr);

    // Inserting a key that is already present replaces its value without adding to the count.
    int32_t replacement = 0;
    hash.Insert(1903481007, &replacement);
    EXPECT_EQ(hash.Find(1903481007), &replacement);
    EXPECT_EQ(hash.Count(), int32_t(keys.size()));

    // Every other key is removed and a second removal reports false. The remaining keys must still
    // be found.
    for (size_t i = 0; i < keys.size(); i += 2)
        EXPECT_TRUE(hash.Remove(keys[i])) << keys[i];
    EXPECT_FALSE(hash.Remove(keys[0]));
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(hash.Find(keys[i]) != nullptr, i % 2 == 1) << keys[i];
}

// ---- layers ---------------------------------------------------------------------

class LayerCoreTest : public LayerFixture {};

// Run-time ids count up past the largest loaded id across rooms: 58 in this room, 59 in another.
// Once the largest loaded id becomes 100, the next id is 101.
TEST_F(LayerCoreTest, RuntimeLayerIdsFollowTheLargestLoadedId)
{
    Layer_LargestLoadedId = 57;
    CRoom other;
    EXPECT_EQ(Layer_Create(room_, 0, "a")->id, 58);
    EXPECT_EQ(Layer_CreateDynamic(&other, 0)->id, 59);
    Layer_LargestLoadedId = 100;  // a later load with larger ids
    EXPECT_EQ(Layer_Create(room_, 0, nullptr)->id, 101);
}

// Layers sort by depth, with equal depths in creation order. Name lookup ignores case and returns
// the first match in list order. FindAtDepth with true skips a layer that is not dynamic.
TEST_F(LayerCoreTest, LayersStandInDepthOrderAndAreFoundByNameIgnoringCase)
{
    CLayer* a = Layer_Create(room_, 100, "Trees");
    CLayer* b = Layer_Create(room_, 0, "Ground");
    CLayer* c = Layer_Create(room_, 100, "TREES");
    EXPECT_THAT(LayerIds(room_), ElementsAre(b->id, a->id, c->id));
    EXPECT_EQ(Layer_FindByName(room_, "trees"), a);
    EXPECT_EQ(Layer_FindByName(room_, "sky"), nullptr);
    EXPECT_EQ(Layer_FindByName(room_, nullptr), nullptr);
    EXPECT_EQ(Layer_FindById(room_, c->id), c);
    EXPECT_EQ(Layer_FindAtDepth(room_, 100, false), a);
    EXPECT_EQ(Layer_FindAtDepth(room_, 100, true), nullptr);
    EXPECT_EQ(Layer_FindAtDepth(room_, 50, false), nullptr);
}

// Element ids come from one counter shared by every room. A null layer or element gives -1, as
// does adding at an empty depth with both flags false. With both flags true, a dynamic layer is
// made at depth 7 and the element is live.
TEST_F(LayerCoreTest, ElementIdsKeepGrowingAcrossRooms)
{
    CRoom other;
    const int32_t first = Layer_ElementIdCounter;
    CLayer* a = Layer_Create(room_, 0, nullptr);
    CLayer* b = Layer_Create(&other, 0, nullptr);
    EXPECT_EQ(Layer_AddElement(room_, a, Layer_AllocElement(LAYER_ELEMENT_SPRITE), false), first);
    EXPECT_EQ(Layer_AddElement(&other, b, Layer_AllocElement(LAYER_ELEMENT_TILE), false), first + 1);
    EXPECT_EQ(Layer_AddElement(room_, nullptr, nullptr, false), -1);
    EXPECT_EQ(Layer_AddElementAtDepth(room_, 7, Layer_AllocParticleElement(), false, false), -1);
    const int32_t atDepth = Layer_AddElementAtDepth(room_, 7, Layer_AllocParticleElement(), true, true);
    CLayer* made = nullptr;
    CLayerElement* e = Layer_FindElementById(room_, atDepth, &made);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(made->dynamic);
    EXPECT_EQ(made->depth, 7);
    EXPECT_TRUE(e->live);
}

// Adding C, B, then A gives A, B, C, with C deactivated. A new element then goes after the last
// active instance and before C.
TEST_F(LayerCoreTest, NewElementsGoAfterActiveInstancesAndBeforeDeactivatedOnes)
{
    CLayer* layer = Layer_Create(room_, 0, nullptr);
    CInstance* a = MakeInstance(100001);
    CInstance* b = MakeInstance(100002);
    CInstance* c = MakeInstance(100003);
    c->flags |= INSTANCE_DEACTIVATED;
    Layer_AddInstance(room_, layer, c);
    Layer_AddInstance(room_, layer, b);
    Layer_AddInstance(room_, layer, a);
    EXPECT_THAT(InstanceIds(layer), ElementsAre(100001, 100002, 100003));
    const int32_t sprite = Layer_AddElement(room_, layer, Layer_AllocElement(LAYER_ELEMENT_SPRITE), false);
    EXPECT_THAT(ElementIds(layer), ElementsAre(ElementOf(a)->id, ElementOf(b)->id, sprite, ElementOf(c)->id));
    // With no active instance in front, any element goes to the front.
    CLayer* empty = Layer_Create(room_, 1, nullptr);
    const int32_t first = Layer_AddElement(room_, empty, Layer_AllocElement(LAYER_ELEMENT_TILE), false);
    const int32_t second = Layer_AddElement(room_, empty, Layer_AllocElement(LAYER_ELEMENT_TILE), false);
    EXPECT_THAT(ElementIds(empty), ElementsAre(second, first));
}

TEST_F(LayerCoreTest, RemovingAnElementUpdatesIndexesAndLeavesADynamicLayer)
{
    CLayer* layer = Layer_CreateDynamic(room_, 3);
    const int32_t id = Layer_AddElement(room_, layer, Layer_AllocElement(LAYER_ELEMENT_SPRITE), false);
    // The lookup leaves the found element in lastFound. Removal must clear it so the removed
    // element is not handed out again.
    ASSERT_NE(Layer_FindElementById(room_, id, nullptr), nullptr);  // now the last found
    Layer_RemoveElement(room_, layer, room_->layers->lastFound, false);
    EXPECT_EQ(room_->layers->lastFound, nullptr);
    EXPECT_EQ(Layer_FindElementById(room_, id, nullptr), nullptr);
    EXPECT_EQ(Layer_FindById(room_, layer->id), layer);  // empty, but still there

    const int32_t again = Layer_AddElement(room_, layer, Layer_AllocElement(LAYER_ELEMENT_SPRITE), false);
    const int32_t layerId = layer->id;
    Layer_RemoveElementById(room_, again, true);
    EXPECT_EQ(Layer_FindById(room_, layerId), nullptr);  // with the flag, the empty dynamic layer goes
}

// A layer id with no layer gives no instance. The next instance takes id 42, one past the last,
// and its layer's depth, and it is registered and at the head of the active list.
TEST_F(LayerCoreTest, InstancesOnALayerTakeItsDepthAndNeedOne)
{
    CLayer* layer = Layer_Create(room_, 300, "above");
    Room_SetLastInstanceId(41);
    EXPECT_EQ(room_->CreateInstanceOnLayer(1, 2, layer->id + 1, -1), nullptr);
    CInstance* on = room_->CreateInstanceOnLayer(1, 2, layer->id, -1);
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->id, 42);
    EXPECT_EQ(on->depth, 300.0f);
    EXPECT_THAT(InstanceIds(layer), ElementsAre(42));
    EXPECT_EQ(Instance_FindById(42), on);
    EXPECT_EQ(room_->active.first, on);
}

// o_doomed's destroy event destroys its own layer again, as a script may.
CRoom* g_doomedRoom = nullptr;
int32_t g_doomedLayer = -1;
// Counts destroy events, to show that each instance gets exactly one.
int32_t g_destroyEvents = 0;

// Named after the code entry that the test's link table maps to this function.
void kwl_Object_o_doomed_Destroy_0(CInstance*, CInstance*)
{
    ++g_destroyEvents;
    Layer_Destroy(g_doomedRoom, g_doomedLayer);
}

const CompiledFunctionPair kDoomedPairs[] = {{"kwl_Object_o_doomed_Destroy_0", kwl_Object_o_doomed_Destroy_0}};

// Loads one object whose event is linked to the function above. Destroying the layer then runs
// that event for each instance while the layer is still being destroyed.
TEST_F(LayerCoreTest, DestroyingALayerDestroysItsInstancesOnce)
{
    datafile::DataFileDesc desc;
    desc.code = {{.name = "kwl_Object_o_doomed_Destroy_0"}};
    datafile::ObjectDesc doomed;
    doomed.name = "o_doomed";
    doomed.events = {{.type = 1, .subNumber = 0, .codeIndex = 0}};
    desc.objects = {doomed};
    CompiledCodeLink link{};
    link.codeCount = 1;
    link.functions = kDoomedPairs;
    link.stackTraceHead = &StackTraceFrame_Head;
    CodeLink_Current = &link;
    ASSERT_TRUE(Load(desc)) << Wad_LoadError();

    CLayer* layer = Layer_Create(room_, 0, "doomed");
    g_doomedRoom = room_;
    g_doomedLayer = layer->id;
    g_destroyEvents = 0;
    // Takes the destroyed count first so that the later take counts only these two.
    Instance_TakeDestroyedCount();
    CInstance* a = MakeInstance(100001, 0.0f, 0);
    CInstance* b = MakeInstance(100002, 0.0f, 0);
    Layer_AddInstance(room_, layer, a);
    Layer_AddInstance(room_, layer, b);
    Layer_AddElement(room_, layer, Layer_AllocElement(LAYER_ELEMENT_SPRITE), false);
    // The nested Layer_Destroy calls from the events find the layer on its way out. Even so, each
    // instance's event runs once and both indexes end empty.
    Layer_Destroy(room_, g_doomedLayer);
    EXPECT_EQ(g_destroyEvents, 2);
    EXPECT_EQ(Instance_TakeDestroyedCount(), 2);
    EXPECT_NE(a->flags & INSTANCE_DESTROYED, 0u);
    EXPECT_EQ(Layer_FindById(room_, g_doomedLayer), nullptr);
    EXPECT_EQ(a->flags & INSTANCE_ON_LAYER, 0u);
    EXPECT_EQ(b->layerId, -1);
    EXPECT_EQ(room_->layers->instanceIndex.Count(), 0);
    EXPECT_EQ(room_->layers->elementIndex.Count(), 0);
    // The link lives on this test's stack, so the pointer is cleared before the link goes out of
    // scope.
    CodeLink_Current = nullptr;
}

// Moving an instance's element changes its layer id and places it before the deactivated instance.
// Its depth stays 0 rather than taking 5, and the emptied dynamic layer is kept.
TEST_F(LayerCoreTest, MovingAnElementRelinksItsInstance)
{
    CLayer* from = Layer_CreateDynamic(room_, 0);
    CLayer* to = Layer_Create(room_, 5, nullptr);
    CInstance* a = MakeInstance(100001);
    CInstance* asleep = MakeInstance(100002);
    Layer_AddInstance(room_, from, a);
    Layer_AddInstance(room_, to, asleep);
    asleep->flags |= INSTANCE_DEACTIVATED;
    Layer_MoveElement(room_, ElementOf(a), to);
    EXPECT_EQ(a->layerId, to->id);
    EXPECT_EQ(a->depth, 0.0f);  // the depth stays
    EXPECT_THAT(InstanceIds(to), ElementsAre(100001, 100002));
    EXPECT_EQ(ElementOf(a)->layer, to);
    EXPECT_EQ(Layer_GetInstanceLayerId(room_, 100001), to->id);
    EXPECT_EQ(from->elementCount, 0);
    EXPECT_EQ(Layer_FindById(room_, from->id), from);  // the empty dynamic layer stays
}

// ---- instances on layers ---------------------------------------------------------

TEST_F(LayerCoreTest, PlacingByDepthUsesOnlyDynamicLayers)
{
    // Placing by depth truncates it, so 37.9 and 37.2 share one dynamic layer at 37. b, at depth
    // 0, skips the named layer of depth 0 because that layer is not dynamic.
    CLayer* named = Layer_Create(room_, 0, "Instances");
    CInstance* a = MakeInstance(100001, 37.9f);
    CInstance* b = MakeInstance(100002, 0.0f);
    CInstance* c = MakeInstance(100003, 37.2f);
    Layer_PlaceInstance(room_, a);
    Layer_PlaceInstance(room_, b);
    Layer_PlaceInstance(room_, c);
    CLayer* l37 = Layer_FindById(room_, a->layerId);
    ASSERT_NE(l37, nullptr);
    EXPECT_TRUE(l37->dynamic);
    EXPECT_EQ(l37->depth, 37);
    EXPECT_EQ(a->depth, 37.0f);
    EXPECT_EQ(c->layerId, a->layerId);
    EXPECT_NE(b->layerId, named->id);
    EXPECT_TRUE(Layer_FindById(room_, b->layerId)->dynamic);
    EXPECT_TRUE((a->flags & INSTANCE_ON_LAYER) != 0);

    CInstance* d = MakeInstance(100004, 80.0f);
    d->layerId = named->id;  // a recorded layer wins over the depth
    Layer_PlaceInstance(room_, d);
    EXPECT_EQ(d->layerId, named->id);
    // It takes the layer's depth, 0, in place of 80.
    EXPECT_EQ(d->depth, 0.0f);
}

// a's dynamic layer goes with its last instance. The named layer stays although b leaves it empty,
// and both instances lose every trace of a layer.
TEST_F(LayerCoreTest, RemovingTheLastInstanceDestroysOnlyADynamicLayer)
{
    CLayer* named = Layer_Create(room_, 10, "Keep");
    CInstance* a = MakeInstance(100001, 20.0f);
    CInstance* b = MakeInstance(100002);
    Layer_PlaceInstance(room_, a);
    const int32_t dynamicId = a->layerId;
    Layer_AddInstance(room_, named, b);
    Layer_RemoveInstance(room_, a);
    Layer_RemoveInstance(room_, b);
    EXPECT_EQ(Layer_FindById(room_, dynamicId), nullptr);
    EXPECT_EQ(Layer_FindById(room_, named->id), named);
    for (CInstance* i : {a, b}) {
        EXPECT_EQ(i->flags & INSTANCE_ON_LAYER, 0u);
        EXPECT_EQ(i->layerId, -1);
        EXPECT_EQ(ElementOf(i), nullptr);
    }
}

// With the flag cleared, adding a again, to the same layer or another, is logged and refused each
// time, so a stays on one layer once.
TEST_F(LayerCoreTest, AddingTwiceIsLoggedAndMismatchedLayersAreRefused)
{
    CLayer* layer = Layer_Create(room_, 0, nullptr);
    CLayer* other = Layer_Create(room_, 1, nullptr);
    CInstance* a = MakeInstance(100001);
    Layer_AddInstance(room_, layer, a);
    a->flags &= ~INSTANCE_ON_LAYER;  // as if the flag had been lost
    Layer_AddInstance(room_, layer, a);
    Layer_AddInstance(room_, other, a);
    EXPECT_EQ(layer->elementCount, 1);
    EXPECT_EQ(other->elementCount, 0);
    const std::string log = main_.Text();
    const std::string line = "Attempting to add instance 100001 multiple times to a layer\n";
    ASSERT_NE(log.find(line), std::string::npos);
    EXPECT_NE(log.find(line, log.find(line) + 1), std::string::npos);  // once per extra attempt

    a->flags |= INSTANCE_ON_LAYER;
    // Removing a from a layer that does not hold it is logged as an integrity failure and changes
    // nothing.
    Layer_RemoveInstanceFromLayer(room_, other, a);
    EXPECT_THAT(std::string(main_.Text()),
                HasSubstr("Layer system integrity compromised, instance 100001 not on layer " +
                          std::to_string(other->id) + "\n"));
    EXPECT_EQ(layer->elementCount, 1);
    EXPECT_EQ(a->layerId, layer->id);
}

// The element already recorded for id 100001 is taken by the instance instead of a new one. It
// keeps its spot behind the sprite, and the instance takes the layer's depth.
TEST_F(LayerCoreTest, ARecordedElementIsReusedInPlace)
{
    CLayer* layer = Layer_Create(room_, 0, nullptr);
    auto* e = static_cast<CLayerInstanceElement*>(Layer_AllocElement(LAYER_ELEMENT_INSTANCE));
    e->instanceId = 100001;
    e->id = Layer_ElementIdCounter++;
    Layer_LinkElement(room_, layer, e, false);
    const int32_t sprite = Layer_AddElement(room_, layer, Layer_AllocElement(LAYER_ELEMENT_SPRITE), false);
    CInstance* a = MakeInstance(100001, 55.0f);
    Layer_AddInstance(room_, layer, a);
    EXPECT_EQ(ElementOf(a), e);
    EXPECT_EQ(e->instance, a);
    EXPECT_THAT(ElementIds(layer), ElementsAre(sprite, e->id));  // the element stays where it was
    EXPECT_EQ(a->depth, 0.0f);

    // Asked for another layer, the instance still records the one holding
    // its element, so that taking it off finds the element.
    Layer_RemoveInstance(room_, a);
    auto* again = static_cast<CLayerInstanceElement*>(Layer_AllocElement(LAYER_ELEMENT_INSTANCE));
    again->instanceId = 100001;
    again->id = Layer_ElementIdCounter++;
    Layer_LinkElement(room_, layer, again, false);
    CLayer* other = Layer_Create(room_, 30, nullptr);
    // The recorded element on layer wins over other, so a keeps layer's id and depth 0, not 30.
    Layer_AddInstance(room_, other, a);
    EXPECT_EQ(a->layerId, layer->id);
    EXPECT_EQ(a->depth, 0.0f);
    Layer_RemoveInstance(room_, a);
    EXPECT_EQ(ElementOf(a), nullptr);
    EXPECT_EQ(a->flags & INSTANCE_ON_LAYER, 0u);
}

// Sorting moves the deactivated X and Z behind the tile, in reverse of their earlier order.
TEST_F(LayerCoreTest, DeactivatedInstancesSortToTheEnd)
{
    CLayer* layer = Layer_Create(room_, 0, nullptr);
    CInstance* x = MakeInstance(1);
    CInstance* y = MakeInstance(2);
    CInstance* z = MakeInstance(3);
    // The tile is added first, so each instance added afterwards goes in front of it.
    const int32_t tile = Layer_AddElement(room_, layer, Layer_AllocElement(LAYER_ELEMENT_TILE), false);
    for (CInstance* i : {z, y, x})
        Layer_AddInstance(room_, layer, i);
    // [X, Y, Z, tile] with X and Z deactivated behind the list's back.
    x->flags |= INSTANCE_DEACTIVATED;
    z->flags |= INSTANCE_DEACTIVATED;
    Layer_SortDeactivated(layer);
    EXPECT_THAT(ElementIds(layer), ElementsAre(ElementOf(y)->id, tile, ElementOf(z)->id, ElementOf(x)->id));
}

// Deactivating walks from the front: it flags and queues A and B, passes the sprite, and stops at
// C, which is already deactivated.
TEST_F(LayerCoreTest, DeactivatingALayerStopsAtTheFirstSleepingInstance)
{
    CLayer* layer = Layer_Create(room_, 0, nullptr);
    CInstance* a = MakeInstance(1);
    CInstance* b = MakeInstance(2);
    CInstance* c = MakeInstance(3);
    c->flags |= INSTANCE_DEACTIVATED;
    Layer_AddInstance(room_, layer, c);
    Layer_AddInstance(room_, layer, b);
    Layer_AddElement(room_, layer, Layer_AllocElement(LAYER_ELEMENT_SPRITE), false);
    Layer_AddInstance(room_, layer, a);  // [A, B, sprite, C]
    // The changed instances wait on the step's activation list.
    const auto queued = [] {
        CInstance* const* items = nullptr;
        int32_t count = 0;
        Target_ActivatedInstances(&items, &count);
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < count; ++i)
            ids.push_back(items[i]->id);
        Step_ClearPendingLists();
        return ids;
    };
    // Clearing the lists first means nothing queued earlier shows. queued then reads the ids
    // waiting for activation and clears the lists again, so each check sees only its own call.
    Step_ClearPendingLists();
    Layer_DeactivateInstances(layer);
    EXPECT_THAT(queued(), ElementsAre(1, 2));
    EXPECT_TRUE((b->flags & INSTANCE_DEACTIVATED) != 0);
    Layer_ActivateInstances(layer);  // from the end: C, then B and A
    EXPECT_THAT(queued(), ElementsAre(3, 2, 1));
}

}  // namespace
