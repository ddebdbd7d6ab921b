// The layer records of the ROOM chunk made by the writer and read back
// through the room reader, the copy into a run-time room, binding at room
// start and end, damaged records refused with the room's name, and the
// layers of a saved game state.
#include <gmock/gmock.h>

#include <functional>
#include <iterator>
#include <random>

#include "runner/core/BuiltinTable.h"
#include "tests/room/LayerTestSupport.h"

using namespace layer_test;
using namespace room_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A kind 1 record: a background layer at depth 1000. Its colour word carries alpha 0x80 in the top
// byte and blend 0x123456 below, read back as alpha 128/255.
datafile::RoomLayerDesc Background()
{
    datafile::RoomLayerDesc l;
    l.name = "Back";
    l.id = 10;
    l.kind = 1;
    l.depth = 1000;
    l.x = 4.5f;
    l.speedX = -1.0f;
    l.background = {.visible = 1, .foreground = 0, .sprite = 4, .tileH = 1, .tileV = 0, .stretch = 1,
                    .colour = 0x80123456, .imageIndex = 1.0f, .imageSpeed = 2.0f, .speedType = 1};
    return l;
}

// A kind 2 record listing three instance ids and setting no depth.
datafile::RoomLayerDesc Instances()
{
    datafile::RoomLayerDesc l;
    l.name = "Instances";
    l.id = 11;
    l.kind = 2;
    l.instances = {100001, 100002, 100003};
    return l;
}

// A kind 3 record with two tiles and two sprites. The first of each sets every field; the second
// sets little more than its sprite.
datafile::RoomLayerDesc Assets()
{
    datafile::RoomLayerDesc l;
    l.name = "Assets";
    l.id = 12;
    l.kind = 3;
    l.depth = 50;
    l.tiles = {{.x = 1, .y = 2, .sprite = 7, .left = 8, .top = 16, .width = 32, .height = 24, .scaleX = 2.0f,
                .scaleY = 0.5f, .colour = 0xFF00FF00},
               {.x = 3, .sprite = 8}};
    l.sprites = {{.name = "spr_a", .sprite = 5, .x = -10, .y = 20, .scaleX = 3.0f, .scaleY = 4.0f,
                  .colour = 0x40FFFFFF, .imageSpeed = 0.25f, .speedType = 1, .imageIndex = 2.0f, .rotation = 45.0f},
                 {.sprite = 6}};
    return l;
}

// A kind 4 record: a 3 by 2 tilemap of 6 cells, one with high bits set, to show that cells are
// kept as written.
datafile::RoomLayerDesc Tilemap()
{
    datafile::RoomLayerDesc l;
    l.name = "Tiles";
    l.id = 13;
    l.kind = 4;
    l.depth = 60;
    l.tileset = 2;
    l.tilemapWidth = 3;
    l.tilemapHeight = 2;
    l.cells = {1, 2, 3, 0x10000004, 5, 6};
    return l;
}

// A record of kind 9, for which the reader loads no content. It becomes an empty, nameless,
// invisible layer, and its id 57 is the largest in the room.
datafile::RoomLayerDesc Unknown()
{
    datafile::RoomLayerDesc l;
    l.id = 57;
    l.kind = 9;
    l.depth = 5;
    l.visible = 0;
    return l;
}

// One room holds all five records, and its name is what the load errors are checked for.
datafile::DataFileDesc GameWithLayers()
{
    datafile::DataFileDesc desc;
    datafile::RoomDesc r;
    r.name = "r_layers";
    r.layers = {Background(), Instances(), Assets(), Tilemap(), Unknown()};
    desc.rooms = {r};
    return desc;
}

// Checks that the layer has exactly one element and returns it as the type the caller names.
template <class T>
T* Only(CLayer* layer)
{
    EXPECT_EQ(layer->elementCount, 1);
    return static_cast<T*>(layer->firstElement);
}

