#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/ObjectSlotTable.h"
#include "runner/core/Value.h"
#include "runner/data/GameHeader.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceHooks.h"
#include "runner/object/InstanceList.h"
#include "runner/support/IBuffer.h"

namespace {

// An object as the instance sees it, and who is on its instance list.
struct FakeObject {
    InstanceObjectSettings settings;
    InstancePhysicsShape shape;
    std::vector<CInstance*> instances;
};

struct FakeSkeleton {
    int32_t frames;
    float frame;
};

struct FakeFixture {
    bool polygon = false;
    float radius = 0;
    std::vector<std::pair<float, float>> points;
    float offsetX = 0, offsetY = 0;
    bool bound = false;
};

// Everything the hooks see and record.
struct FakeEngine {
    std::map<int32_t, FakeObject> objects;
    std::map<int32_t, int32_t> spriteFrames;
    std::set<int32_t> skeletonSprites;
    std::vector<FakeSkeleton*> skeletons;
    std::vector<CInstance*> changedObjects;
    int activeListChanges = 0;
    int depthChanges = 0;
    int markDirty = 0;
    int removedFromTree = 0;
    int boxesComputed = 0;
    bool treeEnabled = false;
    bool allInTree = false;
    bool roomExists = false;
    CInstanceList active;
    bool hasWorld = false;
    std::vector<FakeFixture*> fixtures;
    int fixturesDeleted = 0;
};

FakeEngine* g_engine = nullptr;

CObject* AsObject(FakeObject* object) { return reinterpret_cast<CObject*>(object); }
FakeObject* FromObject(const CObject* object)
{
    return reinterpret_cast<FakeObject*>(const_cast<CObject*>(object));
}
CRoom* const kRoom = reinterpret_cast<CRoom*>(0x1000);
CPhysicsWorld* const kWorld = reinterpret_cast<CPhysicsWorld*>(0x2000);

void InstallFakeHooks()
{
    InstanceHooks_Reset();
    auto& h = InstanceHooks;
    h.Object_Find = [](int32_t index) -> CObject* {
        auto it = g_engine->objects.find(index);
        return it == g_engine->objects.end() ? nullptr : AsObject(&it->second);
    };
    h.Object_Settings = [](const CObject* o, InstanceObjectSettings* out) { *out = FromObject(o)->settings; };
    h.Object_PhysicsShape = [](const CObject* o, InstancePhysicsShape* out) { *out = FromObject(o)->shape; };
    h.Object_AddInstance = [](CObject* o, CInstance* i) { FromObject(o)->instances.push_back(i); };
    h.Object_RemoveInstance = [](CObject* o, CInstance* i) {
        auto& list = FromObject(o)->instances;
        list.erase(std::remove(list.begin(), list.end(), i), list.end());
    };
    h.ChangedObjectList_Add = [](CInstance* i) {
        auto& list = g_engine->changedObjects;
        if (std::find(list.begin(), list.end(), i) == list.end())
            list.push_back(i);
    };
    h.ActiveLists_MarkChanged = [] { ++g_engine->activeListChanges; };
    h.Room_Current = [] { return g_engine->roomExists ? kRoom : nullptr; };
    h.Room_ActiveList = [](CRoom* room) { return room == kRoom ? &g_engine->active : nullptr; };
    h.Room_PhysicsWorld = [](CRoom* room) { return room == kRoom && g_engine->hasWorld ? kWorld : nullptr; };
    h.Layer_QueueDepthChange = [](CInstance*) { ++g_engine->depthChanges; };
    h.Collision_TreeEnabled = [] { return g_engine->treeEnabled; };
    h.Collision_AllInTree = [] { return g_engine->allInTree; };
    h.Collision_MarkDirty = [](CInstance*) { ++g_engine->markDirty; };
    h.Collision_RemoveInstance = [](CInstance*) { ++g_engine->removedFromTree; };
    h.Instance_ComputeBoundingBox = [](CInstance* i) {
        ++g_engine->boxesComputed;
        i->bbox_left = static_cast<int32_t>(i->x);
        i->bbox_top = static_cast<int32_t>(i->y);
        i->bbox_right = i->bbox_left + 15;
        i->bbox_bottom = i->bbox_top + 7;
        i->flags &= ~INSTANCE_BBOX_DIRTY;
    };
    h.Sprite_FrameCount = [](int32_t sprite) {
        auto it = g_engine->spriteFrames.find(sprite);
        return it == g_engine->spriteFrames.end() ? -1 : it->second;
    };
    h.Sprite_IsSkeleton = [](int32_t sprite) { return g_engine->skeletonSprites.count(sprite) != 0; };
    h.Skeleton_Create = [](int32_t sprite) {
        auto* s = new FakeSkeleton{g_engine->spriteFrames[sprite] * 2, 0};
        g_engine->skeletons.push_back(s);
        return reinterpret_cast<CSkeletonInstance*>(s);
    };
    h.Skeleton_Copy = [](const CSkeletonInstance* source) {
        auto* s = new FakeSkeleton(*reinterpret_cast<const FakeSkeleton*>(source));
        g_engine->skeletons.push_back(s);
        return reinterpret_cast<CSkeletonInstance*>(s);
    };
    h.Skeleton_Free = [](CSkeletonInstance* s) {
        auto* skeleton = reinterpret_cast<FakeSkeleton*>(s);
        auto& list = g_engine->skeletons;
        list.erase(std::remove(list.begin(), list.end(), skeleton), list.end());
        delete skeleton;
    };
    h.Skeleton_FrameCount = [](CSkeletonInstance* s) { return reinterpret_cast<FakeSkeleton*>(s)->frames; };
    h.Skeleton_GetFrame = [](CSkeletonInstance* s) { return reinterpret_cast<FakeSkeleton*>(s)->frame; };
    h.Skeleton_SetFrame = [](CSkeletonInstance* s, float f) { reinterpret_cast<FakeSkeleton*>(s)->frame = f; };
    h.PhysicsWorld_Scale = [](CPhysicsWorld*) { return 0.5f; };
    h.PhysicsFixture_Create = [] {
        g_engine->fixtures.push_back(new FakeFixture);
        return reinterpret_cast<CPhysicsFixture*>(g_engine->fixtures.back());
    };
    h.PhysicsFixture_SetPolygonShape = [](CPhysicsFixture* f) { reinterpret_cast<FakeFixture*>(f)->polygon = true; };
    h.PhysicsFixture_AddPoint = [](CPhysicsFixture* f, float px, float py) {
        reinterpret_cast<FakeFixture*>(f)->points.emplace_back(px, py);
    };
    h.PhysicsFixture_SetCircleShape = [](CPhysicsFixture* f, float r) { reinterpret_cast<FakeFixture*>(f)->radius = r; };
    h.PhysicsWorld_BindFixture = [](CPhysicsWorld*, CPhysicsFixture* f, CInstance*, float ox, float oy) {
        auto* fixture = reinterpret_cast<FakeFixture*>(f);
        fixture->bound = true;
        fixture->offsetX = ox;
        fixture->offsetY = oy;
    };
    h.PhysicsFixture_Delete = [](CPhysicsFixture*) { ++g_engine->fixturesDeleted; };
}

class InstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_engine = &engine;
        InstallFakeHooks();
        GameHeader_Reset();
    }
    void TearDown() override
    {
        for (CInstance* instance : made)
            delete instance;
        for (FakeFixture* fixture : engine.fixtures)
            delete fixture;
        EXPECT_TRUE(engine.skeletons.empty()) << "every skeleton is freed with its instance";
        InstanceHooks_Reset();
        GameHeader_Reset();
        g_engine = nullptr;
    }

    FakeObject& Object(int32_t index, int32_t sprite = -1, float depth = 0)
    {
        FakeObject& object = engine.objects[index];
        object.settings.sprite = sprite;
        object.settings.depth = depth;
        object.settings.visible = true;
        object.settings.name = "o_Test";
        return object;
    }

    CInstance* Make(int32_t objectIndex, bool link = true, float x = 0, float y = 0)
    {
        made.push_back(new CInstance(x, y, 100000 + static_cast<int32_t>(made.size()), objectIndex, link));
        return made.back();
    }

    FakeEngine engine;
    std::vector<CInstance*> made;
};

