// Shared pieces of the layer and camera tests: a fixture with the newer
// object model on, depth changes queued on the layer manager, instances made
// straight into the instance-id map, and helpers that read a layer's
// element order and the room's layer order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/data/GameHeader.h"
#include "runner/object/Instance.h"
#include "runner/object/Object.h"
#include "runner/object/PendingLists.h"
#include "runner/room/CameraManager.h"
#include "runner/room/Layer.h"
#include "tests/room/RoomTestSupport.h"

namespace layer_test {

class LayerFixture : public room_test::RoomFixture {
protected:
    void SetUp() override
    {
        RoomFixture::SetUp();
        GameHeader.newObjectModel = true;
        Layer_LargestLoadedId = 0;
        Layer_LastRuntimeId = 0;
        Layer_TargetRoom = -1;
        room_ = new CRoom();
        Room_SetCurrent(room_);
    }

    void TearDown() override
    {
        Room_SetCurrent(nullptr);
        delete room_;
        for (CInstance* i : instances_) {
            InstanceIdHash.Delete(i->id);
            delete i;
        }
        Layer_DepthQueueClear();
        Layer_DeleteScriptInstance();
        CameraManager.FreeAll();
        Camera_DefaultId = -1;
        Object_FreeAll();
        RoomFixture::TearDown();
    }

    // An instance in the id map (not on any room list), deleted at the end.
    CInstance* MakeInstance(int32_t id, float depth = 0.0f, int32_t objectIndex = -1)
    {
        CInstance* i = new CInstance(0.0f, 0.0f, id, objectIndex, false);
        i->depth = depth;
        InstanceIdHash.Insert(id, i);
        instances_.push_back(i);
        return i;
    }

    CLayerInstanceElement* ElementOf(const CInstance* i)
    {
        return room_->layers->instanceIndex.Get<CLayerInstanceElement>(i->id);
    }

    CRoom* room_ = nullptr;
    std::vector<CInstance*> instances_;
};

// The element ids of a layer from first to last, checked against the
// backward links and the count.
inline std::vector<int32_t> ElementIds(const CLayer* layer)
{
    std::vector<int32_t> ids;
    for (const CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
        ids.push_back(e->id);
    std::vector<int32_t> back;
    for (const CLayerElement* e = layer->lastElement; e != nullptr; e = e->prev)
        back.insert(back.begin(), e->id);
    EXPECT_EQ(ids, back);
    EXPECT_EQ(int32_t(ids.size()), layer->elementCount);
    return ids;
}

// The instance ids of a layer's instance elements, in list order.
inline std::vector<int32_t> InstanceIds(const CLayer* layer)
{
    std::vector<int32_t> ids;
    for (const CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
        if (e->kind == LAYER_ELEMENT_INSTANCE)
            ids.push_back(static_cast<const CLayerInstanceElement*>(e)->instanceId);
    return ids;
}

// The room's layers as ids, first to last, checked against the backward
// links, the count and the depth order.
inline std::vector<int32_t> LayerIds(const CRoom* room)
{
    std::vector<int32_t> ids;
    const CRoomLayerSet* set = room->layers;
    if (set == nullptr)
        return ids;
    int32_t depth = INT32_MIN;
    for (const CLayer* l = set->first; l != nullptr; l = l->next) {
        EXPECT_GE(l->depth, depth) << "layer " << l->id << " out of depth order";
        depth = l->depth;
        ids.push_back(l->id);
        EXPECT_EQ(set->layerIndex.Get<CLayer>(l->id), l);
    }
    std::vector<int32_t> back;
    for (const CLayer* l = set->last; l != nullptr; l = l->prev)
        back.insert(back.begin(), l->id);
    EXPECT_EQ(ids, back);
    EXPECT_EQ(int32_t(ids.size()), set->count);
    return ids;
}

}  // namespace layer_test
