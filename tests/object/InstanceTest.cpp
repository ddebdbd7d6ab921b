/*
 * Tests CInstance against a small built game: construction defaults and slot-table registration,
 * binding to an object's settings and list, object and sprite changes, the untransformed flag,
 * alarms, deactivation, moves, CopyFrom and the saved-state record. In SetUp, InstanceTest loads
 * six objects and four sprites from GameDesc, marks o_Kept as kept in the collision tree and sets
 * the collision options; TearDown deletes every made instance, leaves any room, clears pending
 * lists and resets the collision state. MemoryBuffer is a byte-vector IBuffer that WriteToBuffer
 * and ReadFromBuffer run against. SavedStateTest builds a populated instance and round-trips it,
 * truncates its record and edits its variable count.
 */
#include <gtest/gtest.h>

#include "GameSupport.h"
#include "RoomSupport.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runner/core/Console.h"
#include "runner/data/GameHeader.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/ObjectSlotTable.h"
#include "runner/core/Value.h"
#include "runner/object/Collision.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/PendingLists.h"
#include "runner/room/Layer.h"
#include "runner/run/Step.h"
#include "runner/support/IBuffer.h"

namespace {

// Sprites, all 16 x 8: 0 three frames, 1 four frames, 2 eight frames, 3
// three frames. A new instance has sprite 0.
enum : int32_t { S_THREE, S_FOUR, S_EIGHT, S_THREE_MORE };

// Objects, all visible: 0 o_Solid (four-frame sprite, mask 2, depth -10,
// solid, persistent), 1 o_Plain (depth 5), 2 o_Deep (depth 50), 3 o_Kept
// (its instances kept in the collision tree), 4 o_Saved (three-frame
// sprite, depth 4, solid), 5 o_Copied (depth 3).
enum : int32_t { O_SOLID, O_PLAIN, O_DEEP, O_KEPT, O_SAVED, O_COPIED };

// Sprites set only height and frame count. Object rows are listed in O_ enum order, because the
// tests look objects up by that index.
datafile::DataFileDesc GameDesc()
{
    datafile::DataFileDesc desc;
    const std::pair<const char*, uint32_t> sprites[] = {
        {"spr_three", 3}, {"spr_four", 4}, {"spr_eight", 8}, {"spr_three_more", 3}};
    for (const auto& [name, frames] : sprites) {
        datafile::SpriteDesc sprite;
        sprite.name = name;
        sprite.height = 8;
        sprite.frameCount = frames;
        desc.sprites.push_back(sprite);
    }
    struct Row {
        const char* name;
        int32_t sprite, mask, depth;
        uint32_t solid, persistent;
    };
    const Row objects[] = {
        {"o_Solid", S_FOUR, 2, -10, 1, 1}, {"o_Plain", -1, -1, 5, 0, 0},   {"o_Deep", -1, -1, 50, 0, 0},
        {"o_Kept", -1, -1, 0, 0, 0},       {"o_Saved", S_THREE, -1, 4, 1, 0}, {"o_Copied", -1, -1, 3, 0, 0},
    };
    for (const Row& row : objects) {
        datafile::ObjectDesc object;
        object.name = row.name;
        object.sprite = row.sprite;
        object.mask = row.mask;
        object.depth = row.depth;
        object.solid = row.solid;
        object.persistent = row.persistent;
        desc.objects.push_back(object);
    }
    return desc;
}

class InstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameHeader_Reset();
        ASSERT_TRUE(game.Load(GameDesc())) << Wad_LoadError();
        // Set after loading, so a non-solid o_Kept instance is still queued for the collision
        // tree; BindingTakesTheObjectsSettingsAndItsList checks this.
        Object_FindByIndex(O_KEPT)->flags |= OBJECT_IN_TREE;
        Collision_SetOptions(true, false);
    }
    void TearDown() override
    {
        // Tests that delete an instance themselves also erase it from made, so this loop never
        // deletes the same pointer twice.
        for (CInstance* instance : made)
            delete instance;
        TestRoom_Leave(room);
        Step_ClearPendingLists();
        Collision_ResetTree();
        Collision_SetOptions(false, false);
        game.Unload();
        GameHeader_Reset();
    }

    // Ids count up from 100000 in creation order; made owns every instance until TearDown.
    CInstance* Make(int32_t objectIndex, bool link = true, float x = 0, float y = 0)
    {
        made.push_back(new CInstance(x, y, 100000 + static_cast<int32_t>(made.size()), objectIndex, link));
        return made.back();
    }

    TestGame game;
    CRoom* room = nullptr;
    std::vector<CInstance*> made;
};

