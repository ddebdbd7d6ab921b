// Old background slots on compatibility layers: made when first asked for,
// placed behind (backgrounds) or in front of (foregrounds) every other
// layer, moved between the two by the foreground property, and the
// background colour on a layer of its own.
#include <gmock/gmock.h>

#include <cmath>

#include "common/ErrorsReturn.h"
#include "runner/core/Error.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"
#include "tests/game/foundation/CompatGame.h"

namespace {

using namespace compat_test;
using ::testing::ElementsAre;

// Calls the compatibility background scripts by name and checks the current room's layers
// directly.
class BackgroundScripts : public CompatGame {
protected:
    static CLayer* Named(const char* name) { return Layer_FindByName(Room_GetCurrent(), name); }

    // Answers NaN when there is no layer of that name, so any EXPECT_EQ against a depth fails
    // instead of dereferencing null.
    static double DepthOf(const char* name)
    {
        const CLayer* layer = Named(name);
        return layer != nullptr ? double(layer->depth) : std::nan("");
    }

    // The layer's one background element's record.
    static const LayerBackground* RecordOf(const char* name)
    {
        // Only the layer's first element is looked at; the result is null if that element is not a
        // background element.
        const CLayer* layer = Named(name);
        if (layer == nullptr || layer->firstElement == nullptr || layer->firstElement->kind != LAYER_ELEMENT_BACKGROUND)
            return nullptr;
        return static_cast<const CLayerBackgroundElement*>(layer->firstElement)->background;
    }

    // Answers whatever the script returns, which the tests compare with the value written.
    double Set(double property, double slot, double value)
    {
        return Number("__background_set", {N(property), N(slot), N(value)});
    }

