// asset_get_index: each asset kind's own table answers, in the lookup
// order, before the named constants do.
#include "tests/room/RoomTestSupport.h"

#include "runner/core/Constants.h"
#include "runner/data/GameHeader.h"
#include "runner/data/SpriteTable.h"
#include "runner/functions/AssetLookup.h"
#include "runner/run/CommandLine.h"

namespace {

class AssetLookupTest : public room_test::RoomFixture {
protected:
    void TearDown() override
    {
        Code_Constant_Free();
        Sprite_FreeAll();
        RoomFixture::TearDown();
    }

    static double IndexOf(const char* name)
    {
        RValue value;
        EXPECT_TRUE(Asset_GetIndex(name, &value)) << name;
        return value.val;
    }
};

datafile::RoomDesc RoomNamed(const char* name)
{
    datafile::RoomDesc room;
    room.name = name;
    return room;
}

datafile::SpriteDesc SpriteNamed(const char* name)
{
    datafile::SpriteDesc sprite;
    sprite.name = name;
    return sprite;
}

TEST_F(AssetLookupTest, AssetKindsWinOverConstantsInLookupOrder)
{
    Code_Constant_RegisterBuiltins(Game_NewObjectModel(), CommandLine_Options.steam);
    datafile::DataFileDesc desc;
    desc.rooms = {RoomNamed("r0"), RoomNamed("c_red"), RoomNamed("c_lime")};
    desc.header.roomOrder = {0, 1, 2};
    desc.sprites = {SpriteNamed("spr_a"), SpriteNamed("c_lime")};
    ASSERT_TRUE(Load(desc)) << Wad_LoadError();

    EXPECT_EQ(IndexOf("c_red"), 1);   // the room, not the colour
    EXPECT_EQ(IndexOf("c_lime"), 1);  // sprites are asked before rooms
    EXPECT_EQ(IndexOf("r0"), 0);
    EXPECT_EQ(IndexOf("c_aqua"), 16776960);  // no asset of that name: the constant
    RValue value;
    EXPECT_FALSE(Asset_GetIndex("no_such_thing", &value));
    EXPECT_EQ(value.val, -1);
}

}  // namespace