TEST_F(InstanceTest, NewInstanceStartsFromTheDocumentedDefaults)
{
    InstanceDispatchCounter = 41;
    CInstance* i = Make(-1, false, 10, 20);
    EXPECT_EQ(i->dispatchSerial, 41u);
    EXPECT_EQ(i->object, nullptr);
    EXPECT_EQ(i->object_index, 0);  // -1 reads 0
    EXPECT_EQ(i->x, 10.0f);
    EXPECT_EQ(i->ystart, 20.0f);
    EXPECT_EQ(i->xprevious, 10.0f);
    EXPECT_EQ(i->image_speed, 1.0f);
    EXPECT_EQ(i->image_blend, 0xFFFFFFu);
    EXPECT_EQ(i->gravity_direction, 270.0f);
    EXPECT_EQ(i->flags, 0u);
    EXPECT_EQ(i->mouseOverState, 2);
    EXPECT_EQ(i->layerId, -1);
    EXPECT_EQ(i->cachedFrameCount, -1.0f);
    EXPECT_EQ(i->collisionPassStamp, -1);
    EXPECT_EQ(i->pathTimeline, nullptr);
    for (int a = 0; a < INSTANCE_ALARM_COUNT; ++a)
        EXPECT_EQ(i->GetAlarm(a), -1);
    EXPECT_EQ(i->withLink.next, &i->withLink);
    EXPECT_EQ(i->m_objectKind, OBJECT_KIND_INSTANCE);
    EXPECT_EQ(i->m_defaultKind, VALUE_UNSET);

    const int32_t slot = i->m_tableSlot;
    ASSERT_GE(slot, 0);
    EXPECT_EQ(ObjectSlotTable_At(slot), i);
    delete i;
    made.clear();
    EXPECT_EQ(ObjectSlotTable_At(slot), nullptr);
}

