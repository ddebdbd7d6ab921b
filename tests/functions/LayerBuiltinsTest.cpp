// The room-layer built-ins over a fixture room read from a writer-made
// data file and entered as the game enters it: presets, argument counts,
// not-found lines and reports as one table; then the effects, the target
// room and the element families.
#include "tests/room/RoomTestSupport.h"

#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "functions/BuiltinCalls.h"
#include "runner/functions/LayerBuiltins.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/Object.h"
#include "runner/room/Layer.h"
#include "runner/room/RoomTable.h"

namespace layer_builtins_test {
namespace {

using ::testing::HasSubstr;
using Arg = std::variant<double, std::string>;

// kChild and kOther are the ids of the room's two instances. kStored is placed in no room and is
// only recorded on room 1's layer.
constexpr int32_t kChild = 100001, kOther = 100002, kStored = 100003;
constexpr double kNone = -12345;  // a result the table does not check

// Objects: o_parent, o_child (its child), o_other. Room 0: a background
// layer "Back" (id 1) at depth 300, instances (id 2) at depth 100 with a
// child and an other, an asset layer "Assets" (id 3) at 50 with a named
// sprite element and a tile element, a tilemap "Map" (id 4). Room 1: one
// instance layer "Far" (id 10).
datafile::DataFileDesc LayerGame()
{
    // Builds the data file description that SetUp loads through Load.
    datafile::DataFileDesc desc;
    datafile::SpriteDesc sprite;
    sprite.name = "spr_four";
    // Four frames let the sprite-element test watch the image index wrap.
    sprite.width = sprite.height = 8;
    sprite.frameCount = 4;
    desc.sprites = {sprite};
    datafile::ObjectDesc parent;
    parent.name = "o_parent";
    // child starts as a copy of parent, then becomes parent's child through index 0.
    datafile::ObjectDesc child = parent;
    child.name = "o_child";
    child.parent = 0;
    datafile::ObjectDesc other = parent;
    other.name = "o_other";
    desc.objects = {parent, child, other};

    datafile::RoomDesc room;
    room.name = "r_main";
    room.width = 64;
    room.height = 64;
    // Object 1 is o_child and object 2 is o_other.
    room.instances = {{.x = 1, .y = 1, .object = 1, .id = kChild}, {.x = 2, .y = 2, .object = 2, .id = kOther}};
    datafile::RoomLayerDesc back;
    back.name = "Back";
    back.id = 1;
    back.kind = 1;
    back.depth = 300;
    // The top byte 0x80 is alpha. layer_background_get_blend returns only 0x123456.
    back.background.colour = 0x80123456;
    datafile::RoomLayerDesc instances;
    instances.name = "Instances";
    instances.id = 2;
    instances.kind = 2;
    instances.depth = 100;
    // The instance layer lists both room instances by id, which gives it two elements.
    instances.instances = {kChild, kOther};
    datafile::RoomLayerDesc assets;
    assets.name = "Assets";
    assets.id = 3;
    assets.kind = 3;
    assets.depth = 50;
    // A named element: lookups by "spr_el" in any case find it. Its blend reads back as 0x00FF00,
    // without the alpha byte.
    assets.sprites = {{.name = "spr_el", .sprite = 0, .x = 5, .y = 6, .colour = 0xFF00FF00}};
    // layer_tile_get_region returns this region as 16, 32, 8, 8.
    assets.tiles = {{.x = 1, .y = 2, .sprite = 0, .left = 16, .top = 32, .width = 8, .height = 8}};
    datafile::RoomLayerDesc map;
    map.name = "Map";
    map.id = 4;
    map.kind = 4;
    map.depth = 40;
    map.tilemapWidth = 2;
    map.tilemapHeight = 2;
    room.layers = {back, instances, assets, map};
    // Room 1 exists only as a target for layer_set_target_room.
    datafile::RoomDesc far;
    far.name = "r_far";
    datafile::RoomLayerDesc farLayer;
    farLayer.name = "Far";
    farLayer.id = 10;
    farLayer.kind = 2;
    far.layers = {farLayer};
    desc.rooms = {room, far};
    desc.header.roomOrder = {0, 1};
    desc.header.lastInstanceId = kOther;
    return desc;
}

class LayerBuiltinsTest : public room_test::RoomFixture {
protected:
    // The running room is a copy of room 0 made current and bound to the layer system. Built-ins
    // act on it unless a target room is set.
    void SetUp() override
    {
        RoomFixture::SetUp();
        // The load error is printed when loading fails.
        ASSERT_TRUE(Load(LayerGame())) << Wad_LoadError();
        calls_ = std::make_unique<BuiltinCalls>(Layer_RegisterBuiltins);
        room_ = new CRoom();
        Room_SetCurrent(room_);
        room_->CopyFrom(Room_Get(0), true, true);
        Layer_BindRoom(room_);
    }

