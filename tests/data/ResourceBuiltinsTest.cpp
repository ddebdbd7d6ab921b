// The object, room, script and asset built-ins over a loaded game: answers
// for missing resources, re-parenting with its refusals, deletion, the
// room records and the lookups by name.
#include <gmock/gmock.h>

#include "common/CallBuiltin.h"
#include "common/ErrorsReturn.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/core/RefArray.h"
#include "runner/core/RefString.h"
#include "runner/functions/ResourceBuiltins.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/Object.h"
#include "runner/room/Room.h"
#include "runner/room/RoomTable.h"
#include "tests/data/LoaderTestSupport.h"

using namespace loader_test;

namespace resourcebuiltinstest {
namespace {

// Objects: 0 o_top, 1 o_mid (child of 0), 2 o_leaf (child of 1), each with
// a create event of its own, and a step event only o_top defines; 3
// "shared", also the name of sprite 1.
enum : int32_t { O_TOP, O_MID, O_LEAF, O_SHARED };

class ResourceBuiltinsTest : public LoaderTest {
protected:
    // The load runs for every test, with four objects, two sprites and one room, the first in the
    // room order. Error_FatalShown is cleared afterwards so each test starts without a shown fatal
    // error.
    void SetUp() override
    {
        LoaderTest::SetUp();
        datafile::DataFileDesc desc = SampleDesc();
        const struct {
            const char* name;
            int32_t parent;
        } objects[] = {{"o_top", -1}, {"o_mid", O_TOP}, {"o_leaf", O_MID}, {"shared", -1}};
        for (const auto& row : objects) {
            datafile::ObjectDesc object;
            object.name = row.name;
            object.parent = row.parent;
            object.events = {{0, 0, 0}};
            // Only o_top gets the event of type 3: "shared" also has parent -1, but by then
            // desc.objects is not empty.
            if (row.parent == -1 && desc.objects.empty())
                object.events.push_back({3, 0, 0});
            desc.objects.push_back(object);
        }
        datafile::SpriteDesc first, shared;
        first.name = "spr_first";
        shared.name = "shared";
        desc.sprites = {first, shared};
        datafile::RoomDesc room;
        room.name = "r_only";
        desc.rooms = {room};
        desc.header.roomOrder = {0};
        ASSERT_TRUE(Load(datafile::DataFile_Build(desc))) << Wad_LoadError();
        Error_FatalShown = false;
    }