TEST_F(InstanceTest, NewInstanceStartsFromTheDocumentedDefaults)
{
    // The global counter's value is stamped into the new instance's dispatchSerial, as the next
    // check shows.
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

    // Construction registers the instance in the object slot table, and deletion clears that slot.
    // made is cleared so TearDown does not delete it again.
    const int32_t slot = i->m_tableSlot;
    ASSERT_GE(slot, 0);
    EXPECT_EQ(ObjectSlotTable_At(slot), i);
    delete i;
    made.clear();
    EXPECT_EQ(ObjectSlotTable_At(slot), nullptr);
}

TEST_F(InstanceTest, BindingTakesTheObjectsSettingsAndItsList)
{
    CInstance* i = Make(O_SOLID);
    EXPECT_EQ(i->object, Object_FindByIndex(O_SOLID));
    EXPECT_EQ(ObjectMembers(O_SOLID), std::vector<CInstance*>{i});
    EXPECT_EQ(i->sprite_index, S_FOUR);
    EXPECT_EQ(i->mask_index, 2);
    EXPECT_EQ(i->depth, -10.0f);
    // Solid, visible and persistent come from o_Solid's row; the box starts dirty because no
    // bounds have been computed yet.
    const uint32_t expected = INSTANCE_SOLID | INSTANCE_VISIBLE | INSTANCE_PERSISTENT | INSTANCE_BBOX_DIRTY;
    EXPECT_EQ(i->flags, expected);
    EXPECT_TRUE(Collision_IsDirtyQueued(i)) << "a solid instance waits for its tree entry";

    EXPECT_FALSE(Collision_IsDirtyQueued(Make(O_PLAIN, false))) << "a non-solid instance leaves the tree";
    EXPECT_TRUE(Collision_IsDirtyQueued(Make(O_KEPT, false))) << "unless its object keeps it there";

    // An index with no loaded object leaves object null but keeps 99; only -1 is turned into 0.
    CInstance* unbound = Make(99);
    EXPECT_EQ(unbound->object, nullptr);
    EXPECT_EQ(unbound->object_index, 99);

    // Deletion takes the instance off its object's list; it is erased from made first-in-line to
    // avoid a second delete in TearDown.
    delete i;
    made.erase(made.begin());
    EXPECT_TRUE(ObjectMembers(O_SOLID).empty());
}

TEST_F(InstanceTest, ObjectChangeWaitsForRelinkAndResortsTheActiveList)
{
    room = TestRoom_Enter();
    CInstance* changing = Make(O_PLAIN);
    CInstance* other = Make(O_PLAIN);
    other->depth = 20;
    room->active.Insert(changing);
    room->active.Insert(other);

    GameHeader.newObjectModel = false;
    // Called twice with the same index, yet the changed list and the depth queue each hold the
    // instance once.
    changing->SetObjectIndex(O_DEEP);
    changing->SetObjectIndex(O_DEEP);
    int32_t count = 0;
    CInstance* const* changed = Step_ChangedObjects(&count);
    EXPECT_EQ(std::vector<CInstance*>(changed, changed + count), std::vector<CInstance*>{changing});
    EXPECT_EQ(changing->previousObject, Object_FindByIndex(O_PLAIN));
    EXPECT_EQ(changing->object, Object_FindByIndex(O_DEEP));
    EXPECT_EQ(changing->depth, 50.0f) << "the older format takes the new object's depth";
    ASSERT_EQ(Layer_DepthQueueCount(), 1) << "its depth change is queued, once";
    EXPECT_EQ(Layer_DepthQueueEntry(0), changing);
    EXPECT_EQ(ObjectMembers(O_PLAIN).size(), 2u) << "lists move only at relink";

    // Relinking moves the instance between object lists, clears previousObject and reorders the
    // active list: changing, now at depth 50, ends up after other at depth 20.
    changing->RelinkObject();
    EXPECT_EQ(ObjectMembers(O_PLAIN), std::vector<CInstance*>{other});
    EXPECT_EQ(ObjectMembers(O_DEEP), std::vector<CInstance*>{changing});
    EXPECT_EQ(changing->previousObject, nullptr);
    EXPECT_EQ(room->active.first, other);
    EXPECT_EQ(room->active.last, changing);
    EXPECT_EQ(room->active.count, 2);
    // Both are taken off the room's active list, so the newer-format half below works only with
    // object lists.
    room->active.Remove(changing);
    room->active.Remove(other);

    GameHeader.newObjectModel = true;
    other->SetObjectIndex(O_DEEP);
    EXPECT_EQ(other->depth, 20.0f) << "the newer format keeps the depth";
    // The count is still the 1 left over from the older-format change.
    EXPECT_EQ(Layer_DepthQueueCount(), 1) << "and queues no depth change";
    other->RelinkObject();
    EXPECT_EQ(ObjectMembers(O_DEEP).size(), 2u);
}

