/*
 * Builds readable names for events and their sub-numbers from fixed tables and formatted strings.
 * Event_GetName picks a phrase per event type and, for keyboard, mouse, other and asynchronous
 * events, splices in the sub-name from the matching Event_Get*Name function. Formatted results are
 * written into static per-kind buffers and returned as pointers into them, so a result stays valid
 * only until the next call that formats into the same buffer. Fixed names are returned as string
 * literals.
 */
#include "runner/object/EventNames.h"

#include "runner/core/CodeLink.h"
#include "runner/object/Object.h"

namespace event_names {
namespace {

// Each kind of formatted name has its own buffer, so Event_GetName can format into g_eventName
// while a sub-name it received still sits in another buffer.
char g_eventName[512];
char g_keyName[64];
char g_mouseName[64];
char g_otherName[64];

// The names of keys that the range rules in Event_GetKeyName do not cover; any other code yields
// "<unknown>".
const char* FixedKeyName(uint32_t code)
{
    switch (code) {
    case 0: return "<no key>";
    case 1: return "<any key>";
    case 8: return "<Backspace>";
    case 9: return "<Tab>";
    case 13: return "<Enter>";
    case 16: return "<Shift>";
    case 17: return "<Ctrl>";
    case 18: return "<Alt>";
    case 27: return "<Escape>";
    case 32: return "<Space>";
    case 33: return "<Page Up>";
    case 34: return "<Page Down>";
    case 35: return "<End>";
    case 36: return "<Home>";
    case 37: return "<Left>";
    case 38: return "<Up>";
    case 39: return "<Right>";
    case 40: return "<Down>";
    case 45: return "<Insert>";
    case 46: return "<Delete>";
    case 106: return "Keypad *";
    case 107: return "Keypad +";
    case 109: return "Keypad -";
    case 110: return "Keypad .";
    case 111: return "Keypad /";
    default: return "<unknown>";
    }
}

// Indexed directly by mouse sub-numbers 0 to 11.
const char* const kMouseNames[] = {
    "Left Button",   "Right Button",   "Middle Button",   "No Button",   "Left Pressed", "Right Pressed",
    "Middle Pressed", "Left Released", "Right Released", "Middle Released", "Mouse Enter", "Mouse Leave",
};

// Indexed by sub-number minus 50, covering 50 to 58.
const char* const kGlobalMouseNames[] = {
    "Glob Left Button",   "Glob Right Button",   "Glob Middle Button",
    "Glob Left Pressed",  "Glob Right Pressed",  "Glob Middle Pressed",
    "Glob Left Released", "Glob Right Released", "Glob Middle Released",
};

const char* const kJoystickDirections[] = {"Left", "Right", "Up", "Down"};

const char* const kOtherNames[] = {
    "Outside Room", "Intersect Boundary", "Game Start",   "Game End",     "Room Start",
    "Room End",     "No More Lives",      "Animation End", "End Of Path", "No More Health",
};

// Indexed by sub-number minus 60, covering 60 to 75; entries 64 and 65 hold "<unknown>".
const char* const kAsyncNames[] = {
    "Image Loaded", "Sound Loaded", "HTTP",       "Dialog", "<unknown>", "<unknown>", "IAP",
    "Cloud",        "Networking",   "Steam",      "Social", "Push",      "Save-Load", "Audio Recording",
    "Audio Playback", "System Event",
};

// A joystick sub-event: directions from `first`, buttons from `first` + 5.
const char* JoystickName(uint32_t number, uint32_t first, int joystick)
{
    // With first 16: sub-numbers 16 to 19 give directions, and 21 gives "Joystick 1 Button 1" (21
    // - 16 - 4); with first 31, sub-number 43 gives "Joystick 2 Button 8".
    if (number < first + 4)
        String_Format(g_mouseName, sizeof(g_mouseName), "Joystick %d %s", joystick,
                      kJoystickDirections[number - first]);
    else
        String_Format(g_mouseName, sizeof(g_mouseName), "Joystick %d Button %d", joystick,
                      int(number - first - 4));
    return g_mouseName;
}

}  // namespace
}  // namespace event_names