    double Get(double property, double slot)
    {
        // The third argument is an array of three -1 values.
        game::Value none = foundation::NumberArray({-1, -1, -1});
        return Number("__background_get_internal", {N(property), N(slot), none});
    }
};

TEST_F(BackgroundScripts, FirstSetMakesTheSlotLayerBehindEveryOtherLayer)
{
    EXPECT_EQ(Set(3, 2, 100), 100);
    // Background slot depths come out as 2147483600 - 100 - 100 × slot; for slot 2 that is
    // 2147483600 - 100 - 200 = 2147483300.
    EXPECT_EQ(DepthOf("Compatibility_Background_2"), 2147483300);
    // Property 3 is the layer's x.
    EXPECT_EQ(Named("Compatibility_Background_2")->x, 100.0f);
    const LayerBackground* made = RecordOf("Compatibility_Background_2");
    ASSERT_NE(made, nullptr);
    // A new slot record is invisible, has no sprite, is tiled both ways and stretched, has a white
    // blend and an alpha of 1.
    EXPECT_FALSE(made->visible);
    EXPECT_EQ(made->spriteIndex, -1);
    EXPECT_TRUE(made->htiled && made->vtiled && made->stretch);
    EXPECT_EQ(made->blend, 16777215);
    EXPECT_EQ(made->alpha, 1.0f);
    // The same slot is found again, not made twice.
    const int32_t layers = Layer_RoomSetIfAny(Room_GetCurrent())->count;
    // Writing property 4 (y) to slot 2 again adds no layer and keeps the x written before.
    EXPECT_EQ(Set(4, 2, 30), 30);
    EXPECT_EQ(Layer_RoomSetIfAny(Room_GetCurrent())->count, layers);
    EXPECT_EQ(Named("Compatibility_Background_2")->x, 100.0f);
}

TEST_F(BackgroundScripts, PropertiesReadBackWhatWasWritten)
{
    const struct {
        double property, value;
    } cases[] = {{0, 1},  {2, 0},   {3, -12}, {4, 48}, {7, 0},        {8, 0},
                 {9, 2.5}, {10, 0.5}, {11, 3}, {12, -4}, {13, 0x804020}, {14, 0.25}};
    // Each property written to slot 1 reads back the same value.
    for (const auto& c : cases) {
        EXPECT_EQ(Set(c.property, 1, c.value), c.value) << c.property;
        EXPECT_EQ(Get(c.property, 1), c.value) << c.property;
    }
    // The foreground flag (property 1) was never written in this test, so it reads 0.
    EXPECT_EQ(Get(1, 1), 0);
}

TEST_F(BackgroundScripts, UnknownAndReadOnlyPropertiesWriteNothing)
{
    Set(3, 0, 5);
    // Property numbers outside the table, 15 and -1, read as -1.
    EXPECT_EQ(Get(15, 0), -1);
    EXPECT_EQ(Get(-1, 0), -1);
    // Width and height are the sprite's: no sprite reads as the sprite
    // built-ins answer for none, whatever is written.
    const double width = Get(5, 0);
    // Writing the read-only width answers the width already there, unchanged.
    EXPECT_EQ(Set(5, 0, 640), width);
    EXPECT_EQ(Set(15, 0, 7), -1);
    // The x written at the start survives the rejected writes.
    EXPECT_EQ(Get(3, 0), 5);
}

TEST_F(BackgroundScripts, ForegroundFlagRemakesTheLayerInFrontKeepingEverything)
{
    Set(2, 0, 0);  // sprite 0
    Set(3, 0, 11);
    Set(4, 0, 22);
    Set(9, 0, 2);
    Set(11, 0, 1.5);
    Set(13, 0, 255);
    Set(14, 0, 0.75);
    Set(7, 0, 0);
    const CLayer* old = Named("Compatibility_Background_0");
    ASSERT_NE(old, nullptr);
    const int32_t oldId = old->id;

    // Setting the foreground flag to 1 moves slot 0 to a layer in front.
    EXPECT_EQ(Set(1, 0, 1), 1);
    EXPECT_EQ(Named("Compatibility_Background_0"), nullptr);
    // The old layer is gone by id as well as by name, so it was replaced, not renamed.
    EXPECT_EQ(Layer_FindById(Room_GetCurrent(), oldId), nullptr);
    const CLayer* front = Named("Compatibility_Foreground_0");
    ASSERT_NE(front, nullptr);
    // Foreground slot depths come out as -2147482000 - 100 × slot.
    EXPECT_EQ(front->depth, -2147482000);
    // Values written before the move are carried over: x from 3, y from 4, hspeed from 11, xscale
    // from 9, blend from 13, alpha from 14, and htiled turned off by property 7, while vtiled
    // keeps its default.
    EXPECT_EQ(front->x, 11.0f);
    EXPECT_EQ(front->y, 22.0f);
    EXPECT_EQ(front->hspeed, 1.5f);
    const LayerBackground* record = RecordOf("Compatibility_Foreground_0");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->spriteIndex, 0);
    EXPECT_EQ(record->xscale, 2.0f);
    EXPECT_EQ(record->blend, 255);
    EXPECT_EQ(record->alpha, 0.75f);
    EXPECT_FALSE(record->htiled);
    EXPECT_TRUE(record->vtiled);

    // Setting it again changes nothing.
    const int32_t frontId = front->id;
    EXPECT_EQ(Set(1, 0, 1), 1);
    // The same layer id shows that setting the flag again does not remake the layer.
    EXPECT_EQ(Named("Compatibility_Foreground_0")->id, frontId);
    // And back.
    EXPECT_EQ(Set(1, 0, 0), 0);
    // Moving back to a background uses that slot's background depth again: 2147483600 - 100 - 0.
    EXPECT_EQ(DepthOf("Compatibility_Background_0"), 2147483500);
    EXPECT_EQ(Named("Compatibility_Foreground_0"), nullptr);
}

TEST_F(BackgroundScripts, ColourLayerIsMadeInvisibleAndBlackThenTakesTheColour)
{
    EXPECT_EQ(Number("__background_set_colour", {N(255)}), 255);
    // The colour layer sits 100 behind slot 0's background depth.
    EXPECT_EQ(DepthOf("Compatibility_Colour"), 2147483600);
    const LayerBackground* colour = RecordOf("Compatibility_Colour");
    ASSERT_NE(colour, nullptr);
    EXPECT_FALSE(colour->visible);
    EXPECT_EQ(colour->blend, 255);
    EXPECT_EQ(colour->spriteIndex, -1);

    game::Value info = Script("__background_get_colour_element");
    const CLayer* layer = Named("Compatibility_Colour");
    // Answers the element id, then the layer id.
    EXPECT_THAT(Numbers(info), ElementsAre(layer->firstElement->id, layer->id));
}