    // Wraps each number with NumberArg so a row lists only plain doubles.
    RValue Call(const char* name, std::vector<double> numbers)
    {
        std::vector<RValue> args;
        for (double n : numbers)
            args.push_back(NumberArg(n));
        return CallBuiltin(name, std::move(args));
    }
    // Still returns result.val after a failed kind check, so a row reports both the wrong kind and
    // the wrong number.
    double Number(const char* name, std::vector<double> numbers)
    {
        RValue result = Call(name, std::move(numbers));
        EXPECT_EQ(Value_Kind(&result), uint32_t(VALUE_NUMBER)) << name;
        return result.val;
    }
    // Looks only at the latest error text, so each check must follow the call it is about.
    static bool Reported(const char* text)
    {
        return Error_Last != nullptr && Error_Last->text != nullptr && strstr(Error_Last->text, text) != nullptr;
    }
};

TEST_F(ResourceBuiltinsTest, ObjectQueriesAnswerForMissingObjects)
{
    const struct {
        const char* name;
        std::vector<double> args;
        double result;
    } rows[] = {
        {"object_get_solid", {99}, 0},       {"object_get_sprite", {99}, -1},  {"object_get_parent", {O_LEAF}, O_MID},
        {"object_get_parent", {99}, -1},     {"object_exists", {O_MID}, 1},    {"object_exists", {-1}, 0},
        {"object_is_ancestor", {O_LEAF, O_TOP}, 1}, {"object_is_ancestor", {O_TOP, O_TOP}, 0},
        {"object_is_ancestor", {O_TOP, O_LEAF}, 0}, {"object_get_visible", {O_TOP}, 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Number(row.name, row.args), row.result) << row.name;
    int32_t index = -1;
    // This game registers the new-model table, where room_get_viewport exists and room_set_view
    // and object_get_depth do not.
    EXPECT_FALSE(Function_Find("object_get_depth", &index)) << "the newer object model has no object depth";
    EXPECT_TRUE(Function_Find("room_get_viewport", &index));
    EXPECT_FALSE(Function_Find("room_set_view", &index));
}

TEST_F(ResourceBuiltinsTest, ReparentingRefusesCyclesAndClearingTheParentDropsInheritedHandlers)
{
    ErrorsReturn errorsReturn;
    CObject* top = Object_FindByIndex(O_TOP);
    CObject* leaf = Object_FindByIndex(O_LEAF);
    ASSERT_TRUE(leaf->HasEvent(3, 0)) << "inherited from the top";

    // o_leaf descends from o_top, so making it o_top's parent would close a loop. The change is
    // refused and o_top keeps no parent.
    Call("object_set_parent", {O_TOP, O_LEAF});
    EXPECT_TRUE(Reported("Creating a cycle in the parent relation."));
    EXPECT_EQ(top->parentIndex, -1);
    Call("object_set_parent", {O_LEAF, 77});
    EXPECT_TRUE(Reported("Setting a non-existing parent."));
    EXPECT_TRUE(leaf->HasEvent(3, 0)) << "a refused change keeps the handlers";

    // Clearing the parent resets both the index and the pointer. It drops the handler o_leaf had
    // only through o_top and keeps its own create handler.
    Call("object_set_parent", {O_LEAF, -1});
    EXPECT_EQ(leaf->parentIndex, -1);
    EXPECT_EQ(leaf->parent, nullptr) << "the link goes with the index";
    EXPECT_FALSE(leaf->HasEvent(3, 0));
    EXPECT_TRUE(leaf->HasEvent(0, 0)) << "its own handler stays";
    EXPECT_EQ(Number("object_is_ancestor", {O_LEAF, O_TOP}), 0);

    // Re-parenting directly to o_top brings the inherited handler back without o_mid in between.
    Call("object_set_parent", {O_LEAF, O_TOP});
    EXPECT_EQ(leaf->parent, top);
    EXPECT_TRUE(leaf->HasEvent(3, 0));
}

TEST_F(ResourceBuiltinsTest, AnObjectWithInstancesIsNotDeleted)
{
    ErrorsReturn errorsReturn;
    // While this instance of O_MID exists, object_delete answers 0 and reports. Once the instance
    // is deleted the same call answers 1.
    CInstance* instance = new CInstance(0, 0, 100900, O_MID, true);
    EXPECT_EQ(Number("object_delete", {O_MID}), 0);
    EXPECT_TRUE(Reported("Trying to delete an object that has instances."));
    EXPECT_TRUE(Object_Exists(O_MID));
    delete instance;
    EXPECT_EQ(Number("object_delete", {O_MID}), 1);
    EXPECT_FALSE(Object_Exists(O_MID));
    // A second delete finds no object and reports the missing object instead.
    EXPECT_EQ(Number("object_delete", {O_MID}), 0);
    EXPECT_TRUE(Reported("Trying to delete non-existing object."));
    const double added = Number("object_add", {});
    RValue name = Call("object_get_name", {added});
    // A new object is named "__newobject" followed by the index object_add returned.
    EXPECT_EQ(std::string(Value_GetCString(&name)), "__newobject" + std::to_string(int(added)));
    Value_Release(&name);
}

TEST_F(ResourceBuiltinsTest, RoomRecordsAndViewports)
{
    RValue viewport = Call("room_get_viewport", {0, 8});
    ASSERT_EQ(Value_Kind(&viewport), uint32_t(VALUE_ARRAY));
    // Viewport 8 of room 0 answers an array whose first five elements are all zero.
    for (int32_t i = 0; i < 5; ++i) {
        RValue element;
        ASSERT_TRUE(Value_GetArrayElement(&element, &viewport, i));
        EXPECT_EQ(element.val, 0) << i;
    }
    Value_Release(&viewport);
    // The arguments are room 0, viewport 2, visible 1, then x 10, y 20, width 30 and height 40, so
    // portW reads 30 and the viewport is enabled.
    Call("room_set_viewport", {0, 2, 1, 10, 20, 30, 40});
    EXPECT_EQ(Room_Get(0)->views[2].portW, 30);
    EXPECT_TRUE(Room_Get(0)->views[2].enabled);
    EXPECT_EQ(Number("room_get_camera", {0, 9}), -1);
    EXPECT_EQ(Number("room_instance_add", {99, 0, 0, O_TOP}), -1) << "no such room";
    const int32_t before = Room_Get(0)->StoredInstanceCount();
    // The id of the added instance is above 100000, and the stored count grows by one.
    EXPECT_GT(Number("room_instance_add", {0, 5, 6, O_TOP}), 100000);
    // room_instance_clear leaves the stored instances of room 0 in place, so the count stays
    // before + 1.
    Call("room_instance_clear", {0});
    EXPECT_EQ(Room_Get(0)->StoredInstanceCount(), before + 1) << "clearing keeps the stored instances";
    EXPECT_EQ(Number("room_duplicate", {42}), -1);
}

TEST_F(ResourceBuiltinsTest, AssetsAreFoundByNameInEachLookupsOrder)
{
    // "shared" is object 3 and sprite 1 at once. asset_get_type answers 0 and asset_get_index
    // answers 1, so the two lookups meet the sprite and the object in different orders.
    RValue args[1];
    Value_InitString(&args[0], "shared");
    const struct {
        const char* name;
        double result;
    } rows[] = {{"asset_get_type", 0}, {"asset_get_index", 1}};
    for (const auto& row : rows) {
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(row.name, &index));
        RValue result;
        // The table entry is called directly with no self or other instance and one argument.
        Function_Table[index].function(result, nullptr, nullptr, 1, args);
        EXPECT_EQ(result.val, row.result) << row.name;
    }
    Value_SetString(&args[0], "a");
    int32_t index = -1;
    ASSERT_TRUE(Function_Find("asset_get_type", &index));
    RValue result;
    Function_Table[index].function(result, nullptr, nullptr, 1, args);
    // "a" matches only the script, whose type answers 6.
    EXPECT_EQ(result.val, 6) << "a script";
    Value_Release(&args[0]);
}

TEST_F(ResourceBuiltinsTest, SpriteQueriesAnswerMinusOneForMissingSpritesAndChangesMoveTheOrigin)
{
    const struct {
        const char* name;
        std::vector<double> args;
        double result;
    } rows[] = {
        {"sprite_get_transparent", {9}, -1}, {"sprite_get_width", {9}, -1}, {"sprite_get_width", {1}, 16},
        {"sprite_get_number", {0}, 1},       {"sprite_exists", {9}, 0},     {"sprite_get_tpe", {0, 0}, 0},
        {"sprite_get_speed", {9}, -1},       {"sprite_add_sprite", {0}, -1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Number(row.name, row.args), row.result) << row.name;
    EXPECT_THAT(MainText(), ::testing::HasSubstr("Sprite id 9 not found\n"));
    EXPECT_THAT(MainText(), ::testing::HasSubstr("unsupported function"));

    Call("sprite_set_offset", {1, 3, 4});
    EXPECT_EQ(Number("sprite_get_xoffset", {1}), 3);
    EXPECT_EQ(Number("sprite_get_yoffset", {1}), 4);
    // The alias pair answers alike, for a sprite and for none.
    for (double index : {1.0, 9.0}) {
        RValue a = Call("sprite_name", {index});
        RValue b = Call("sprite_get_name", {index});
        EXPECT_STREQ(Value_GetCString(&a), Value_GetCString(&b));
        Value_Release(&a);
        Value_Release(&b);
    }
}


// The group's two variants, told apart by the object-model flag: the names
// each registers and the ones only one of them has.
TEST(ResourceRegistration, EachObjectModelRegistersItsVariantOfTheTable)
{
    // The new model has 15 names of its own and the old model 3. So 209 - 15 + 3 = 197, as the
    // counts below expect.
    const char* const onlyNew[] = {"sprite_set_speed", "sprite_get_speed_type", "sprite_get_speed",
                                   "texture_is_ready", "texture_prefetch", "texture_flush",
                                   "texturegroup_get_textures", "texturegroup_get_sprites",
                                   "texturegroup_get_fonts", "texturegroup_get_tilesets", "texture_debug_messages",
                                   "room_set_viewport", "room_get_viewport", "room_get_camera", "room_set_camera"};
    const char* const onlyOld[] = {"object_get_depth", "object_set_depth", "room_set_view"};
    // The model flag is global, so it is saved here and restored after the loop, with the table
    // cleared again.
    const bool saved = GameHeader.newObjectModel;
    const struct {
        bool newModel;
        int32_t count;
    } variants[] = {{true, 209}, {false, 197}};
    for (const auto& variant : variants) {
        Function_ClearTable();
        GameHeader.newObjectModel = variant.newModel;
        InitResourceFunctions();
        EXPECT_EQ(Function_Count, variant.count) << "new model " << variant.newModel;
        int32_t index = 0;
        for (const char* name : onlyNew)
            EXPECT_EQ(Function_Find(name, &index), variant.newModel) << name;
        for (const char* name : onlyOld)
            EXPECT_EQ(Function_Find(name, &index), !variant.newModel) << name;
        const char* first = nullptr;
        const char* last = nullptr;
        // Both variants register in the same order, from sprite_name first to asset_get_type last.
        Function_GetEntry(0, &first, nullptr, nullptr);
        Function_GetEntry(Function_Count - 1, &last, nullptr, nullptr);
        EXPECT_STREQ(first, "sprite_name");
        EXPECT_STREQ(last, "asset_get_type");
    }
    Function_ClearTable();
    GameHeader.newObjectModel = saved;
}

}  // namespace
}  // namespace resourcebuiltinstest