const char* Event_GetKeyName(uint32_t code)
{
    using namespace event_names;
    // Digits and letters print as their own character, for example 65 gives "A-key".
    if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90)) {
        String_Format(g_keyName, sizeof(g_keyName), "%c-key", int(code));
        return g_keyName;
    }
    // 96 gives "Keypad-0" and 105 gives "Keypad-9".
    if (code >= 96 && code <= 105) {
        String_Format(g_keyName, sizeof(g_keyName), "Keypad-%d", int(code - 96));
        return g_keyName;
    }
    // 112 gives "F1" and 123 gives "F12".
    if (code >= 112 && code <= 123) {
        String_Format(g_keyName, sizeof(g_keyName), "F%d", int(code - 111));
        return g_keyName;
    }
    return FixedKeyName(code);
}

const char* Event_GetMouseName(uint32_t number)
{
    using namespace event_names;
    // Numbers 12 to 15 fall through all the range tests below and end as "<unknown>".
    if (number <= 11)
        return kMouseNames[number];
    // Sub-numbers 20 and 35 sit between the direction and button ranges and are excluded, so they
    // end as "<unknown>".
    if ((number >= 16 && number <= 19) || (number >= 21 && number <= 28))
        return JoystickName(number, 16, 1);
    if ((number >= 31 && number <= 34) || (number >= 36 && number <= 43))
        return JoystickName(number, 31, 2);
    if (number >= 50 && number <= 58)
        return kGlobalMouseNames[number - 50];
    if (number == 60)
        return "Mouse Wheel Up";
    if (number == 61)
        return "Mouse Wheel Down";
    return "<unknown>";
}

const char* Event_GetOtherName(uint32_t number)
{
    using namespace event_names;
    if (number <= 9)
        return kOtherNames[number];
    // 10 gives "User Defined 0" and 25 gives "User Defined 15".
    if (number >= 10 && number <= 25) {
        String_Format(g_otherName, sizeof(g_otherName), "User Defined %d", int(number - 10));
        return g_otherName;
    }
    if (number == 30)
        return "Close Button";
    // The view is the last decimal digit, so 43 gives "Outside View 3" and 53 gives "Boundary View
    // 3"; 48, 49, 58 and 59 are not in these ranges.
    if ((number >= 40 && number <= 47) || (number >= 50 && number <= 57)) {
        String_Format(g_otherName, sizeof(g_otherName), "%s View %d", number < 50 ? "Outside" : "Boundary",
                      int(number % 10));
        return g_otherName;
    }
    if (number == 58)
        return "Animation Update";
    return "<unknown>";
}

const char* Event_GetAsyncName(uint32_t number)
{
    using namespace event_names;
    // Anything below 60 or above 75 gives "<unknown>" without indexing the table.
    return number >= 60 && number <= 75 ? kAsyncNames[number - 60] : "<unknown>";
}

const char* Event_GetName(int32_t type, int32_t number)
{
    using namespace event_names;
    char* buffer = g_eventName;
    const size_t size = sizeof(g_eventName);
    // A negative sub-number becomes a large unsigned value, so the sub-name lookups answer
    // "<unknown>" for it.
    const uint32_t sub = static_cast<uint32_t>(number);
    switch (type) {
    case 0: return "Create Event";
    case 1: return "Destroy Event";
    case 2: String_Format(buffer, size, "Alarm Event for alarm %d", number); return buffer;
    // Steps print the raw sub-number, while type 4 names an object by index.
    case 3: String_Format(buffer, size, " Step Event%d", number); return buffer;
    case 4: String_Format(buffer, size, " Step Event%s", Object_GetName(number)); return buffer;
    case 5: String_Format(buffer, size, "%s%s%s", "Keyboard Event for ", Event_GetKeyName(sub), " Key"); return buffer;
    case 6: String_Format(buffer, size, "%s%s", "Mouse Event for ", Event_GetMouseName(sub)); return buffer;
    case 7:
        // For type 7, sub-numbers below 60, including negative ones, are named as other events,
        // and the rest as asynchronous events.
        if (number < 60)
            String_Format(buffer, size, "%s%s", "Other Event: ", Event_GetOtherName(sub));
        else
            String_Format(buffer, size, "Async Event: %s", Event_GetAsyncName(sub));
        return buffer;
    case 8: return "Draw Event";
    case 9: String_Format(buffer, size, "%s%s%s", "Key Press Event for ", Event_GetKeyName(sub), " Key"); return buffer;
    case 10:
        String_Format(buffer, size, "%s%s%s", "Key Release Event for ", Event_GetKeyName(sub), " Key");
        return buffer;
    case 14: return "PreCreate Event";
    default: return "<Unknown Event>";
    }
}