TEST_F(BackgroundScripts, SlotLayersTakeTheirOwnSlotsDepthWhenAnyIsRemade)
{
    Set(3, 3, 0);
    Set(1, 5, 1);  // slot 5 made as a background, then moved to the front
    Number("__background_set_colour", {N(0)});
    // A room layer far in front and one far behind move the bounds.
    Layer_Create(Room_GetCurrent(), -2147481950, "Near");
    Layer_Create(Room_GetCurrent(), 2147482540, "Far");
    // An empty slot character is no compatibility slot: kept as it is.
    Layer_Create(Room_GetCurrent(), 77, "Compatibility_Background_");
    // Remaking slot 1 places every compatibility layer again.
    Set(3, 1, 0);
    // With the Near layer at -2147481950, the foreground base moves to 100 in front of it.
    const double front = -2147481950.0 - 100;
    // With the Far layer at 2147482540, the colour depth becomes 1100 behind it.
    const double colour = 2147482540.0 + 1100;
    // Backgrounds keep their spacing from the colour depth: 100, plus 100 per slot, so slot 3 is
    // 400 in front of it.
    EXPECT_EQ(DepthOf("Compatibility_Background_3"), colour - 100 - 300);
    EXPECT_EQ(DepthOf("Compatibility_Background_1"), colour - 100 - 100);
    // Foreground slot 5 is 500 in front of the foreground base.
    EXPECT_EQ(DepthOf("Compatibility_Foreground_5"), front - 500);
    EXPECT_EQ(DepthOf("Compatibility_Colour"), colour);
    EXPECT_EQ(DepthOf("Compatibility_Background_"), 77);
}

TEST_F(BackgroundScripts, OrdinaryDepthsGiveTheFixedBounds)
{
    Set(3, 3, 0);
    Set(1, 3, 1);
    // With no far room layers the fixed bases apply: -2147482000 - 300 for foreground slot 3.
    EXPECT_EQ(DepthOf("Compatibility_Foreground_3"), -2147482300);
    Set(1, 3, 0);
    EXPECT_EQ(DepthOf("Compatibility_Background_3"), 2147483200);
    // Both scripts answer 0.
    EXPECT_EQ(Number("macros"), 0);
    EXPECT_EQ(Number("__init_background"), 0);
}

TEST_F(BackgroundScripts, GetElementAnswersTheSlotsInfoAndSetElementTheNewLayer)
{
    // Slot 6 is given 15 arguments; the layer is made in front.
    game::Value made = Script("__background_set_element",
                                   {N(6), N(1), N(1), N(0), N(1), N(2), N(0), N(0), N(1), N(1), N(0), N(0), N(0),
                                    N(0xFF), N(0.5)});
    const CLayer* layer = Named("Compatibility_Foreground_6");
    ASSERT_NE(layer, nullptr);
    EXPECT_THAT(Numbers(made), ElementsAre(layer->firstElement->id, layer->id));
    game::Value info = Script("__background_get_element", {N(6)});
    // Answers the same two ids followed by a third value, which is 1 here.
    EXPECT_THAT(Numbers(info), ElementsAre(layer->firstElement->id, layer->id, 1));
    EXPECT_EQ(Get(0, 6), 1);
    EXPECT_EQ(Get(1, 6), 1);
}

}  // namespace

namespace {

using namespace compat_test;

TEST_F(CompatGame, SlotOutsideTheTableIsAnIndexErrorAndDestroysNothing)
{
    ErrorsReturn errorsReturn;
    const int32_t layers = Layer_RoomSetIfAny(Room_GetCurrent())->count;
    // Slot 8 lies outside the slot table.
    Script("__background_set", {N(3), N(8), N(1)});
    ASSERT_NE(Error_Last, nullptr);
    EXPECT_THAT(std::string(Error_Last->text != nullptr ? Error_Last->text : ""),
                ::testing::HasSubstr("index out of bounds"));
    EXPECT_NE(Layer_FindByName(Room_GetCurrent(), "Instances"), nullptr);
    EXPECT_NE(Layer_FindByName(Room_GetCurrent(), "Backdrop"), nullptr);
    // The failed call may leave at most one new layer behind.
    EXPECT_LE(Layer_RoomSetIfAny(Room_GetCurrent())->count, layers + 1);
}

}  // namespace