TEST_F(InstanceTest, SpriteChangeResetsAnImageIndexPastTheNewFrames)
{
    struct Case {
        int32_t sprite;
        float imageIndex;
        float expected;
    };
    // The image index is reset to 0 only when it is past the new sprite's frames. 3.5 against
    // three frames resets, 2.9 against three frames stays, and 3.5 against eight frames stays. A
    // missing sprite counts zero frames, so 0.5 resets.
    const Case cases[] = {
        {S_EIGHT, 3.5f, 3.5f},
        {S_THREE, 3.5f, 0.0f},
        {S_THREE_MORE, 2.9f, 2.9f},
        {9, 0.5f, 0.0f},  // a missing sprite counts no frames
    };
    CInstance* i = Make(-1, false);
    for (const Case& c : cases) {
        i->image_index = c.imageIndex;
        // Primed to 9 before each change to show that SetSpriteIndex clears the cached frame count
        // to -1.
        i->cachedFrameCount = 9;
        i->SetSpriteIndex(c.sprite);
        EXPECT_EQ(i->sprite_index, c.sprite);
        EXPECT_EQ(i->image_index, c.expected) << "sprite " << c.sprite;
        EXPECT_EQ(i->cachedFrameCount, -1.0f);
    }
    i->flags = 0;
    // Sprite 9 is already set from the last case, so this call changes nothing.
    i->SetSpriteIndex(9);
    EXPECT_EQ(i->flags, 0u) << "an unchanged sprite does nothing, not even mark the box";
}

TEST_F(InstanceTest, UntransformedFlagFollowsTheImageFields)
{
    struct Case {
        float xscale, yscale, angle;
        bool untransformed;
    };
    // The flag is set only for x scale 1, y scale 1 and angle 0; a flipped y scale of -1 also
    // clears it.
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
    // A non-opaque alpha also keeps the flag off, even with unit scales and angle back at 0.
    i->image_alpha = 0.5f;
    i->SetImageAngle(1);
    i->SetImageAngle(0);
    EXPECT_EQ(i->flags & INSTANCE_UNTRANSFORMED, 0u);
}

TEST_F(InstanceTest, AlarmsOutsideTwelveReadMinusOneAndIgnoreWrites)
{
    CInstance* i = Make(-1, false);
    // Indexes 0 to 11 are stored; 12 and -1 are dropped, and reading them gives -1.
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
    CInstance* i = Make(O_SOLID, false);
    Step_ActiveListChanged = false;
    // The flag raises Step_ActiveListChanged only when the state changes; the second
    // SetDeactivated(true) leaves it false.
    i->SetDeactivated(true);
    EXPECT_TRUE(Step_ActiveListChanged);
    Step_ActiveListChanged = false;
    i->SetDeactivated(true);
    EXPECT_FALSE(Step_ActiveListChanged);
    EXPECT_TRUE(i->flags & INSTANCE_DEACTIVATED);
    // Removed from the tree first, so the dirty-queue check after reactivation proves that
    // reactivation queued it again.
    Collision_RemoveInstance(i);
    i->SetDeactivated(false);
    EXPECT_TRUE(Collision_IsDirtyQueued(i)) << "reactivation refreshes its tree entry";
    EXPECT_TRUE(Step_ActiveListChanged);
    EXPECT_TRUE(i->IsLive());
}