    void TearDown() override
    {
        // The target room and forced draw depth are globals that built-ins change, so they are put
        // back for the next test. The copied room is unbound before it is deleted.
        Layer_TargetRoom = -1;
        Layer_DrawDepthForced = false;
        Layer_ForcedDrawDepth = 0;
        calls_.reset();
        Room_SetCurrent(nullptr);
        Layer_UnbindRoom(room_);
        delete room_;
        Object_FreeAll();
        RoomFixture::TearDown();
    }

    // Turns each argument into a number or string value, in order.
    static ArgList ArgsOf(const std::vector<Arg>& values)
    {
        ArgList list;
        for (const Arg& a : values)
            list.Adopt(std::holds_alternative<double>(a) ? Real(std::get<double>(a))
                                                         : Text(std::get<std::string>(a).c_str()));
        return list;
    }

    // The caller releases the returned value.
    RValue Call(const char* name, const std::vector<Arg>& args) { return calls_->Call(name, ArgsOf(args)); }
    double Number(const char* name, const std::vector<Arg>& args) { return calls_->Number(name, ArgsOf(args)); }
    // A built-in that sets no result of its own.
    void Do(const char* name, const std::vector<Arg>& args)
    {
        RValue r = Call(name, args);
        Value_Release(&r);
    }

    // Reads an array result as its numbers and releases it.
    std::vector<double> Array(const char* name, const std::vector<Arg>& args)
    {
        RValue r = Call(name, args);
        std::vector<double> numbers = RowNumbers(r);
        Value_Release(&r);
        return numbers;
    }

    // Console lines written since the last call.
    std::string Lines()
    {
        std::string text = main_.Text();
        main_.length = 0;
        main_.text[0] = 0;
        return text;
    }

