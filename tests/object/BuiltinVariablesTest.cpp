// The registered built-in variables: the table's fixed indexes, and what
// reading and writing them does to instances and to the game's state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "GameSupport.h"
#include "RoomSupport.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/RefString.h"
#include "runner/core/Script.h"
#include "runner/core/Value.h"
#include "runner/data/GameHeader.h"
#include "runner/object/Instance.h"
#include "runner/object/VariableBuiltIn.h"
#include "runner/functions/VariableBuiltInGroups.h"
#include "runner/run/InputState.h"
#include "runner/core/MainState.h"
#include "tests/common/ErrorsReturn.h"

namespace builtinvariablestest {
namespace {

// Used as the index when a variable is read or written with no [] index; the alarm test shows a
// write with it goes to alarm 0.
constexpr int32_t kNoIndex = INT32_MIN;

// One sprite 32 wide and 16 high with its origin at (4, 2).
datafile::DataFileDesc GameDesc()
{
    // The test instance is on sprite 0, so its sprite reads use this 32 x 16 size and its (4, 2)
    // origin.
    datafile::DataFileDesc desc;
    datafile::SpriteDesc sprite;
    sprite.name = "spr_wide";
    sprite.width = 32;
    sprite.height = 16;
    sprite.originX = 4;
    sprite.originY = 2;
    desc.sprites.push_back(sprite);
    return desc;
}

class BuiltinVariablesTest : public ::testing::Test {
protected:
    // Clears Error_FatalShown so that Reported sees the first message of each test. Console output
    // is sent to `log` for Logged.
    void SetUp() override
    {
        GameHeader_Reset();
        ASSERT_TRUE(game.Load(GameDesc())) << Wad_LoadError();
        Variable_BuiltIn_Init();
        Error_FatalShown = false;
        // Every Read and Write below passes this one instance to the getter or setter.
        instance = new CInstance(0, 0, 100001, -1, false);
        log = new TErrStreamConsole();
        savedMain = MainConsole;
        MainConsole = log;
    }
    void TearDown() override
    {
        MainConsole = savedMain;
        delete log;
        delete instance;
        TestRoom_Leave(room);
        Variable_BuiltIn_Clear();
        game.Unload();
        GameHeader_Reset();
    }

    // Find turns the name into an index and Get turns that into an entry; an unknown name fails
    // the expectation with that name and yields null.
    const BuiltinVariable* Entry(const char* name)
    {
        const BuiltinVariable* entry = Variable_BuiltIn_Get(Variable_BuiltIn_Find(name));
        EXPECT_NE(entry, nullptr) << name;
        return entry;
    }
    // Returns false for an unknown name or a row with no setter; otherwise it returns whatever the
    // setter reports.
    bool Write(const char* name, int32_t index, const RValue& value)
    {
        const BuiltinVariable* entry = Entry(name);
        if (entry == nullptr || entry->setter == nullptr)
            return false;
        return entry->setter(instance, index, &value);
    }
    bool Write(const char* name, int32_t index, double number) { return Write(name, index, Number(number)); }
    // A getter that returns false fails the test. If the name is unknown, `out` is returned as
    // default-constructed.
    RValue Read(const char* name, int32_t index = kNoIndex)
    {
        RValue out;
        const BuiltinVariable* entry = Entry(name);
        if (entry != nullptr) {
            EXPECT_TRUE(entry->getter(instance, index, &out)) << name;
        }
        return out;
    }
    // Checks the value's kind before using `val`, so a string or undefined result fails here
    // instead of giving a meaningless number.
    double ReadNumber(const char* name, int32_t index = kNoIndex)
    {
        RValue out = Read(name, index);
        EXPECT_EQ(Value_Kind(&out), uint32_t(VALUE_NUMBER)) << name;
        return out.val;
    }
    static RValue Number(double number)
    {
        RValue value;
        value.kind = VALUE_NUMBER;
        value.val = number;
        return value;
    }
    // The string value is released after the setter returns, so the caller's reference is dropped
    // whether or not the write succeeded.
    bool WriteText(const char* name, const char* text)
    {
        RValue value;
        Value_InitString(&value, text);
        const bool written = Write(name, kNoIndex, value);
        Value_Release(&value);
        return written;
    }
    // The text is copied before the value is released, so the returned string does not point into
    // released storage.
    std::string ReadText(const char* name)
    {
        RValue out = Read(name);
        EXPECT_EQ(Value_Kind(&out), uint32_t(VALUE_STRING)) << name;
        const char* text = Value_GetCString(&out);
        std::string copy = text != nullptr ? text : "";
        Value_Release(&out);
        return copy;
    }
    // Plain substring search of everything written to the test console so far.
    bool Logged(const char* text) const { return std::strstr(log->Text(), text) != nullptr; }
    // The last message shown holds the text; a fatal one is let go so
    // that the next message is shown too.
    static bool Reported(const char* text)
    {
        const bool found =
            Error_Last != nullptr && Error_Last->text != nullptr && std::strstr(Error_Last->text, text) != nullptr;
        Error_FatalShown = false;
        return found;
    }