class LayerLoadTest : public LayerFixture {
protected:
    // Builds and loads the five-record game and returns resource room 0.
    CRoom* LoadResource()
    {
        EXPECT_TRUE(Load(GameWithLayers())) << Wad_LoadError();
        return Room_Get(0);
    }

    // Loads `bytes` after letting the previous load go as the shut-down
    // does. The header chunk fills the built-in table at every load: kept
    // from load to load it grew by the whole registry each time, and every
    // growth copied it all.
    bool LoadAgain(const std::vector<uint8_t>& bytes)
    {
        // Rooms are freed before the loaded data, because loaded names and cells point into that
        // data.
        Room_FreeAll();
        Wad_Free();
        Wad_ClearLoadError();
        Function_ClearTable();
        return Load(bytes);
    }

    // Clears the built-in table filled by the last load before the fixture's own tear-down.
    void TearDown() override
    {
        Function_ClearTable();
        LayerFixture::TearDown();
    }
};

TEST_F(LayerLoadTest, EveryKindOfLayerRecordBecomesLayersAndElements)
{
    CRoom* room = LoadResource();
    ASSERT_NE(room, nullptr);
    // Layers stand in depth order: 11, with no depth set, then depths 5, 50, 60 and 1000.
    EXPECT_THAT(LayerIds(room), ElementsAre(11, 57, 12, 13, 10));
    EXPECT_EQ(Layer_LargestLoadedId, 57);

    CLayer* back = Layer_FindById(room, 10);
    EXPECT_STREQ(back->name, "Back");
    // A loaded name points into the loaded data, not into a copy.
    EXPECT_TRUE(Wad_Contains(back->name));
    EXPECT_EQ(back->depth, 1000);
    EXPECT_EQ(back->x, 4.5f);
    EXPECT_EQ(back->hspeed, -1.0f);
    auto* be = Only<CLayerBackgroundElement>(back);
    EXPECT_EQ(be->name, back->name);
    const LayerBackground& b = *be->background;
    EXPECT_EQ(b.blend, 0x123456);
    EXPECT_FLOAT_EQ(b.alpha, 128.0f / 255.0f);
    EXPECT_EQ(b.spriteIndex, 4);
    EXPECT_TRUE(b.htiled);
    EXPECT_FALSE(b.vtiled);
    EXPECT_TRUE(b.stretch);
    EXPECT_EQ(b.xscale, 1.0f);
    EXPECT_EQ(b.imageSpeed, 2.0f);
    EXPECT_EQ(b.speedType, 1);

    // Each element read goes to the front of its layer, so the record order 1, 2, 3 comes out
    // reversed.
    EXPECT_THAT(InstanceIds(Layer_FindById(room, 11)), ElementsAre(100003, 100002, 100001));

    CLayer* assets = Layer_FindById(room, 12);
    std::vector<uint32_t> kinds;
    for (CLayerElement* e = assets->firstElement; e != nullptr; e = e->next)
        kinds.push_back(e->kind);
    // Sprites are read after tiles and each goes to the front. Both groups therefore come out
    // reversed, sprites ahead of tiles: spr_a is second and the first tile is last.
    EXPECT_THAT(kinds, ElementsAre(LAYER_ELEMENT_SPRITE, LAYER_ELEMENT_SPRITE, LAYER_ELEMENT_TILE, LAYER_ELEMENT_TILE));
    auto* s = static_cast<CLayerSpriteElement*>(assets->firstElement->next);
    EXPECT_STREQ(s->name, "spr_a");
    EXPECT_EQ(s->sprite, 5);
    EXPECT_EQ(s->x, -10.0f);
    EXPECT_EQ(s->blend, 0xFFFFFFu);
    EXPECT_FLOAT_EQ(s->alpha, 64.0f / 255.0f);
    EXPECT_EQ(s->angle, 45.0f);
    EXPECT_EQ(s->imageIndex, 2.0f);
    EXPECT_EQ(static_cast<CLayerSpriteElement*>(assets->firstElement)->name, nullptr);
    auto* t = static_cast<CLayerTileElement*>(assets->lastElement);
    EXPECT_EQ(t->sprite, 7);
    EXPECT_EQ(t->left, 8);
    EXPECT_EQ(t->height, 24);
    EXPECT_EQ(t->yscale, 0.5f);
    EXPECT_EQ(t->blend, 0x00FF00u);
    EXPECT_TRUE(t->visible);

    auto* map = Only<CLayerTilemapElement>(Layer_FindById(room, 13));
    EXPECT_EQ(map->tileset, 2);
    EXPECT_EQ(map->width, 3);
    EXPECT_TRUE(Wad_Contains(map->cells));  // used in place
    EXPECT_THAT(std::vector<uint32_t>(map->cells, map->cells + 6), ElementsAre(1, 2, 3, 0x10000004, 5, 6));
    EXPECT_STREQ(map->name, "Tiles");

    CLayer* unknown = Layer_FindById(room, 57);
    EXPECT_EQ(unknown->elementCount, 0);
    EXPECT_EQ(unknown->name, nullptr);
    EXPECT_FALSE(unknown->visible);
    // Nothing in a resource room is live.
    for (CLayer* l = room->layers->first; l != nullptr; l = l->next)
        for (CLayerElement* e = l->firstElement; e != nullptr; e = e->next)
            EXPECT_FALSE(e->live);
}