TEST_F(InstanceTest, BindingTakesTheObjectsSettingsAndItsList)
{
    engine.spriteFrames[7] = 4;
    FakeObject& solid = Object(3, 7, -10);
    solid.settings.mask = 2;
    solid.settings.solid = true;
    solid.settings.persistent = true;
    CInstance* i = Make(3);
    EXPECT_EQ(i->object, AsObject(&solid));
    EXPECT_EQ(solid.instances, std::vector<CInstance*>{i});
    EXPECT_EQ(i->sprite_index, 7);
    EXPECT_EQ(i->mask_index, 2);
    EXPECT_EQ(i->depth, -10.0f);
    const uint32_t expected = INSTANCE_SOLID | INSTANCE_VISIBLE | INSTANCE_PERSISTENT | INSTANCE_BBOX_DIRTY;
    EXPECT_EQ(i->flags, expected);
    EXPECT_EQ(engine.removedFromTree, 0);

    Object(4);
    Make(4, false);
    EXPECT_EQ(engine.removedFromTree, 1) << "a non-solid instance leaves the tree";
    engine.objects[5].settings.keptInTree = true;
    Make(5, false);
    EXPECT_EQ(engine.removedFromTree, 1) << "unless its object keeps it there";

    CInstance* unbound = Make(99);
    EXPECT_EQ(unbound->object, nullptr);
    EXPECT_EQ(unbound->object_index, 99);

    delete i;
    made.erase(made.begin());
    EXPECT_TRUE(solid.instances.empty());
}

