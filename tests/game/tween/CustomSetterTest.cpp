// The game's own tween setters in a running game: each writes its fixed
// slot on what its target names, as passed.
#include <gtest/gtest.h>

#include "common/CallBuiltin.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/object/VariableNames.h"
#include "tests/game/tween/TweenGame.h"

namespace {

struct Setter {
    int32_t script;
    int32_t slot;
};
// Script index and the slot it writes, as the game fixes them.
const Setter kSetters[] = {
    {246, 57},  {247, 306}, {248, 267}, {249, 295}, {250, 154}, {251, 167}, {252, 168},
    {253, 554}, {254, 449}, {255, 189}, {256, 277}, {257, 278}, {258, 279}, {259, 307},
    {260, 308}, {261, 309}, {262, 356}, {263, 528}, {264, 343},
};
constexpr int32_t SCRIPT_CUSTOM_SETTERS = 245;

using CustomSetterTest = TweenGameTest;

TEST_F(CustomSetterTest, AnInstanceIdSetsThatInstanceAndTheSetterAnswersZero)
{
    Start();
    RValue result = CallScript(SCRIPT_H_SETTER, {Number(0.5), Number(BoxId)});
    EXPECT_EQ(result.kind, VALUE_NUMBER);
    EXPECT_EQ(result.val, 0.0);
    RValue h = ReadSlot(BoxId, SLOT_H);
    EXPECT_EQ(h.kind, VALUE_NUMBER);
    EXPECT_EQ(h.val, 0.5);
    EXPECT_EQ(ReadSlot(BoxChildId, SLOT_H).kind, VALUE_UNDEFINED);
}

TEST_F(CustomSetterTest, AnObjectIndexSetsEveryLiveInstanceOfTheObjectAndItsChildren)
{
    Start();
    for (const Setter& setter : kSetters) {
        const double value = setter.script + 0.5;
        RValue result = CallScript(setter.script, {Number(value), Number(BoxObject)});
        EXPECT_EQ(result.val, 0.0);
        for (int32_t id : {BoxId, BoxChildId}) {
            RValue written = ReadSlot(id, setter.slot);
            EXPECT_EQ(written.kind, VALUE_NUMBER) << "script " << setter.script << " on " << id;
            EXPECT_EQ(written.val, value) << "script " << setter.script << " on " << id;
        }
        EXPECT_EQ(ReadSlot(OtherId, setter.slot).kind, VALUE_UNDEFINED) << "script " << setter.script;
    }
    // The group's heading script answers 0 and writes nothing.
    EXPECT_EQ(CallScript(SCRIPT_CUSTOM_SETTERS, {Number(9), Number(OtherObject)}).val, 0.0);
}

// A setter is named after the variable it tweens: the slot it writes is
// where the load put that name, so game code reading the variable by name
// sees what the tween wrote.
TEST_F(CustomSetterTest, EachSetterWritesTheSlotOfTheVariableItIsNamedAfter)
{
    Start();
    const datafile::DataFileDesc desc = game_test::GameDescription();
    for (const Setter& setter : kSetters) {
        const std::string script = desc.scripts[setter.script]->name;
        ASSERT_EQ(script.substr(script.size() - 2), "__") << script;
        const std::string variable = script.substr(0, script.size() - 2);
        EXPECT_EQ(Variable_Slot_FindInstance(variable.c_str()), setter.slot) << script;
    }
}

TEST_F(CustomSetterTest, AStringStaysAStringAndATargetNamingNothingChangesNothing)
{
    Start();
    CallScript(247, {Text("left"), Number(BoxChildId)});
    RValue offset = ReadSlot(BoxChildId, 306);
    ASSERT_EQ(Value_Kind(&offset), VALUE_STRING);
    EXPECT_STREQ(Value_GetCString(&offset), "left");
    Value_Release(&offset);

    Error_Occurred = false;
    for (double target : {double(OtherId + 50), -4.0, 280.0})
        CallScript(247, {Number(3), Number(target)});
    EXPECT_FALSE(Error_Occurred);
    for (int32_t id : {BoxId, OtherId})
        EXPECT_EQ(ReadSlot(id, 306).kind, VALUE_UNDEFINED);
}

TEST_F(CustomSetterTest, ADeactivatedInstanceOfTheObjectKeepsItsValue)
{
    Start();
    CallBuiltin("instance_deactivate_object", {Number(BoxChildId)});
    CallScript(262, {Number(12), Number(BoxObject)});
    EXPECT_EQ(ReadSlot(BoxId, 356).val, 12.0);
    EXPECT_EQ(ReadSlot(BoxChildId, 356).kind, VALUE_UNDEFINED);
}

}  // namespace