// Copying into a run-time room keeps layer and element ids, so two copies agree. It also reverses
// each element list, which brings the list back to record order.
TEST_F(LayerLoadTest, RuntimeCopiesKeepIdsAndGetRecordOrder)
{
    CRoom* resource = LoadResource();
    ASSERT_NE(resource, nullptr);
    Only<CLayerTilemapElement>(Layer_FindById(resource, 13))->mask = 5;
    CRoom first, second;
    Layer_CopyRoomLayers(&first, resource);
    Layer_CopyRoomLayers(&second, resource);
    EXPECT_THAT(LayerIds(&first), ElementsAre(11, 57, 12, 13, 10));
    for (int32_t id : {10, 11, 12, 13}) {
        EXPECT_EQ(ElementIds(Layer_FindById(&first, id)), ElementIds(Layer_FindById(&second, id))) << id;
        std::vector<int32_t> reversed = ElementIds(Layer_FindById(resource, id));
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(ElementIds(Layer_FindById(&first, id)), reversed) << id;
    }
    EXPECT_THAT(InstanceIds(Layer_FindById(&first, 11)), ElementsAre(100001, 100002, 100003));
    auto* map = Only<CLayerTilemapElement>(Layer_FindById(&first, 13));
    // The mask set on the resource's tilemap is not carried over; the copy has 0x7FFFFFFF.
    EXPECT_EQ(map->mask, 0x7FFFFFFFu);
    // The copy's cells and background are its own and no longer point at the loaded data or the
    // resource.
    EXPECT_FALSE(Wad_Contains(map->cells));
    EXPECT_EQ(map->cells[3], 0x10000004u);
    auto* copyBack = Only<CLayerBackgroundElement>(Layer_FindById(&first, 10));
    EXPECT_NE(copyBack->background, Only<CLayerBackgroundElement>(Layer_FindById(resource, 10))->background);
    EXPECT_EQ(copyBack->background->blend, 0x123456);
    EXPECT_STREQ(copyBack->name, "Back");
}