TEST_F(InstanceTest, ObjectChangeWaitsForRelinkAndResortsTheActiveList)
{
    FakeObject& a = Object(1, -1, 5);
    FakeObject& b = Object(2, -1, 50);
    engine.roomExists = true;
    CInstance* changing = Make(1);
    CInstance* other = Make(1);
    other->depth = 20;
    engine.active.Insert(changing);
    engine.active.Insert(other);

    GameHeader.newObjectModel = false;
    changing->SetObjectIndex(2);
    changing->SetObjectIndex(2);
    EXPECT_EQ(engine.changedObjects, std::vector<CInstance*>{changing});
    EXPECT_EQ(changing->previousObject, AsObject(&a));
    EXPECT_EQ(changing->object, AsObject(&b));
    EXPECT_EQ(changing->depth, 50.0f) << "the older format takes the new object's depth";
    EXPECT_EQ(engine.depthChanges, 2);
    EXPECT_EQ(a.instances.size(), 2u) << "lists move only at relink";

    changing->RelinkObject();
    EXPECT_EQ(a.instances, std::vector<CInstance*>{other});
    EXPECT_EQ(b.instances, std::vector<CInstance*>{changing});
    EXPECT_EQ(changing->previousObject, nullptr);
    EXPECT_EQ(engine.active.first, other);
    EXPECT_EQ(engine.active.last, changing);
    EXPECT_EQ(engine.active.count, 2);
    engine.active.Remove(changing);
    engine.active.Remove(other);

    GameHeader.newObjectModel = true;
    other->SetObjectIndex(2);
    EXPECT_EQ(other->depth, 20.0f) << "the newer format keeps the depth";
    EXPECT_EQ(engine.depthChanges, 2);
    other->RelinkObject();
    EXPECT_EQ(b.instances.size(), 2u);
}

TEST_F(InstanceTest, SpriteChangeResetsAnImageIndexPastTheNewFrames)
{
    struct Case {
        int32_t frames;  // -1: no such sprite
        float imageIndex;
        float expected;
    };
    const Case cases[] = {
        {8, 3.5f, 3.5f},
        {3, 3.5f, 0.0f},
        {3, 2.9f, 2.9f},
        {-1, 0.5f, 0.0f},  // a missing sprite counts no frames
    };
    CInstance* i = Make(-1, false);
    int32_t sprite = 10;
    for (const Case& c : cases) {
        if (c.frames >= 0)
            engine.spriteFrames[sprite] = c.frames;
        i->image_index = c.imageIndex;
        i->cachedFrameCount = 9;
        i->SetSpriteIndex(sprite);
        EXPECT_EQ(i->sprite_index, sprite);
        EXPECT_EQ(i->image_index, c.expected) << c.frames << " frames";
        EXPECT_EQ(i->cachedFrameCount, -1.0f);
        ++sprite;
    }
    const int marks = engine.markDirty;
    i->flags = 0;
    i->SetSpriteIndex(sprite - 1);
    EXPECT_EQ(engine.markDirty, marks) << "an unchanged sprite does nothing";
    EXPECT_EQ(i->flags, 0u);
}

TEST_F(InstanceTest, SkeletonSpritesMakeAndRescaleTheSkeleton)
{
    engine.spriteFrames[4] = 5;
    engine.skeletonSprites.insert(4);
    CInstance* i = Make(-1, false);
    i->SetSpriteIndex(4);
    ASSERT_EQ(engine.skeletons.size(), 1u);
    FakeSkeleton* skeleton = engine.skeletons[0];
    EXPECT_EQ(i->GetImageNumber(), 10.0f);

    i->image_index = 3;
    skeleton->frame = 3;
    EXPECT_EQ(i->GetImageIndex(), 3.0f);
    EXPECT_EQ(i->cachedFrameCount, 10.0f);
    skeleton->frames = 25;  // the animation grew: keep the same place in it
    EXPECT_EQ(i->GetImageIndex(), 7.5f);
    EXPECT_EQ(skeleton->frame, 7.0f);

    i->SetSpriteIndex(-5);  // a missing sprite keeps the skeleton
    EXPECT_EQ(engine.skeletons.size(), 1u);
    EXPECT_EQ(i->GetImageNumber(), 0.0f);
}

TEST_F(InstanceTest, UntransformedFlagFollowsTheImageFields)
{
    struct Case {
        float xscale, yscale, angle;
        bool untransformed;
    };
    const Case cases[] = {
        {2, 1, 0, false},
        {1, 1, 0, true},
        {1, -1, 0, false},
        {1, 1, 90, false},
        {1, 1, 0, true},
    };
    CInstance* i = Make(-1, false);
    for (const Case& c : cases) {
        i->SetImageXScale(c.xscale);
        i->SetImageYScale(c.yscale);
        i->SetImageAngle(c.angle);
        EXPECT_EQ((i->flags & INSTANCE_UNTRANSFORMED) != 0, c.untransformed)
            << c.xscale << " " << c.yscale << " " << c.angle;
    }
    i->image_alpha = 0.5f;
    i->SetImageAngle(1);
    i->SetImageAngle(0);
    EXPECT_EQ(i->flags & INSTANCE_UNTRANSFORMED, 0u);
}