    // Returns the id of the layer's first element of the given kind, or -1 if there is none. The
    // layer must exist, because its pointer is read without a check.
    int32_t ElementOnLayer(int32_t layerId, uint32_t kind)
    {
        const CLayer* layer = Layer_FindById(room_, layerId);
        for (const CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
            if (e->kind == kind)
                return e->id;
        return -1;
    }

    std::unique_ptr<BuiltinCalls> calls_;
    CRoom* room_ = nullptr;
};

TEST_F(LayerBuiltinsTest, PresetsCountsAndMessages)
{
    // The sprite element's id stands in the table wherever an element of the wrong kind is wanted.
    const int32_t sprite = ElementOnLayer(3, LAYER_ELEMENT_SPRITE);
    const double spriteId = sprite;
    // Each row calls one built-in and checks its number, its console line and its report. Console
    // lines mostly end in a newline, but layer_background_create's does not. Reports must match
    // the text exactly, including a report naming layer_background_sprite and quoted tile names.
    // Several getters answer 1 or 0 for an unknown element rather than -1.
    const struct {
        const char* name;
        std::vector<Arg> args;
        double result;       // kNone: not checked
        std::string line;    // console text, "" for none
        std::string report;  // non-fatal report, "" for none
    } cases[] = {
        {"layer_get_id", {}, -1, "", "layer_get_id() - wrong number of arguments"},
        {"layer_get_id", {"nowhere"}, -1, "", ""},
        {"layer_get_depth", {99.0}, -1, "layer_get_depth() - layer not found in current room\n", ""},
        {"layer_create", {}, -1, "", "layer_create() - must have at least 1 argument"},
        {"layer_destroy", {"nowhere"}, -1, "layer_destroy() - layer not found in current room\n", ""},
        {"layer_destroy_instances", {}, -1, "", "layer_destroy_instances() - takes one argument"},
        {"layer_destroy_instances", {99.0}, -1, "layer_destroy_instances() - can't find specified layer\n", ""},
        {"layer_add_instance", {99.0, double(kChild)}, -1, "",
         "layer_add_instance() - could not find specified layer in current room"},
        {"layer_add_instance", {2.0, 123456.0}, -1, "", "layer_add_instance() - could not find specified instance"},
        {"layer_has_instance", {99.0, 0.0}, -1,
         "layer_has_instance() - could not find specified layer in current room\n", ""},
        {"layer_has_instance", {2.0, 123456.0}, -1, "layer_has_instance() - could not find specified instance\n",
         ""},
        {"layer_has_instance", {3.0, double(kChild)}, -1, "", ""},
        {"layer_instance_get_instance", {spriteId}, -4, "", ""},
        {"instance_activate_layer", {99.0}, 0, "", ""},
        {"layer_set_visible", {99.0, 0.0}, -1,
         "layer_set_visible() - could not find specified layer in current room\n", ""},
        {"layer_get_visible", {99.0}, 0, "layer_get_visible() - could not find specified layer in current room\n",
         ""},
        {"layer_exists", {"NOWHERE"}, 0, "", ""},
        {"layer_get_x", {99.0}, 0, "", ""},
        {"layer_get_script_begin", {99.0}, -1, "", ""},
        {"layer_get_all", {1.0}, -1, "", "layer_get_all() - doesn't take any arguments"},
        {"layer_get_all_elements", {99.0}, -1, "layer_get_all_elements() - can't find specified layer\n", ""},
        {"layer_get_name", {}, -1, "", "layer_get_name() - takes a layer name or ID"},
        {"layer_get_name", {99.0}, -1, "", ""},
        {"layer_depth", {1.0}, -1, "", "layer_depth() - wrong number of parameters"},
        {"layer_depth", {99.0, 5.0}, -1, "layer_depth() - can't find specified layer\n", ""},
        {"layer_get_element_layer", {}, -1, "", "layer_get_element_layer() - takes a single parameter"},
        {"layer_get_element_layer", {99999.0}, -1, "layer_get_element_layer() - can't find specified element\n", ""},
        {"layer_get_element_type", {99999.0}, -1, "layer_get_element_type() - can't find specified element\n", ""},
        {"layer_element_move", {spriteId}, -1, "", "layer_element_move() - takes two parameters"},
        {"layer_element_move", {spriteId, 99.0}, -1, "layer_element_move() - can't find target layer\n", ""},
        {"layer_force_draw_depth", {1.0}, kNone, "", "layer_force_draw_depth() - takes two parameters"},
        {"layer_background_get_id", {"Assets"}, -1, "", ""},
        {"layer_background_exists", {3.0, spriteId}, 0, "", ""},
        {"layer_background_create", {99.0, 0.0}, -1,
         "layer_background_create() - could not find specified layer in current room", ""},
        {"layer_background_visible", {spriteId, 0.0}, -1, "", ""},
        {"layer_background_get_xscale", {99999.0}, 1, "", ""},
        {"layer_background_get_alpha", {99999.0}, 0, "", ""},
        {"layer_background_get_visible", {99999.0}, 1, "", ""},
        {"layer_background_get_index", {}, -1, "", "layer_background_get_index() - wrong number of arguments"},
        {"layer_background_change", {}, -1, "", "layer_background_sprite() - wrong number of arguments"},
        {"layer_sprite_exists", {99.0, spriteId}, 0, "", ""},
        {"layer_sprite_create", {99.0, 0.0, 0.0, 0.0}, -1,
         "layer_sprite_create() - could not find specified layer in current room\n", ""},
        {"layer_sprite_get_xscale", {99999.0}, 1, "", ""},
        {"layer_sprite_get_index", {99999.0}, -1, "", ""},
        {"layer_sprite_get_speed", {}, -1, "", "layer_sprite_get_speed() - wrong number of arguments"},
        {"layer_tile_exists", {spriteId}, 0, "", ""},
        {"layer_tile_exists", {"Assets", spriteId}, 0, "", ""},
        {"layer_tile_exists", {}, 0, "", "layer_tile_exists() - takes one or two parameters"},
        {"layer_tile_create", {99.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0}, -1,
         "layer_tile_create() - could not find specified layer in current room\n", ""},
        {"layer_tile_x", {1.0}, -1, "", "\"layer_tile_x\"() - wrong number of arguments"},
        {"layer_tile_get_visible", {}, -1, "", "\"layer_tile_get_visible\"() - wrong number of arguments"},
        {"layer_tile_region", {1.0}, -1, "", "layer_tile_region() - wrong number of arguments"},
        {"layer_tile_get_region", {99999.0}, -1, "", ""},
        {"layer_tile_get_xscale", {spriteId}, 1, "", ""},
        {"draw_tilemap", {spriteId, 0.0, 0.0}, -1, "draw_tilemap() - couldn't find specified tilemap\n", ""},
        {"draw_tile", {99.0, 1.0, 0.0, 0.0, 0.0}, -1, "draw_tile() - couldn't find specified tilemap\n", ""},
    };
    // Clears anything printed during setup.
    Lines();
    for (const auto& c : cases) {
        const std::string what = std::string(c.name) + " with " + std::to_string(c.args.size()) + " arguments";
        RValue r = Call(c.name, c.args);
        if (c.result != kNone) {
            EXPECT_EQ(Value_Kind(&r), uint32_t(VALUE_NUMBER)) << what;
            EXPECT_EQ(r.val, c.result) << what;
        }
        Value_Release(&r);
        EXPECT_EQ(Lines(), c.line) << what;
        if (c.report.empty())
            EXPECT_TRUE(calls_->reports.empty()) << what << ": " << calls_->reports[0].text;
        else
            EXPECT_TRUE(calls_->OnlyReport(c.report, false)) << what;
        // Cleared so the next row starts with no reports.
        calls_->reports.clear();
    }
}

TEST_F(LayerBuiltinsTest, LayersAreMadeFoundAndListed)
{
    // With only a depth, the layer is named "_layer_" plus its id in hexadecimal.
    const double made = Number("layer_create", {7.0});
    RValue name = Call("layer_get_name", {made});
    char expected[16];
    std::snprintf(expected, sizeof expected, "_layer_%x", unsigned(made));
    EXPECT_STREQ(Value_Kind(&name) == VALUE_STRING ? name.pString->text : "", expected);
    Value_Release(&name);
    const double named = Number("layer_create", {7.0, "Front"});
    EXPECT_EQ(Number("layer_get_id", {"fRONT"}), named) << "names ignore case";
    EXPECT_EQ(Number("layer_get_depth", {"front"}), 7.0);

    // Layers made by Layer_CreateDynamic are left out of the depth and full listings below.
    CLayer* dynamic = Layer_CreateDynamic(room_, 7);
    Layer_CreateDynamic(room_, 8);
    // At depth 7 only the two layer_create layers are listed. Depth 8 holds only a dynamic layer,
    // which gives the array {-1}.
    EXPECT_EQ(Array("layer_get_id_at_depth", {7.0}), (std::vector<double>{made, named}));
    EXPECT_EQ(Array("layer_get_id_at_depth", {8.0}), (std::vector<double>{-1})) << "only a dynamic layer";
    // The layers are listed by depth, lowest first: 7, 7, 40, 50, 100 and 300.
    EXPECT_EQ(Array("layer_get_all", {}), (std::vector<double>{made, named, 4, 3, 2, 1}));
    EXPECT_EQ(Array("layer_get_all_elements", {3.0}).size(), 2u) << "sprite and tile";
    EXPECT_EQ(Number("layer_exists", {double(dynamic->id)}), 1.0);

    Number("layer_x", {"Assets", 12.5});
    Number("layer_vspeed", {3.0, -2.0});
    EXPECT_EQ(Number("layer_get_x", {3.0}), 12.5);
    EXPECT_EQ(Number("layer_get_vspeed", {"assets"}), -2.0);
    // A visibility of 0.4 is stored as false.
    Number("layer_set_visible", {3.0, 0.4});
    EXPECT_EQ(Number("layer_get_visible", {3.0}), 0.0) << "0.4 is false";

    // Forced depths are clamped to the range -16000..16000. A first argument of 0 still stores the
    // depth but leaves the flag off.
    Do("layer_force_draw_depth", {1.0, 50000.0});
    EXPECT_EQ(Number("layer_get_forced_depth", {}), 16000.0);
    Do("layer_force_draw_depth", {0.0, -50000.0});
    EXPECT_EQ(Number("layer_get_forced_depth", {}), -16000.0);
    EXPECT_EQ(Number("layer_is_draw_depth_forced", {}), 0.0);
}

TEST_F(LayerBuiltinsTest, InstancesOnLayers)
{
    // Object 0 is o_parent, and kChild's o_child descends from it.
    EXPECT_EQ(Number("layer_has_instance", {"Instances", 0.0}), 1.0) << "a child of the parent object";
    EXPECT_EQ(Number("layer_has_instance", {2.0, double(kOther)}), 1.0);
    const double elements = double(Array("layer_get_all_elements", {2.0}).size());
    EXPECT_EQ(elements, 2.0);

    // Setting the layer's depth also sets its instances' depth.
    Number("layer_depth", {2.0, 60.0});
    EXPECT_EQ(Instance_FindById(kChild)->depth, 60.0f) << "the layer's instances follow its depth";

    Number("layer_destroy_instances", {2.0});
    // Destroyed instances leave the room at the step's removal pass.
    for (int32_t id : {kChild, kOther})
        EXPECT_NE(Instance_FindById(id)->flags & INSTANCE_DESTROYED, 0u) << id;
    EXPECT_EQ(Number("layer_exists", {2.0}), 1.0) << "the layer stays";
    EXPECT_TRUE(Array("layer_get_all_elements", {2.0}).empty());
}

TEST_F(LayerBuiltinsTest, TheTargetRoomIsTheRoomResource)
{
    // With a target room set, layer lookups search room resource 1, not the running room's copy.
    Do("layer_set_target_room", {1.0});
    EXPECT_EQ(Number("layer_get_target_room", {}), 1.0);
    EXPECT_EQ(Number("layer_get_id", {"Far"}), 10.0);
    EXPECT_EQ(Number("layer_get_id", {"Assets"}), -1.0) << "the running room's layers are not searched";
    // Adding to a target room records the id on the layer without binding an instance.
    Number("layer_add_instance", {"Far", double(kStored)});
    const CRoom* far = Room_Get(1);
    const auto* recorded = static_cast<const CLayerInstanceElement*>(Layer_FindById(const_cast<CRoom*>(far), 10)->firstElement);
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(recorded->instanceId, kStored);
    EXPECT_EQ(recorded->instance, nullptr) << "recorded, not bound";
    EXPECT_EQ(Number("layer_instance_get_instance", {double(recorded->id)}), double(kStored));

    // Elements created in a target room are not live until that room starts.
    const double made = Number("layer_background_create", {"Far", 0.0});
    CLayer* layer = nullptr;
    CLayerElement* e = Layer_FindElementById(const_cast<CRoom*>(far), int32_t(made), &layer);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->live) << "not live until that room starts";
    // Resetting returns -1 as the target and makes the running room searchable again.
    Do("layer_reset_target_room", {});
    EXPECT_EQ(Number("layer_get_target_room", {}), -1.0);
    EXPECT_EQ(Number("layer_get_id", {"Assets"}), 3.0);
}

TEST_F(LayerBuiltinsTest, BackgroundElements)
{
    // Background names ignore case: "back" finds Back.
    const double loaded = Number("layer_background_get_id", {"back"});
    ASSERT_GE(loaded, 0.0);
    EXPECT_EQ(Number("layer_background_get_blend", {loaded}), double(0x123456)) << "the colour without alpha";
    EXPECT_EQ(Number("layer_background_exists", {"Back", loaded}), 1.0);

    const double made = Number("layer_background_create", {"Back", 0.0});
    // A new background's blend defaults to 0xFFFFFFFF, which reads as -1 here. Sprite and tile
    // elements give 4294967295 instead.
    EXPECT_EQ(Number("layer_background_get_blend", {made}), -1.0) << "0xFFFFFFFF read as signed";
    EXPECT_EQ(Number("layer_background_get_id", {"Back"}), loaded) << "a created background has no name";
    Number("layer_background_htiled", {made, 1.0});
    Number("layer_background_alpha", {made, 2.5});
    Number("layer_background_change", {made, 0.0});
    EXPECT_EQ(Number("layer_background_get_htiled", {made}), 1.0);
    EXPECT_EQ(Number("layer_background_get_alpha", {made}), 2.5) << "not clamped";
    EXPECT_EQ(Number("layer_background_get_sprite", {made}), 0.0);

    const double sprite = ElementOnLayer(3, LAYER_ELEMENT_SPRITE);
    // The background destroyer removes the sprite element too.
    Number("layer_background_destroy", {sprite});
    EXPECT_EQ(Number("layer_sprite_exists", {3.0, sprite}), 0.0) << "destroys any kind";

    CLayer* dynamic = Layer_CreateDynamic(room_, 5);
    const double onDynamic = Number("layer_background_create", {double(dynamic->id), 0.0});
    // Removing the only element of a dynamic layer deletes the layer.
    Number("layer_background_destroy", {onDynamic});
    EXPECT_EQ(Layer_FindById(room_, dynamic->id), nullptr) << "an emptied dynamic layer goes";
}

TEST_F(LayerBuiltinsTest, SpriteElements)
{
    // Sprite element names ignore case.
    const double loaded = Number("layer_sprite_get_id", {"Assets", "SPR_EL"});
    ASSERT_GE(loaded, 0.0);
    EXPECT_EQ(Number("layer_sprite_get_blend", {loaded}), double(0x00FF00)) << "without the alpha byte";
    EXPECT_EQ(Number("layer_sprite_get_alpha", {loaded}), 1.0);
    EXPECT_EQ(Number("layer_sprite_get_x", {loaded}), 5.0);

    const double made = Number("layer_sprite_create", {"Assets", 10.0, 20.0, 0.0});
    EXPECT_EQ(Number("layer_sprite_get_blend", {made}), 4294967295.0);
    EXPECT_EQ(Number("layer_sprite_get_id", {"Assets", "spr_el"}), loaded);
    Number("layer_sprite_speed", {made, 0.5});
    Number("layer_sprite_index", {made, 10.0});
    // A blend of -1 is stored and read back as 4294967295.
    Number("layer_sprite_blend", {made, -1.0});
    EXPECT_EQ(Number("layer_sprite_get_blend", {made}), 4294967295.0);
    EXPECT_EQ(Number("layer_sprite_get_y", {made}), 20.0);
    auto* e = static_cast<CLayerSpriteElement*>(Layer_FindElementById(room_, int32_t(made), nullptr));
    // speedType 1 with the element's own speed at 0 fixes how the updates below move the index.
    e->speedType = 1;
    e->imageSpeed = 0;
    // Starting from index 10 with four frames, each update takes off one frame count: 10 becomes
    // 6, then 2. It does not go straight into 0..3.
    Layer_UpdateRoom(room_, 60.0);
    EXPECT_EQ(Number("layer_sprite_get_index", {made}), 6.0) << "one wrap a step";
    Layer_UpdateRoom(room_, 60.0);
    EXPECT_EQ(Number("layer_sprite_get_index", {made}), 2.0);

    Number("layer_sprite_destroy", {made});
    EXPECT_EQ(Number("layer_sprite_exists", {"Assets", made}), 0.0);
    // A destroyed element's xscale reads as 1, the same default as for any unknown element.
    EXPECT_EQ(Number("layer_sprite_get_xscale", {made}), 1.0);
}

TEST_F(LayerBuiltinsTest, TileElements)
{
    const double loaded = ElementOnLayer(3, LAYER_ELEMENT_TILE);
    EXPECT_EQ(Number("layer_tile_exists", {loaded}), 1.0);
    // The layer argument is optional, and its name ignores case.
    EXPECT_EQ(Number("layer_tile_exists", {"assets", loaded}), 1.0);
    EXPECT_EQ(Array("layer_tile_get_region", {loaded}), (std::vector<double>{16, 32, 8, 8}));

    const double made = Number("layer_tile_create", {3.0, 4.0, 5.0, 0.0, 1.0, 2.0, 3.0, 4.0});
    EXPECT_EQ(Number("layer_tile_get_visible", {made}), 1.0);
    EXPECT_EQ(Number("layer_tile_get_blend", {made}), 4294967295.0);
    const struct {
        double in;
        double stored;
    } blends[] = {{16777215.0, 16777215.0}, {4294967295.0, 0.0}, {-1.0, 4294967295.0}, {1e20, 0.0}};
    for (const auto& b : blends) {
        Number("layer_tile_blend", {made, b.in});
        EXPECT_EQ(Number("layer_tile_get_blend", {made}), b.stored) << b.in << " through a float";
    }
    Number("layer_tile_visible", {made, 0.0});
    EXPECT_EQ(Number("layer_tile_get_visible", {made}), 0.0);
    // For a tile, 0.4 counts as visible, unlike layer_set_visible, where 0.4 is false.
    Number("layer_tile_visible", {made, 0.4});
    EXPECT_EQ(Number("layer_tile_get_visible", {made}), 1.0) << "any value but 0";
    Number("layer_tile_region", {made, 9.0, 8.0, 7.0, 6.0});
    EXPECT_EQ(Array("layer_tile_get_region", {made}), (std::vector<double>{9, 8, 7, 6}));
    Number("layer_tile_destroy", {made});
    EXPECT_EQ(Number("layer_tile_exists", {made}), 0.0);
}

}  // namespace
}  // namespace layer_builtins_test