// For a game with layers, binding returns 1. It puts listed instances on their recorded layer and
// leaves a recorded element without an instance in place but not live. It also sends an unlisted
// instance to a dynamic layer of its depth and makes asset elements live.
TEST_F(LayerLoadTest, RoomStartBindsInstancesAndRoomEndLetsGo)
{
    CRoom* resource = LoadResource();
    ASSERT_NE(resource, nullptr);
    Layer_CopyRoomLayers(room_, resource);
    CInstance* a = MakeInstance(100001);
    CInstance* c = MakeInstance(100003);
    CInstance* loose = MakeInstance(100009, 70.0f);
    EXPECT_EQ(Layer_BindRoom(room_), 1);
    CLayer* layer = Layer_FindById(room_, 11);
    EXPECT_EQ(a->layerId, 11);
    EXPECT_EQ(c->layerId, 11);
    EXPECT_TRUE((a->flags & INSTANCE_ON_LAYER) != 0);
    auto* missing = room_->layers->instanceIndex.Get<CLayerInstanceElement>(100002);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->instance, nullptr);
    EXPECT_FALSE(missing->live);
    EXPECT_EQ(missing->instanceId, 100002);
    EXPECT_EQ(layer->elementCount, 3);
    CLayer* placed = Layer_FindById(room_, loose->layerId);
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->dynamic);
    EXPECT_EQ(placed->depth, 70);
    EXPECT_TRUE(Layer_FindById(room_, 12)->firstElement->live);

    // Freeing the resource's layers leaves the running room's binding alone.
    Layer_FreeRoomLayers(resource);
    EXPECT_EQ(a->layerId, 11);
    EXPECT_TRUE((a->flags & INSTANCE_ON_LAYER) != 0);

    // Unbinding takes every instance off its layer, clearing its flag and layer id, and makes the
    // asset elements not live.
    Layer_UnbindRoom(room_);
    for (CInstance* i : {a, c, loose}) {
        EXPECT_EQ(i->flags & INSTANCE_ON_LAYER, 0u);
        EXPECT_EQ(i->layerId, -1);
    }
    EXPECT_FALSE(Layer_FindById(room_, 12)->firstElement->live);
}

// Without the new object model, binding reports 0, placing does nothing and the room never gets a
// layer list.
TEST_F(LayerLoadTest, ALegacyGameBindsNothing)
{
    GameHeader.newObjectModel = false;
    CInstance* a = MakeInstance(100001);
    EXPECT_EQ(Layer_BindRoom(room_), 0);
    Layer_PlaceInstance(room_, a);
    EXPECT_EQ(a->layerId, -1);
    EXPECT_EQ(room_->layers, nullptr);
}

// Copying a room with recorded instances puts them on layer 11 in record order during the copy,
// each element live and pointing at its instance.
TEST_F(LayerLoadTest, EnteringARoomPutsItsInstancesOnTheirRecordedLayers)
{
    datafile::DataFileDesc desc = GameWithLayers();
    desc.objects = {datafile::ObjectDesc{.name = "o"}};
    datafile::RoomDesc& r = *desc.rooms[0];
    for (int32_t id : {100001, 100002, 100003, 100004})
        r.instances.push_back({.object = 0, .id = id});
    ASSERT_TRUE(Load(desc)) << Wad_LoadError();
    CRoom* resource = Room_Get(0);
    ASSERT_NE(resource, nullptr);
    room_->CopyFrom(resource, false, true);
    CLayer* layer = Layer_FindById(room_, 11);
    ASSERT_NE(layer, nullptr);
    EXPECT_THAT(InstanceIds(layer), ElementsAre(100001, 100002, 100003));
    for (CLayerElement* e = layer->firstElement; e != nullptr; e = e->next) {
        auto* ie = static_cast<CLayerInstanceElement*>(e);
        ASSERT_NE(ie->instance, nullptr);
        EXPECT_EQ(ie->instance->id, ie->instanceId);
        EXPECT_EQ(ie->instance->layerId, 11);
        EXPECT_TRUE(ie->live);
    }
    // An instance no layer record lists waits for room start, which puts
    // it on a dynamic layer of its depth; the copy itself makes no layer.
    CInstance* unlisted = Instance_FindById(100004);
    ASSERT_NE(unlisted, nullptr);
    EXPECT_EQ(unlisted->layerId, -1);
    EXPECT_EQ(unlisted->flags & INSTANCE_ON_LAYER, 0u);
    EXPECT_EQ(room_->layers->count, 5);
    // The copy has used no run-time layer id.
    EXPECT_EQ(Layer_LastRuntimeId, 0);
    EXPECT_EQ(Layer_BindRoom(room_), 1);
    CLayer* own = Layer_FindById(room_, unlisted->layerId);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->dynamic);
    EXPECT_EQ(layer->elementCount, 3);
    // Four instance elements are indexed: three from the record and one on the new dynamic layer.
    EXPECT_EQ(room_->layers->instanceIndex.Count(), 4);
}