TEST_F(InstanceTest, AlarmsOutsideTwelveReadMinusOneAndIgnoreWrites)
{
    CInstance* i = Make(-1, false);
    i->SetAlarm(0, 5);
    i->SetAlarm(11, 7);
    i->SetAlarm(12, 9);
    i->SetAlarm(-1, 9);
    EXPECT_EQ(i->GetAlarm(0), 5);
    EXPECT_EQ(i->GetAlarm(11), 7);
    EXPECT_EQ(i->GetAlarm(12), -1);
    EXPECT_EQ(i->GetAlarm(-1), -1);
}

TEST_F(InstanceTest, DeactivationRaisesTheListFlagsOnlyOnAChange)
{
    CInstance* i = Make(-1, false);
    engine.treeEnabled = true;
    i->SetDeactivated(true);
    i->SetDeactivated(true);
    EXPECT_EQ(engine.activeListChanges, 1);
    EXPECT_TRUE(i->flags & INSTANCE_DEACTIVATED);
    const int marks = engine.markDirty;
    i->SetDeactivated(false);
    EXPECT_EQ(engine.markDirty, marks + 1) << "reactivation refreshes its tree entry";
    EXPECT_EQ(engine.activeListChanges, 2);
    EXPECT_TRUE(i->IsLive());
}

TEST_F(InstanceTest, SetPositionMarksOnlyRealMoves)
{
    CInstance* i = Make(-1, false, 5, 5);
    i->flags = 0;
    i->SetPosition(5, 5);
    EXPECT_EQ(i->flags, 0u);
    i->SetPosition(6, 5);
    EXPECT_EQ(i->flags, INSTANCE_BBOX_DIRTY);
    EXPECT_EQ(i->x, 6.0f);
}

std::string Text(const RValue* value)
{
    const char* text = Value_GetCString(value);
    return text != nullptr ? text : "";
}

TEST_F(InstanceTest, CopyFromCarriesStateVariablesAndPathButNotTheAnchor)
{
    FakeObject& object = Object(6, -1, 3);
    CInstance* source = Make(6, false, 40, 50);
    source->flags |= INSTANCE_CARRIED | INSTANCE_IN_TREE;
    source->SetSpeed(3);
    source->SetAlarm(4, 9);
    source->layerId = 12;
    Value_SetString(source->GetVarRef(2), "kept");
    source->GetVarRef(5)->val = 1.5;
    source->GetVarRef(5)->kind = VALUE_NUMBER;
    CPathTimelineState* path = source->PathTimeline();
    path->path_index = 3;
    path->path_position = 1.5f;
    path->pathAnchorX = 99;
    path->timeline_speed = 2;

    CInstance* copy = Make(-1, false);
    Value_SetString(copy->GetVarRef(7), "replaced");  // released by the copy
    copy->CopyFrom(source, true);
    EXPECT_EQ(copy->id, source->id);
    EXPECT_EQ(copy->x, 40.0f);
    EXPECT_EQ(copy->speed, 3.0f);
    EXPECT_EQ(copy->hspeed, 3.0f);
    EXPECT_EQ(copy->depth, 3.0f);
    EXPECT_EQ(copy->GetAlarm(4), 9);
    EXPECT_EQ(copy->flags, source->flags & ~INSTANCE_IN_TREE) << "the tree entry stays the source's";
    EXPECT_EQ(copy->layerId, 12);
    EXPECT_EQ(copy->object, AsObject(&object));
    EXPECT_EQ(object.instances, std::vector<CInstance*>{copy});
    EXPECT_EQ(Text(copy->GetVarRef(2)), "kept");
    EXPECT_EQ(copy->GetVarRef(5)->val, 1.5);
    EXPECT_NE(copy->GetVarRef(2), source->GetVarRef(2)) << "its own cells";
    EXPECT_EQ(Value_Kind(copy->GetVarRef(7)), VALUE_UNSET);
    ASSERT_NE(copy->pathTimeline, nullptr);
    EXPECT_EQ(copy->pathTimeline->path_index, 3);
    EXPECT_EQ(copy->pathTimeline->path_position, 1.0f);
    EXPECT_EQ(copy->pathTimeline->pathAnchorX, 0.0f);
    EXPECT_EQ(copy->pathTimeline->timeline_speed, 2.0f);
}