TEST_F(InstanceTest, SetPositionMarksOnlyRealMoves)
{
    CInstance* i = Make(-1, false, 5, 5);
    // Flags are cleared so that any flag set afterwards must come from SetPosition: the same
    // position sets nothing, a new x sets only BBOX_DIRTY.
    i->flags = 0;
    i->SetPosition(5, 5);
    EXPECT_EQ(i->flags, 0u);
    i->SetPosition(6, 5);
    EXPECT_EQ(i->flags, INSTANCE_BBOX_DIRTY);
    EXPECT_EQ(i->x, 6.0f);
}

// A null C string is returned as an empty string, so comparisons never build a std::string from
// null.
std::string Text(const RValue* value)
{
    const char* text = Value_GetCString(value);
    return text != nullptr ? text : "";
}

TEST_F(InstanceTest, CopyFromCarriesStateVariablesAndPathButNotTheAnchor)
{
    CInstance* source = Make(O_COPIED, false, 40, 50);
    // INSTANCE_IN_TREE is set on the source to show that CopyFrom does not copy it.
    source->flags |= INSTANCE_CARRIED | INSTANCE_IN_TREE;
    source->SetSpeed(3);
    source->SetAlarm(4, 9);
    source->layerId = 12;
    Value_SetString(source->GetVarRef(2), "kept");
    source->GetVarRef(5)->val = 1.5;
    source->GetVarRef(5)->kind = VALUE_NUMBER;
    // The path values show what the copy keeps: the index and timeline speed carry over,
    // path_position 1.5 comes back as 1.0, and the anchor comes back as 0.
    CPathTimelineState* path = source->PathTimeline();
    path->path_index = 3;
    path->path_position = 1.5f;
    path->pathAnchorX = 99;
    path->timeline_speed = 2;

    CInstance* copy = Make(-1, false);
    Value_SetString(copy->GetVarRef(7), "replaced");  // released by the copy
    copy->CopyFrom(source, true);
    // The id is copied as well, and depth 3 comes from o_Copied. At direction 0, speed 3 gives
    // hspeed 3.
    EXPECT_EQ(copy->id, source->id);
    EXPECT_EQ(copy->x, 40.0f);
    EXPECT_EQ(copy->speed, 3.0f);
    EXPECT_EQ(copy->hspeed, 3.0f);
    EXPECT_EQ(copy->depth, 3.0f);
    EXPECT_EQ(copy->GetAlarm(4), 9);
    EXPECT_EQ(copy->flags, source->flags & ~INSTANCE_IN_TREE) << "the tree entry stays the source's";
    EXPECT_EQ(copy->layerId, 12);
    EXPECT_EQ(copy->object, Object_FindByIndex(O_COPIED));
    EXPECT_EQ(ObjectMembers(O_COPIED), std::vector<CInstance*>{copy});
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
    // Byte size of each supported item type. Any other type gives 0, and Write and Read refuse it
    // by returning -1.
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

    // Floats are stored by their bit pattern; the integer types go through Value_ToInt64 and keep
    // only their low 4 or 8 bytes. Bytes are appended least significant first.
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

    // out is released and set to the number 0 before any check, so a failed read still leaves a
    // defined value. A read past the end sets -3, returns -1 and leaves the cursor where it was.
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
        // The loop starts from the item's last byte, so the first byte read ends up least
        // significant, matching Write.
        for (int i = size - 1; i >= 0; --i)
            bits = (bits << 8) | bytes[cursor + static_cast<size_t>(i)];
        cursor += static_cast<size_t>(size);
        if (type == BUFFER_S32) {
            out.kind = VALUE_INT32;
            // v64 is zeroed before v32 is written, so the upper half of the value holds no stale
            // bits.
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
        // The terminating zero is written too; ReadString relies on it to find the end of the
        // text.
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
        return 0;
    }

    // Returns null without moving the cursor when no zero byte remains. Otherwise it copies the
    // text into a MemoryManager allocation and moves the cursor past the terminator.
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

    // Appends a raw int32 with no item type attached; used to write a chosen variable count after
    // a record.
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

// Fixture whose Saved instance has three variable slots, a path record and non-default values, so
// that a lost or shifted field shows up after a read.
class SavedStateTest : public InstanceTest {
protected:
    // An instance with three variable slots, a path record and a few
    // values worth losing.
    CInstance* Saved()
    {
        CInstance* i = Make(O_SAVED, false, 12.5f, -3);
        // Three slots, with only 0 and 1 given values: slot 2 stays unset and must read back
        // unset.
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
    // Writing recomputes a dirty box first, so the record holds current bounds.
    EXPECT_EQ(saved->flags & INSTANCE_BBOX_DIRTY, 0u) << "a dirty box is recomputed before it is written";

    CInstance* loaded = Make(-1, false);
    loaded->m_slotCount = 3;
    ASSERT_TRUE(loaded->ReadFromBuffer(&buffer, true));
    // The read consumes the whole record, which shows that the writer and reader agree on its
    // length.
    EXPECT_EQ(buffer.BytesLeft(), 0);
    EXPECT_EQ(loaded->id, saved->id);
    EXPECT_EQ(loaded->object_index, O_SAVED);
    EXPECT_EQ(loaded->object, saved->object);
    EXPECT_EQ(ObjectMembers(O_SAVED), std::vector<CInstance*>{loaded});
    EXPECT_EQ(loaded->flags, saved->flags & ~INSTANCE_ON_LAYER) << "on-layer keeps the reader's own value";
    EXPECT_EQ(loaded->image_index, 1.25f);
    EXPECT_EQ(loaded->image_blend, 0x123456u);
    EXPECT_EQ(loaded->x, 12.5f);
    EXPECT_EQ(loaded->ystart, -3.0f);
    EXPECT_EQ(loaded->direction, 30.0f);
    EXPECT_EQ(loaded->hspeed, saved->hspeed);
    // x 12.5 and y -3 with the 8-pixel-high sprite give a left edge of 12 and a bottom of 4.
    EXPECT_EQ(loaded->bbox_left, 12);
    EXPECT_EQ(loaded->bbox_bottom, 4);
    EXPECT_EQ(loaded->GetAlarm(3), 77);
    EXPECT_EQ(loaded->layerId, 6);
    EXPECT_EQ(loaded->cachedFrameCount, -1.0f);
    ASSERT_NE(loaded->pathTimeline, nullptr);
    EXPECT_EQ(loaded->pathTimeline->path_speed, 4.0f);
    EXPECT_EQ(loaded->pathTimeline->pathAnchorX, 17.0f);
    // timeline_speed was never set on the saved instance, so it reads back as its default of 1.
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
    // Every prefix shorter than the full record must be refused.
    for (size_t cut = 0; cut < full.bytes.size(); ++cut) {
        MemoryBuffer buffer;
        buffer.bytes.assign(full.bytes.begin(), full.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(loaded->ReadFromBuffer(&buffer, false)) << "cut at " << cut;
        // kRecordWithoutPath is 45 four-byte items, 180 bytes. A cut before that point must leave
        // x at 1; later cuts are checked only for refusal.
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
    // The console is swapped for one that records its text, so the mismatch warning can be
    // checked; it is restored after the loop.
    tagIConsole* previous = MainConsole;
    MainConsole = &log;
    for (const Case& c : cases) {
        CInstance* saved = Make(-1, false);
        saved->m_slotCount = 0;
        MemoryBuffer buffer;
        ASSERT_TRUE(saved->WriteToBuffer(&buffer));
        // A chosen count is appended after the record, followed by two number entries, 0.5 and
        // 1.5, each written as a type and then an f64.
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
        // 0x7FFFFFFF and -1 are refused, and so is 3 because only two values follow. 2 is accepted
        // even though the reader has three slots; that mismatch only logs a warning.
        EXPECT_EQ(loaded->ReadFromBuffer(&buffer, false), c.accepted) << c.count;
        if (c.accepted) {
            // The second appended value, 1.5, lands in slot 1.
            EXPECT_EQ(loaded->GetVarRef(1)->val, 1.5);
        }
    }
    MainConsole = previous;
    EXPECT_NE(std::string(log.Text()).find("WARNING! game_load variable mismatch - unpredictable results!"),
              std::string::npos);
}

}  // namespace