// Layer_TargetRoom picks a resource room by index. -1, or any index with no room, gives the
// current room, and the test sets it back to -1 at the end.
TEST_F(LayerLoadTest, TheTargetRoomIsAResourceWhenOneIsSet)
{
    CRoom* resource = LoadResource();
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(Layer_GetTargetRoom(), room_);
    Layer_TargetRoom = 0;
    EXPECT_EQ(Layer_GetTargetRoom(), resource);
    Layer_TargetRoom = 5;  // no such room: the current one
    EXPECT_EQ(Layer_GetTargetRoom(), room_);
    Layer_TargetRoom = -1;
    CLayer* assets = Layer_FindById(resource, 12);
    // Element names compare ignoring case, and a null name finds nothing.
    EXPECT_EQ(Layer_FindElementByName(assets, "SPR_A"), assets->firstElement->next);
    EXPECT_EQ(Layer_FindElementByName(assets, nullptr), nullptr);
    EXPECT_EQ(Layer_FindElementInLayer(assets, assets->lastElement->id), assets->lastElement);
    // A lookup by element id searches only the layer given.
    EXPECT_EQ(Layer_FindElementInLayer(Layer_FindById(resource, 10), assets->lastElement->id), nullptr);
}

// ---- damaged records ---------------------------------------------------------------

struct Damage {
    // A label printed with a failing case.
    const char* what;
    // Patches the file: `list` is the layer list's offset.
    std::function<void(std::vector<uint8_t>& bytes, uint32_t list)> patch;
    // Text that the load error must contain.
    const char* message;
};

// Gives the offset of layer record i: the list holds a count, then one offset word per record.
uint32_t Layer(const std::vector<uint8_t>& bytes, uint32_t list, int i)
{
    return U32(bytes, list + 4 + 4 * i);
}