// A growing little-endian byte buffer with the item forms of the engine's
// buffers: s32 reads as int32, u32 and u64 as int64, f32 and f64 as
// numbers.
class MemoryBuffer : public IBuffer {
public:
    static int Size(int32_t type)
    {
        switch (type) {
        case BUFFER_S32:
        case BUFFER_U32:
        case BUFFER_F32: return 4;
        case BUFFER_F64:
        case BUFFER_U64: return 8;
        default: return 0;
        }
    }

    int32_t Write(int32_t type, const RValue& value) override
    {
        const int size = Size(type);
        if (size == 0)
            return -1;
        uint64_t bits = 0;
        if (type == BUFFER_F32) {
            float f = static_cast<float>(Value_ToReal(&value));
            uint32_t b;
            std::memcpy(&b, &f, 4);
            bits = b;
        } else if (type == BUFFER_F64) {
            double d = Value_ToReal(&value);
            std::memcpy(&bits, &d, 8);
        } else {
            bits = static_cast<uint64_t>(Value_ToInt64(&value));
        }
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        return 0;
    }

    int32_t Read(int32_t type, RValue& out) override
    {
        Value_Release(&out);
        out.kind = VALUE_NUMBER;
        out.val = 0;
        const int size = Size(type);
        if (size == 0)
            return -1;
        if (cursor + static_cast<size_t>(size) > bytes.size()) {
            out.val = -3.0;
            return -1;
        }
        uint64_t bits = 0;
        for (int i = size - 1; i >= 0; --i)
            bits = (bits << 8) | bytes[cursor + static_cast<size_t>(i)];
        cursor += static_cast<size_t>(size);
        if (type == BUFFER_S32) {
            out.kind = VALUE_INT32;
            out.v64 = 0;
            out.v32 = static_cast<int32_t>(static_cast<uint32_t>(bits));
        } else if (type == BUFFER_U32 || type == BUFFER_U64) {
            out.kind = VALUE_INT64;
            out.v64 = static_cast<int64_t>(bits);
        } else if (type == BUFFER_F32) {
            float f;
            const uint32_t b = static_cast<uint32_t>(bits);
            std::memcpy(&f, &b, 4);
            out.val = f;
        } else {
            std::memcpy(&out.val, &bits, 8);
        }
        return 0;
    }

    int32_t WriteString(const char* text) override
    {
        if (text == nullptr)
            return -1;
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
        return 0;
    }

    char* ReadString() override
    {
        size_t end = cursor;
        while (end < bytes.size() && bytes[end] != 0)
            ++end;
        if (end >= bytes.size())
            return nullptr;
        const size_t length = end - cursor;
        auto* text = static_cast<char*>(MemoryManager_Alloc(static_cast<uint32_t>(length + 1), __FILE__, __LINE__, true));
        std::memcpy(text, bytes.data() + cursor, length);
        cursor = end + 1;
        return text;
    }

    int64_t BytesLeft() const override
    {
        return cursor < bytes.size() ? static_cast<int64_t>(bytes.size() - cursor) : 0;
    }

    void PutS32(int32_t n)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(n) >> (8 * i)));
    }

    std::vector<uint8_t> bytes;
    size_t cursor = 0;
};

// Fixed offsets in the record: the end of the fixed part without a path
// record, where the variable count starts.
constexpr size_t kRecordWithoutPath = 4 * (4 + 9 + 13 + 4 + 1 + 12 + 1 + 1);

