// Objects: the record, the physics block by version and the event lists,
// followed by hand through the offsets the runner reads.
#include <gtest/gtest.h>

#include "datafile/ImageView.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

using datafile::DataFile_Build;
using datafile::DataFileDesc;
using datafile::EventDesc;
using datafile::ObjectDesc;
using datafile_test::ImageView;

namespace {

// Builds object tables with DataFile_Build and follows the OBJT chunk by raw offsets: the slot
// table, an object's fixed fields, its physics block and its event lists. The physics block's size
// depends on the bytecode version, so the event lists start at +96 for version 17, at +84 for
// version 8 and at +32 below version 6. kStep, kCollision and kOther are event type numbers that
// index the event lists.
constexpr uint32_t kStep = 3, kCollision = 4, kOther = 7;

// Slot 0 is a plain base object, slot 1 is empty and slot 2 is a player that uses physics, has two
// shape points and has events of several types.
DataFileDesc ThreeSlots(uint8_t version)
{
    DataFileDesc desc;
    desc.header.bytecodeVersion = version;
    ObjectDesc base;
    base.name = "obj_base";
    ObjectDesc player;
    player.name = "obj_player";
    player.sprite = 4;
    player.visible = 0;
    player.solid = 1;
    player.depth = -10;
    player.persistent = 1;
    // Parent 0 points at obj_base in slot 0.
    player.parent = 0;
    player.mask = 6;
    player.physics.enabled = 1;
    player.physics.points = {{1.5f, 2.5f}, {3.0f, 4.0f}};
    player.events = {
        EventDesc{0, 0, 7},          // create
        EventDesc{kStep, 1, 9},      // step begin
        EventDesc{kStep, 0, 11},     // step normal
        EventDesc{kCollision, 0, 12},
        EventDesc{kOther, 12, 13},   // user event 2
    };
    // The nullopt in the middle checks that an empty slot still takes a place in the table.
    desc.objects = {base, std::nullopt, player};
    return desc;
}

// The code index of the first action of event number `nth` of a type.
uint32_t CodeOfEvent(const ImageView& image, size_t eventLists, uint32_t type, uint32_t nth, int32_t& sub)
{
    // The event lists start with their count, so the list of type `type` is at +4 + 4*type, and
    // its events are found the same way.
    const size_t list = image.U32(eventLists + 4 + 4 * type);
    const size_t event = image.U32(list + 4 + 4 * nth);
    sub = image.S32(event);
    // The word at +8 of an event is read as the offset of its first action.
    const size_t action = image.U32(event + 8);
    // An action keeps its code index 32 bytes in.
    return image.U32(action + 32);
}

}  // namespace

TEST(DataFileObjects, RecordFieldsAndEmptySlot)
{
    // Version 17 is new enough for the full physics block with friction, awake and kinematic
    // words.
    const auto bytes = DataFile_Build(ThreeSlots(17));
    ImageView image(bytes);
    const size_t objt = image.Payload("OBJT");
    ASSERT_EQ(image.U32(objt), 3u);
    EXPECT_NE(image.U32(objt + 4), 0u);
    // The slot table is a count followed by one offset per slot, so slot 1 is at +8 and slot 2 is
    // at +12.
    EXPECT_EQ(image.U32(objt + 8), 0u) << "an absent object has offset 0";
    const size_t rec = image.U32(objt + 12);
    EXPECT_EQ(image.Text(image.U32(rec + 0)), "obj_player");
    EXPECT_EQ(image.S32(rec + 4), 4);
    EXPECT_EQ(image.U32(rec + 8), 0u);
    EXPECT_EQ(image.U32(rec + 12), 1u);
    EXPECT_EQ(image.S32(rec + 16), -10);
    EXPECT_EQ(image.U32(rec + 20), 1u);
    EXPECT_EQ(image.S32(rec + 24), 0);
    EXPECT_EQ(image.S32(rec + 28), 6);
    EXPECT_EQ(image.U32(rec + 32), 1u) << "uses physics";
    EXPECT_EQ(image.U32(rec + 64), 2u) << "shape point count";
    EXPECT_FLOAT_EQ(image.F32(rec + 68), 0.2f) << "friction";
    EXPECT_EQ(image.U32(rec + 72), 1u) << "awake";
    // The first shape point (1.5, 2.5) takes +80 and +84.
    EXPECT_EQ(image.F32(rec + 80), 1.5f);
    // The second point (3.0, 4.0) takes +88 and +92, so 4.0 is at +92.
    EXPECT_EQ(image.F32(rec + 92), 4.0f);
}

TEST(DataFileObjects, EventCodeIndexIsAtPlus32OfTheFirstAction)
{
    const auto bytes = DataFile_Build(ThreeSlots(17));
    ImageView image(bytes);
    const size_t rec = image.U32(image.Payload("OBJT") + 12);
    // Two shape points of 8 bytes each take +80 to +95, so the event lists start at +96.
    const size_t lists = rec + 80 + 8 * 2;  // after the two shape points
    // There are 15 lists whatever events the object has; types with no events get an empty list.
    ASSERT_EQ(image.U32(lists), 15u) << "one list per event type";

    struct Case {
        uint32_t type, nth;
        int32_t sub;
        uint32_t code;
    };
    // The two step events keep their given order: step begin (subtype 1) is first and step normal
    // (subtype 0) is second.
    const Case cases[] = {{0, 0, 0, 7}, {kStep, 0, 1, 9}, {kStep, 1, 0, 11}, {kCollision, 0, 0, 12},
                          {kOther, 0, 12, 13}};
    for (const Case& c : cases) {
        int32_t sub = -1;
        EXPECT_EQ(CodeOfEvent(image, lists, c.type, c.nth, sub), c.code) << "type " << c.type;
        EXPECT_EQ(sub, c.sub) << "type " << c.type;
    }
    // Type 1 has no events, so its list is just a 0 count.
    EXPECT_EQ(image.U32(image.U32(lists + 4 + 4 * 1)), 0u) << "no destroy events";
    EXPECT_EQ(image.U32(image.U32(lists + 4 + 4 * kStep)), 2u) << "two step events";
}

// From version 6 to 8 there is no friction, awake or kinematic word: the
// points start at +68.
TEST(DataFileObjects, OlderVersionsStartTheShapePointsEarlier)
{
    const auto bytes = DataFile_Build(ThreeSlots(8));
    ImageView image(bytes);
    const size_t rec = image.U32(image.Payload("OBJT") + 12);
    EXPECT_EQ(image.F32(rec + 68), 1.5f);
    EXPECT_EQ(image.F32(rec + 72), 2.5f);
    // Here the two points take +68 to +83, so the event lists start at +84.
    const size_t lists = rec + 68 + 8 * 2;
    int32_t sub = -1;
    EXPECT_EQ(CodeOfEvent(image, lists, kStep, 0, sub), 9u);

    const auto old = DataFile_Build(ThreeSlots(5));
    ImageView oldImage(old);
    const size_t oldRec = oldImage.U32(oldImage.Payload("OBJT") + 12);
    // With no physics block at all, the event list count of 15 sits at +32.
    EXPECT_EQ(oldImage.U32(oldRec + 32), 15u) << "below version 6 the event lists follow at +32";
}