TEST_F(LayerLoadTest, DamagedRecordsAreRefusedNamingTheRoom)
{
    const std::vector<uint8_t> good = datafile::DataFile_Build(GameWithLayers());
    // The word 4 bytes into the ROOM chunk leads to the one room, whose layer list offset sits 88
    // bytes in.
    const uint32_t room = U32(good, FindChunk(good, "ROOM") + 4);
    const uint32_t list = U32(good, room + 88);
    // An offset past the end of the file.
    const uint32_t far = uint32_t(good.size()) + 100;
    // The patched fields sit at fixed distances inside a record. At 36 are the instance count of
    // layer 1 and the tile list of layer 2; at 40 are the sprite list of layer 2 and the tilemap
    // width of layer 3. A width of 0x1000000 with height 2 makes 2^25 cells, over the 2^24 limit,
    // and an offset of 0 counts as outside.
    const Damage cases[] = {
        {"layer count", [](auto& b, uint32_t l) { PutU32(b, l, 0x10000000); }, "layer count"},
        {"negative count", [](auto& b, uint32_t l) { PutU32(b, l, 0xFFFFFFFF); }, "layer count"},
        {"record offset", [far](auto& b, uint32_t l) { PutU32(b, l + 4, far); }, "layer 0: record lies outside"},
        {"record offset 0", [](auto& b, uint32_t l) { PutU32(b, l + 8, 0); }, "layer 1: record lies outside"},
        {"record at the end", [](auto& b, uint32_t l) { PutU32(b, l + 4, uint32_t(b.size() - 8)); },
         "record lies outside"},
        {"name offset", [far](auto& b, uint32_t l) { PutU32(b, Layer(b, l, 0), far); }, "name lies outside"},
        {"instance count", [](auto& b, uint32_t l) { PutU32(b, Layer(b, l, 1) + 36, 0x40000000); },
         "instance count"},
        {"negative instance count", [](auto& b, uint32_t l) { PutU32(b, Layer(b, l, 1) + 36, 0x80000000); },
         "instance count"},
        {"tile list", [far](auto& b, uint32_t l) { PutU32(b, Layer(b, l, 2) + 36, far); }, "tile list"},
        {"sprite record", [far](auto& b, uint32_t l) { PutU32(b, U32(b, Layer(b, l, 2) + 40) + 4, far); },
         "sprite 0 lies outside"},
        {"sprite name", [far](auto& b, uint32_t l) { PutU32(b, U32(b, U32(b, Layer(b, l, 2) + 40) + 8), far); },
         "name of sprite 1"},
        {"tilemap size", [](auto& b, uint32_t l) { PutU32(b, Layer(b, l, 3) + 40, 0x10000); }, "tilemap cells"},
        {"tilemap width", [](auto& b, uint32_t l) { PutU32(b, Layer(b, l, 3) + 40, 0xFFFFFFFE); }, "negative"},
        {"tilemap over 2^24 cells", [](auto& b, uint32_t l) { PutU32(b, Layer(b, l, 3) + 40, 0x1000000); },
         "more than 16777216 cells"},
        {"duplicate id", [](auto& b, uint32_t l) { PutU32(b, Layer(b, l, 1) + 4, 10); }, "layer id 10 is used twice"},
    };
    // Each case starts from the good file, so only one field is damaged at a time.
    for (const Damage& d : cases) {
        std::vector<uint8_t> bytes = good;
        d.patch(bytes, list);
        EXPECT_FALSE(LoadAgain(bytes)) << d.what;
        EXPECT_THAT(std::string(Wad_LoadError()), HasSubstr("room r_layers: layer")) << d.what;
        EXPECT_THAT(std::string(Wad_LoadError()), HasSubstr(d.message)) << d.what;
    }
}

TEST_F(LayerLoadTest, RandomlyDamagedLayerRecordsNeverReadOutsideTheFile)
{
    const std::vector<uint8_t> good = datafile::DataFile_Build(GameWithLayers());
    const uint32_t rooms = FindChunk(good, "ROOM");
    const uint32_t list = U32(good, U32(good, rooms + 4) + 88);
    // The ROOM chunk's size word sits just before its data, so end is where the chunk stops.
    const uint32_t end = rooms + U32(good, rooms - 4);
    // A fixed seed makes every run damage the same words.
    std::mt19937 random(1234);
    const uint32_t words[] = {0, 1, 3, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, uint32_t(good.size()),
                              uint32_t(good.size() - 2)};
    // A load may succeed or fail, but any failure must name the room.
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> bytes = good;
        for (int n = 1 + int(random() % 3); n > 0; --n) {
            // Picks a word-aligned place between the layer list and the chunk's end. Each round
            // sets 1 to 3 such words to edge values.
            const uint32_t at = list + 4 * uint32_t(random() % ((end - list) / 4));
            PutU32(bytes, at, words[random() % std::size(words)]);
        }
        if (!LoadAgain(bytes)) {
            EXPECT_THAT(std::string(Wad_LoadError()), HasSubstr("room r_layers")) << round;
        }
    }
}

// ---- saved state ----------------------------------------------------------------