class SavedStateTest : public InstanceTest {
protected:
    // An instance with three variable slots, a path record and a few
    // values worth losing.
    CInstance* Saved()
    {
        engine.spriteFrames[2] = 3;
        Object(8, 2, 4).settings.solid = true;
        CInstance* i = Make(8, false, 12.5f, -3);
        i->m_slotCount = 3;
        i->image_index = 1.25f;
        i->image_blend = 0x123456;
        i->flags |= INSTANCE_ON_LAYER | INSTANCE_TIMELINE_RUNNING;
        i->SetSpeed(2);
        i->SetDirection(30);
        i->SetAlarm(3, 77);
        i->layerId = 6;
        i->SetPathSpeed(4);
        i->SetPathAnchorX(17);
        i->GetVarRef(0)->kind = VALUE_NUMBER;
        i->GetVarRef(0)->val = 42;
        Value_SetString(i->GetVarRef(1), "words");
        return i;
    }
};

TEST_F(SavedStateTest, RecordRoundTripsEveryField)
{
    CInstance* saved = Saved();
    MemoryBuffer buffer;
    ASSERT_TRUE(saved->WriteToBuffer(&buffer));
    EXPECT_EQ(engine.boxesComputed, 1) << "a dirty box is recomputed before it is written";

    CInstance* loaded = Make(-1, false);
    loaded->m_slotCount = 3;
    ASSERT_TRUE(loaded->ReadFromBuffer(&buffer, true));
    EXPECT_EQ(buffer.BytesLeft(), 0);
    EXPECT_EQ(loaded->id, saved->id);
    EXPECT_EQ(loaded->object_index, 8);
    EXPECT_EQ(loaded->object, saved->object);
    EXPECT_EQ(engine.objects[8].instances, std::vector<CInstance*>{loaded});
    EXPECT_EQ(loaded->flags, saved->flags & ~INSTANCE_ON_LAYER) << "on-layer keeps the reader's own value";
    EXPECT_EQ(loaded->image_index, 1.25f);
    EXPECT_EQ(loaded->image_blend, 0x123456u);
    EXPECT_EQ(loaded->x, 12.5f);
    EXPECT_EQ(loaded->ystart, -3.0f);
    EXPECT_EQ(loaded->direction, 30.0f);
    EXPECT_EQ(loaded->hspeed, saved->hspeed);
    EXPECT_EQ(loaded->bbox_left, 12);
    EXPECT_EQ(loaded->bbox_bottom, 4);
    EXPECT_EQ(loaded->GetAlarm(3), 77);
    EXPECT_EQ(loaded->layerId, 6);
    EXPECT_EQ(loaded->cachedFrameCount, -1.0f);
    ASSERT_NE(loaded->pathTimeline, nullptr);
    EXPECT_EQ(loaded->pathTimeline->path_speed, 4.0f);
    EXPECT_EQ(loaded->pathTimeline->pathAnchorX, 17.0f);
    EXPECT_EQ(loaded->pathTimeline->timeline_speed, 1.0f);
    EXPECT_EQ(loaded->GetVarRef(0)->val, 42.0);
    EXPECT_EQ(Text(loaded->GetVarRef(1)), "words");
    EXPECT_EQ(Value_Kind(loaded->GetVarRef(2)), VALUE_UNSET);
}

