// The names error reports give events: each kind of event with its
// sub-number, and the key, mouse, other and asynchronous sub-tables.
#include <gtest/gtest.h>

#include <string>

#include "GameSupport.h"
#include "runner/data/GameHeader.h"
#include "runner/object/EventNames.h"

namespace eventnamestest {
namespace {

// Each row pairs an event kind and its sub-number with the exact name expected; the name is
// compared text for text, spaces included.
TEST(EventNamesTest, EachEventKindIsNamedWithItsSubNumber)
{
    // Kind 3 appends the sub-number to " Step Event" with no space. Kind 4 appends an object name,
    // or "<undefined>" when no object is loaded. Kinds 5, 9 and 10 look the key up and give
    // "<unknown>" when it has no name. Kind 7 answers "Other" or "Async" by sub-number range. Kind
    // 8 ignores its sub-number. Kinds 12 and -1 have no name.
    const struct {
        int32_t type, number;
        const char* name;
    } rows[] = {
        {0, 0, "Create Event"},
        {1, 3, "Destroy Event"},
        {2, 11, "Alarm Event for alarm 11"},
        {3, 0, " Step Event0"},
        {3, 2, " Step Event2"},
        {4, 7, " Step Event<undefined>"},
        {5, 65, "Keyboard Event for A-key Key"},
        {5, 200, "Keyboard Event for <unknown> Key"},
        {5, 37, "Keyboard Event for <Left> Key"},
        {9, 112, "Key Press Event for F1 Key"},
        {10, 98, "Key Release Event for Keypad-2 Key"},
        {6, 4, "Mouse Event for Left Pressed"},
        {6, 21, "Mouse Event for Joystick 1 Button 1"},
        {6, 34, "Mouse Event for Joystick 2 Down"},
        {6, 43, "Mouse Event for Joystick 2 Button 8"},
        {6, 12, "Mouse Event for <unknown>"},
        {6, 58, "Mouse Event for Glob Middle Released"},
        {6, 61, "Mouse Event for Mouse Wheel Down"},
        {7, 10, "Other Event: User Defined 0"},
        {7, 25, "Other Event: User Defined 15"},
        {7, 47, "Other Event: Outside View 7"},
        {7, 50, "Other Event: Boundary View 0"},
        {7, 59, "Other Event: <unknown>"},
        {7, 62, "Async Event: HTTP"},
        {7, 64, "Async Event: <unknown>"},
        {7, 75, "Async Event: System Event"},
        {8, 64, "Draw Event"},
        {12, 0, "<Unknown Event>"},
        {14, 0, "PreCreate Event"},
        {-1, 0, "<Unknown Event>"},
    };
    // The kind and sub-number are streamed into any failure message so the failing row can be
    // found.
    for (const auto& row : rows)
        EXPECT_STREQ(Event_GetName(row.type, row.number), row.name) << row.type << ", " << row.number;
}

// Two objects are loaded so that sub-number 1 refers to the second one, not the first.
TEST(EventNamesTest, BeginStepNamesTheObjectByItsIndex)
{
    datafile::DataFileDesc desc;
    for (const char* name : {"o_first", "o_second"}) {
        datafile::ObjectDesc object;
        object.name = name;
        desc.objects.push_back(object);
    }
    GameHeader_Reset();
    TestGame game;
    ASSERT_TRUE(game.Load(desc));
    // Kind 4 puts the name of the object at the given index straight after " Step Event", with no
    // space between them.
    EXPECT_EQ(std::string(Event_GetName(4, 1)), " Step Evento_second");
    // Unload frees the objects, the sprites and the image, so later tests start with nothing
    // loaded.
    game.Unload();
}

}  // namespace
}  // namespace eventnamestest