TEST_F(LayerLoadTest, SavedLayersComeBackLiveIntoTheCurrentRoom)
{
    // Layers are written from a copy that has an added dynamic layer with a begin script, then
    // read into the current room.
    CRoom* resource = LoadResource();
    ASSERT_NE(resource, nullptr);
    CRoom saved;
    Layer_CopyRoomLayers(&saved, resource);
    CLayer* dynamicLayer = Layer_CreateDynamic(&saved, -4);
    dynamicLayer->beginScript = 3;
    TestBuffer buffer;
    ASSERT_TRUE(Layer_WriteRoomLayers(&saved, &buffer));

    ASSERT_TRUE(Layer_ReadRoomLayers(room_, &buffer));
    // The read uses up every byte that was written.
    EXPECT_EQ(buffer.BytesLeft(), 0);
    EXPECT_EQ(LayerIds(room_), LayerIds(&saved));
    EXPECT_NE(Layer_ScriptInstance, nullptr);
    EXPECT_TRUE(Layer_FindById(room_, dynamicLayer->id)->dynamic);
    EXPECT_STREQ(Layer_FindById(room_, dynamicLayer->id)->name, "");  // every read name is a copy
    auto* back = Only<CLayerBackgroundElement>(Layer_FindById(room_, 10));
    EXPECT_TRUE(back->live);
    // The background element read back is live but has no name, though the resource's element had
    // one.
    EXPECT_EQ(back->name, nullptr);
    EXPECT_FLOAT_EQ(back->background->alpha, 128.0f / 255.0f);
    EXPECT_EQ(Layer_FindById(room_, 11)->elementCount, 0);  // instances are not stored
    auto* map = Only<CLayerTilemapElement>(Layer_FindById(room_, 13));
    EXPECT_STREQ(map->name, "Tiles");
    EXPECT_EQ(map->cells[3], 0x10000004u);
    EXPECT_EQ(Layer_FindById(room_, 12)->elementCount, 4);
    EXPECT_STREQ(Layer_FindById(room_, 12)->name, "Assets");
    EXPECT_FALSE(Wad_Contains(Layer_FindById(room_, 12)->name));

    // A state cut short anywhere is refused and leaves the room as it was.
    for (size_t cut : {size_t(2), size_t(40), buffer.bytes.size() / 2, buffer.bytes.size() - 1}) {
        TestBuffer shortBuffer;
        // Keeps only the first cut bytes of the good state.
        shortBuffer.bytes.assign(buffer.bytes.begin(), buffer.bytes.begin() + long(cut));
        CRoom target;
        Layer_Create(&target, 0, "kept");
        EXPECT_FALSE(Layer_ReadRoomLayers(&target, &shortBuffer)) << cut;
        EXPECT_NE(Layer_FindByName(&target, "kept"), nullptr) << cut;
    }
}

TEST_F(LayerLoadTest, SavedTilemapsWhoseSidesOverflowTheirCellCountAreRefused)
{
    // Found by fuzzing: a saved tilemap whose sides are so large that its
    // cell count in bytes passes 2^63.
    const uint8_t state[] = {
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF,
        0xFF, 0xFF, 0x07, 0x76, 0x76, 0x76, 0x76, 0x76, 0x76, 0x76, 0x76, 0x76, 0x76, 0x76, 0x76, 0x76,
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x07,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF,
        0xFF, 0x07, 0x76, 0x76, 0x76, 0x76, 0x76, 0x76, 0x76, 0x76, 0x76, 0x76, 0x76, 0x76, 0x76, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x07,
    };
    TestBuffer buffer;
    buffer.bytes.assign(std::begin(state), std::end(state));
    CRoom target;
    Layer_Create(&target, 0, "kept");
    // The read is refused, and the target keeps the layer it had.
    EXPECT_FALSE(Layer_ReadRoomLayers(&target, &buffer));
    EXPECT_NE(Layer_FindByName(&target, "kept"), nullptr);
}

}  // namespace