TEST_F(SavedStateTest, EveryTruncationIsRefusedWithoutTouchingTheInstance)
{
    MemoryBuffer full;
    ASSERT_TRUE(Saved()->WriteToBuffer(&full));
    CInstance* loaded = Make(-1, false, 1, 1);
    loaded->m_slotCount = 3;
    for (size_t cut = 0; cut < full.bytes.size(); ++cut) {
        MemoryBuffer buffer;
        buffer.bytes.assign(full.bytes.begin(), full.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(loaded->ReadFromBuffer(&buffer, false)) << "cut at " << cut;
        if (cut < kRecordWithoutPath) {
            EXPECT_EQ(loaded->x, 1.0f) << "cut at " << cut;
        }
    }
}

TEST_F(SavedStateTest, VariableCountsAreCheckedAgainstTheRecord)
{
    struct Case {
        int32_t count;
        bool accepted;
    };
    const Case cases[] = {
        {0x7FFFFFFF, false},
        {-1, false},
        {3, false},  // only two values follow
        {2, true},   // a mismatch is a warning, not an error
    };
    TErrStreamConsole log;
    tagIConsole* previous = MainConsole;
    MainConsole = &log;
    for (const Case& c : cases) {
        CInstance* saved = Make(-1, false);
        saved->m_slotCount = 0;
        MemoryBuffer buffer;
        ASSERT_TRUE(saved->WriteToBuffer(&buffer));
        buffer.PutS32(c.count);
        for (int n = 0; n < 2; ++n) {
            buffer.PutS32(static_cast<int32_t>(VALUE_NUMBER));
            RValue number;
            number.kind = VALUE_NUMBER;
            number.val = n + 0.5;
            buffer.Write(BUFFER_F64, number);
        }
        CInstance* loaded = Make(-1, false);
        loaded->m_slotCount = 3;
        EXPECT_EQ(loaded->ReadFromBuffer(&buffer, false), c.accepted) << c.count;
        if (c.accepted) {
            EXPECT_EQ(loaded->GetVarRef(1)->val, 1.5);
        }
    }
    MainConsole = previous;
    EXPECT_NE(std::string(log.Text()).find("WARNING! game_load variable mismatch - unpredictable results!"),
              std::string::npos);
}

class PhysicsBodyTest : public InstanceTest {
protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        engine.roomExists = true;
        engine.hasWorld = true;
        engine.spriteFrames[1] = 1;
        FakeObject& object = Object(9, 1);
        object.settings.usesPhysics = true;
        object.shape.points = points;
    }
    FakeObject& object() { return engine.objects[9]; }

    float points[6] = {1, 2, 3, 4, 5, 6};
};

TEST_F(PhysicsBodyTest, PolygonPointsAreScaledAndReversedWhenMirrored)
{
    object().shape.kind = 2;
    object().shape.pointCount = 3;
    CInstance* i = Make(9, false);
    i->SetImageXScale(-2);
    i->BuildPhysicsBody(kRoom);
    ASSERT_EQ(engine.fixtures.size(), 1u);
    const FakeFixture& fixture = *engine.fixtures[0];
    EXPECT_TRUE(fixture.polygon);
    EXPECT_TRUE(fixture.bound);
    EXPECT_EQ(engine.fixturesDeleted, 1);
    using Point = std::pair<float, float>;
    EXPECT_EQ(fixture.points, (std::vector<Point>{{-5, 3}, {-3, 2}, {-1, 1}}));
}

TEST_F(PhysicsBodyTest, CircleUsesTheRimPointAndOneScale)
{
    object().shape.kind = 0;
    object().shape.pointCount = 2;
    CInstance* i = Make(9, false);
    i->SetImageXScale(2);
    i->SetImageYScale(2);
    i->BuildPhysicsBody(kRoom);
    ASSERT_EQ(engine.fixtures.size(), 1u);
    EXPECT_EQ(engine.fixtures[0]->radius, 3.0f);  // 3 * 0.5 * 2
    EXPECT_EQ(engine.fixtures[0]->offsetX, -2.0f);
    EXPECT_EQ(engine.fixtures[0]->offsetY, -4.0f);

    Error_Occurred = false;
    i->SetImageYScale(3);
    i->BuildPhysicsBody(kRoom);
    EXPECT_TRUE(Error_Occurred) << "an uneven scale is reported";
    ASSERT_EQ(engine.fixtures.size(), 2u);
    EXPECT_EQ(engine.fixtures[1]->radius, 1.5f);
}

TEST_F(PhysicsBodyTest, CorruptCircleIsReportedAndBuildsNothing)
{
    object().shape.kind = 0;
    object().shape.pointCount = 1;
    CInstance* i = Make(9, false);
    Error_Occurred = false;
    i->BuildPhysicsBody(kRoom);
    EXPECT_TRUE(Error_Occurred);
    ASSERT_NE(Error_Last, nullptr);
    EXPECT_NE(std::string(Error_Last->text).find("Corrupt shape data for o_Test"), std::string::npos);
    EXPECT_TRUE(engine.fixtures.empty());

    engine.hasWorld = false;  // no world: nothing at all
    object().shape.pointCount = 3;
    i->BuildPhysicsBody(kRoom);
    EXPECT_TRUE(engine.fixtures.empty());
}

}  // namespace