    TestGame game;
    CInstance* instance = nullptr;
    CRoom* room = nullptr;
    TErrStreamConsole* log = nullptr;
    tagIConsole* savedMain = nullptr;
};

TEST_F(BuiltinVariablesTest, RegistrationFixesEveryIndex)
{
    // 213 entries in all; the global group starts at index 87, so indexes 0 to 86 belong to the
    // instance group.
    EXPECT_EQ(Variable_BuiltIn_Count(), 213);
    EXPECT_EQ(Variable_BuiltIn_FirstGlobal, 87);
    const struct {
        const char* name;
        int32_t index;
    } rows[] = {{"x", 0},           {"alarm", 16},     {"layer", 86},
                {"argument_relative", 87}, {"argument0", 89}, {"argument15", 104},
                {"room", 112},      {"font_texture_page_size", 206}, {"os_type", 207},
                {"browser_height", 212}, {"X", -1},    {"mState", -1}};
    // "X" and "mState" both give -1: lookup matches the exact spelling and rejects names that are
    // not registered.
    for (const auto& row : rows)
        EXPECT_EQ(Variable_BuiltIn_Find(row.name), row.index) << row.name;
    // Index 213 is one past the last entry, and it names the placeholder instead of a variable.
    EXPECT_STREQ(Variable_BuiltIn_GetName(213), "<unknown built-in variable>");

    // Counts rows with `settable` off; this is 34 + 41 + 6 = 81.
    int32_t readOnly = 0;
    for (int32_t i = 0; i < Variable_BuiltIn_Count(); ++i)
        readOnly += Variable_BuiltIn_Get(i)->settable ? 0 : 1;
    // Every variable marked read-only: 34 of the instance group, 41 of the
    // global group and the 6 of the operating system.
    EXPECT_EQ(readOnly, 81);

    // The two spellings of the room colour are two entries with one pair
    // of functions.
    for (const auto& [a, b] : {std::pair{"background_color", "background_colour"},
                               std::pair{"background_showcolor", "background_showcolour"}}) {
        // Each spelling gets its own index, but both entries share one getter and one setter.
        ASSERT_NE(Variable_BuiltIn_Find(a), Variable_BuiltIn_Find(b));
        EXPECT_EQ(Entry(a)->getter, Entry(b)->getter);
        EXPECT_EQ(Entry(a)->setter, Entry(b)->setter);
    }
}

TEST_F(BuiltinVariablesTest, InstanceSettersConvertAsTheirRowsSay)
{
    const struct {
        const char* name;
        int32_t index;
        double written;
        double read;
    } rows[] = {
        {"alarm", 0, 2.7, 2},           // rounded down
        {"alarm", 1, -0.5, -1},
        {"visible", kNoIndex, 0.5, 0},  // 0.5 rounds to 0: false
        {"visible", kNoIndex, -1, 1},   // nonzero: true
        {"timeline_running", kNoIndex, -1, 0},  // positive flag: -1 is false
        {"timeline_running", kNoIndex, 1, 1},
        {"image_blend", kNoIndex, -1, 4294967295.0},  // unsigned 32-bit
        {"depth", kNoIndex, 7.5, 7.5},
        {"mask_index", kNoIndex, 2.5, 2},  // ties to even
        {"path_position", kNoIndex, 3, 1},  // clamped
        {"speed", kNoIndex, 4, 4},
    };
    // Rows run in order on the same instance, so a later row sees what earlier rows wrote.
    for (const auto& row : rows) {
        EXPECT_TRUE(Write(row.name, row.index, row.written)) << row.name;
        EXPECT_EQ(ReadNumber(row.name, row.index), row.read) << row.name << " <- " << row.written;
    }
    // Speed is the last row, so its recomputed components are what this check sees.
    EXPECT_EQ(instance->hspeed, 4.0f) << "speed recomputes the components";
}

TEST_F(BuiltinVariablesTest, AlarmIndexesOutsideTheTwelveReadAlarmZeroAndAreNotWritten)
{
    // Alarm 0 is set to 9, and the writes to 12 and -3 then leave every alarm as it was.
    Write("alarm", 0, 9);
    Write("alarm", 12, 5);
    Write("alarm", -3, 5);
    EXPECT_EQ(instance->GetAlarm(0), 9) << "an index past the alarms writes nothing";
    // Indexes -1 and 12 are outside 0 to 11, so both read alarm 0, which holds 9.
    EXPECT_EQ(ReadNumber("alarm", -1), 9);
    EXPECT_EQ(ReadNumber("alarm", 12), 9);
    Write("alarm", kNoIndex, 4);
    EXPECT_EQ(instance->GetAlarm(0), 4) << "no index is alarm 0";
}

TEST_F(BuiltinVariablesTest, ImageAndSpriteRows)
{
    // The getter reads the width from sprite 0's data: 32.
    EXPECT_EQ(ReadNumber("sprite_width"), 32) << "a new instance has sprite 0";
    instance->sprite_index = -1;
    EXPECT_EQ(ReadNumber("sprite_width"), 0) << "no sprite";
    instance->sprite_index = 0;
    Write("image_xscale", kNoIndex, -2);
    Write("image_yscale", kNoIndex, 0.5);
    // Each size is scaled by its axis: 32 * -2 = -64, 4 * -2 = -8, 16 * 0.5 = 8 and 2 * 0.5 = 1.
    EXPECT_EQ(ReadNumber("sprite_width"), -64);
    EXPECT_EQ(ReadNumber("sprite_xoffset"), -8);
    EXPECT_EQ(ReadNumber("sprite_height"), 8);
    EXPECT_EQ(ReadNumber("sprite_yoffset"), 1);

    // Writing -3 turns animation on (image_speed 1) and reads back as -1. Writing 2 stops it
    // (image_speed 0) and reads back as 2.
    Write("image_index", kNoIndex, 0);
    Write("image_single", kNoIndex, -3);
    EXPECT_EQ(instance->image_speed, 1.0f);
    EXPECT_EQ(ReadNumber("image_single"), -1) << "animating";
    Write("image_single", kNoIndex, 2);
    EXPECT_EQ(instance->image_speed, 0.0f);
    EXPECT_EQ(ReadNumber("image_single"), 2);

    // The untransformed flag follows the five image fields.
    Write("image_xscale", kNoIndex, 1);
    Write("image_yscale", kNoIndex, 1);
    Write("image_alpha", kNoIndex, 0.5);
    EXPECT_EQ(instance->flags & INSTANCE_UNTRANSFORMED, 0u);
    Write("image_alpha", kNoIndex, 1);
    EXPECT_NE(instance->flags & INSTANCE_UNTRANSFORMED, 0u);
}

// With no path/timeline record the getters return fixed defaults. The first write creates the
// record, after which timeline_speed reads the record's start value of 1 and not the default of
// -1.
TEST_F(BuiltinVariablesTest, PathAndTimelineRowsReadDefaultsUntilTheRecordIsMade)
{
    EXPECT_EQ(ReadNumber("path_speed"), 0);
    EXPECT_EQ(ReadNumber("path_index"), -1);
    EXPECT_EQ(ReadNumber("timeline_speed"), -1);
    EXPECT_EQ(ReadNumber("timeline_index"), -1);
    EXPECT_EQ(instance->pathTimeline, nullptr) << "reading makes no record";
    Write("path_speed", kNoIndex, 3);
    ASSERT_NE(instance->pathTimeline, nullptr);
    EXPECT_EQ(ReadNumber("path_index"), -1);
    EXPECT_EQ(ReadNumber("path_speed"), 3);
    EXPECT_EQ(ReadNumber("timeline_speed"), 1) << "the record's own start value";
}

TEST_F(BuiltinVariablesTest, PhysicsRowsWithoutAWorld)
{
    // With no physics world, reading gives undefined and not a number.
    RValue read = Read("phy_position_x");
    EXPECT_EQ(Value_Kind(&read), uint32_t(VALUE_UNDEFINED));
    // With errorsReturn in scope, the failed setters return false and their message is left in
    // Error_Last for Reported.
    ErrorsReturn errorsReturn;
    EXPECT_FALSE(Write("phy_position_x", kNoIndex, 5));
    EXPECT_TRUE(Reported("Can not set any physics properties as physics has not been in this room."));
    EXPECT_FALSE(Write("phy_rotation", kNoIndex, 5));
    EXPECT_TRUE(Reported("as physics have not been enabled for this object."));
}

TEST_F(BuiltinVariablesTest, GameStateRoundsTiesToEvenAndTransitionsStayOff)
{
    const struct {
        const char* name;
        double written;
        double read;
    } rows[] = {{"score", 2.5, 2}, {"score", 3.5, 4}, {"lives", -1.5, -2}, {"health", 0.25, 0.25},
                {"cursor_sprite", 1.6, 2}, {"transition_kind", 5, 0}, {"show_lives", 1.4, 1},
                {"show_health", 0.5, 0}, {"font_texture_page_size", 512.9, 512}};
    // score 2.5 reads 2 and 3.5 reads 4, which is ties to even. lives -1.5 reads -2. health keeps
    // fractions. font_texture_page_size 512.9 reads 512, a cut and not a rounding. transition_kind
    // 5 reads 0 and logs the room transition message.
    for (const auto& row : rows) {
        Write(row.name, kNoIndex, row.written);
        EXPECT_EQ(ReadNumber(row.name), row.read) << row.name << " <- " << row.written;
    }
    EXPECT_TRUE(Logged("BUG: Room transitions don't function well"));
}

TEST_F(BuiltinVariablesTest, ArgumentsAreReadAndWrittenOnlyWithinTheScriptsList)
{
    // These three values stand in for the running script's arguments. The old list is saved and
    // put back at the end.
    RValue args[3] = {Number(10), Number(11), Number(12)};
    const ScriptArguments saved = VM_CurrentArguments;
    VM_CurrentArguments = {args, 3};
    EXPECT_EQ(ReadNumber("argument_count"), 3);
    EXPECT_EQ(ReadNumber("argument2"), 12);
    EXPECT_EQ(ReadNumber("argument", 1), 11);
    // A read past the list gives undefined; this is checked before errorsReturn is set up.
    RValue past = Read("argument3");
    EXPECT_EQ(Value_Kind(&past), uint32_t(VALUE_UNDEFINED)) << "argument3 of a three-argument call";
    // The write goes straight into the caller's array, so args[1] becomes 7.
    EXPECT_TRUE(Write("argument1", kNoIndex, 7));
    EXPECT_EQ(args[1].val, 7);
    {
        // Writing the fourth argument fails, and reading argument[3] gives undefined along with
        // the "not provided" message.
        ErrorsReturn errorsReturn;
        EXPECT_FALSE(Write("argument3", kNoIndex, 7)) << "no fourth argument to write";
        RValue beyond = Read("argument", 3);
        EXPECT_EQ(Value_Kind(&beyond), uint32_t(VALUE_UNDEFINED));
        EXPECT_TRUE(Reported("illegal access of argument, argument is not provided to script"));
    }
    VM_CurrentArguments = saved;
}

TEST_F(BuiltinVariablesTest, TheLastCharacterIsKeptWhole)
{
    // The first character's two bytes C3 A9 form code point 0xE9; the rest of the text is dropped.
    WriteText("keyboard_lastchar", "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(IO_GetLastChar(), 0xE9);
    // The stored code point is read back as its two-byte UTF-8 form.
    EXPECT_EQ(ReadText("keyboard_lastchar"), "\xC3\xA9");
    Write("keyboard_lastchar", kNoIndex, 65);
    EXPECT_EQ(IO_GetLastChar(), 0xE9) << "a number changes nothing";
}

TEST_F(BuiltinVariablesTest, RoomRowsReadTheCurrentRoomsSlotsAndViews)
{
    // With no room entered, index 0 reads -4.
    EXPECT_EQ(ReadNumber("instance_id", 0), -4) << "no room";
    room = TestRoom_Enter();
    room->colour = int32_t(0xFF0000FFu);
    room->backgrounds[0].blend = int32_t(0xFFFFFFFFu);
    room->views[0].viewX = 17;
    // The colour reads as an unsigned 32-bit value (0xFF0000FF = 4278190335), while
    // background_blend 0xFFFFFFFF reads as the signed -1.
    EXPECT_EQ(ReadNumber("background_color"), 4278190335.0);
    EXPECT_EQ(ReadNumber("background_blend", 0), -1);
    EXPECT_EQ(ReadNumber("view_xview", 8), 17) << "slot 8 reads view 0";
    EXPECT_EQ(ReadNumber("instance_id", -1), -4);
    EXPECT_EQ(ReadNumber("instance_id", 0), -4) << "an empty room";

    // The setter drops the fraction: 200.5 is stored as 200 in view 3.
    Write("view_wport", 3, 200.5);
    EXPECT_EQ(room->views[3].portW, 200);
    WriteText("room_caption", "Hall");
    EXPECT_STREQ(room->caption, "Hall");
    Write("room_caption", kNoIndex, 4);
    EXPECT_EQ(room->caption, nullptr) << "a number empties the caption";

    // A speed of 0.4 is refused with a message and the old 30 stays. 30.7 is accepted and stored
    // as 30.
    room->speed = 30;
    {
        ErrorsReturn errorsReturn;
        EXPECT_FALSE(Write("room_speed", kNoIndex, 0.4));
    }
    EXPECT_EQ(room->speed, 30);
    EXPECT_TRUE(Reported("Trying to set the room speed to a value <= 0."));
    EXPECT_TRUE(Write("room_speed", kNoIndex, 30.7));
    EXPECT_EQ(room->speed, 30);
}

}  // namespace
}  // namespace builtinvariablestest
