/*
 * Translates the event-type and sub-number names of a JSON description into event numbers.
 * Event_FindType gives a type name's position in kTypeNames. Event_FindSubNumber sends the three
 * key event types to a key-name lookup and scans kSubNames for every other type. In kSubNames a
 * row matches either its exact name or, for a numbered run, its name followed by a decimal index.
 * All tables are read-only and every lookup is a linear, case-sensitive scan.
 */
#include "tools/datafile/EventNames.h"

#include <cstdlib>
#include <string_view>

namespace datafile {

namespace {

// Each constant is a position in kTypeNames: kStep 3 is "step", kGesture 13 is "gesture".
constexpr uint32_t kAlarm = 2, kStep = 3, kKeyboard = 5, kMouse = 6, kOther = 7, kDraw = 8,
                   kKeyPress = 9, kKeyRelease = 10, kGesture = 13;

// A name's index here is its type number, so reordering or inserting entries changes every type
// number.
constexpr std::string_view kTypeNames[] = {
    "create", "destroy", "alarm", "step", "collision", "keyboard", "mouse", "other",
    "draw", "keypress", "keyrelease", "trigger", "cleanup", "gesture", "precreate",
};

// A row names one sub-number, or with a count above 1 a numbered run:
// {"user", 10, 16} names "user0" (10) to "user15" (25).
struct SubName {
    // Event type the row belongs to, one of the constants above.
    uint32_t type;
    // The exact name for a single row, or the prefix of a numbered run.
    std::string_view name;
    // Sub-number of the single name, or of index 0 in a run.
    int32_t first;
    // 1 for a single name; otherwise the run length, which every index must stay below.
    int32_t count;
};

// Rows of one type are scanned in order and the first match wins; "outside" and "outside_view3" do
// not clash because single rows need an exact match. A run such as {kOther, "outside_view", 40, 8}
// maps "outside_view7" to 47.
constexpr SubName kSubNames[] = {
    {kAlarm, "alarm", 0, 12},
    {kStep, "normal", 0, 1}, {kStep, "begin", 1, 1}, {kStep, "end", 2, 1},
    {kDraw, "draw", 0, 1}, {kDraw, "gui", 64, 1}, {kDraw, "begin", 72, 1}, {kDraw, "end", 73, 1},
    {kDraw, "gui_begin", 74, 1}, {kDraw, "gui_end", 75, 1}, {kDraw, "pre", 76, 1}, {kDraw, "post", 77, 1},
    {kOther, "outside", 0, 1}, {kOther, "boundary", 1, 1}, {kOther, "game_start", 2, 1},
    {kOther, "game_end", 3, 1}, {kOther, "room_start", 4, 1}, {kOther, "room_end", 5, 1},
    {kOther, "no_more_lives", 6, 1}, {kOther, "animation_end", 7, 1}, {kOther, "path_end", 8, 1},
    {kOther, "no_more_health", 9, 1}, {kOther, "user", 10, 16}, {kOther, "close_button", 30, 1},
    {kOther, "outside_view", 40, 8}, {kOther, "boundary_view", 50, 8}, {kOther, "animation_update", 58, 1},
    {kOther, "image_loaded", 60, 1}, {kOther, "sound_loaded", 61, 1}, {kOther, "http", 62, 1},
    {kOther, "dialog", 63, 1}, {kOther, "iap", 66, 1}, {kOther, "cloud", 67, 1},
    {kOther, "networking", 68, 1}, {kOther, "steam", 69, 1}, {kOther, "social", 70, 1},
    {kOther, "push_notification", 71, 1}, {kOther, "save_load", 72, 1},
    {kOther, "audio_recording", 73, 1}, {kOther, "audio_playback", 74, 1}, {kOther, "system_event", 75, 1},
    {kMouse, "left_button", 0, 1}, {kMouse, "right_button", 1, 1}, {kMouse, "middle_button", 2, 1},
    {kMouse, "no_button", 3, 1}, {kMouse, "left_pressed", 4, 1}, {kMouse, "right_pressed", 5, 1},
    {kMouse, "middle_pressed", 6, 1}, {kMouse, "left_released", 7, 1}, {kMouse, "right_released", 8, 1},
    {kMouse, "middle_released", 9, 1}, {kMouse, "mouse_enter", 10, 1}, {kMouse, "mouse_leave", 11, 1},
    {kMouse, "global_press", 12, 1}, {kMouse, "global_release", 13, 1},
    {kMouse, "global_left_button", 50, 1}, {kMouse, "global_right_button", 51, 1},
    {kMouse, "global_middle_button", 52, 1}, {kMouse, "global_left_pressed", 53, 1},
    {kMouse, "global_right_pressed", 54, 1}, {kMouse, "global_middle_pressed", 55, 1},
    {kMouse, "global_left_released", 56, 1}, {kMouse, "global_right_released", 57, 1},
    {kMouse, "global_middle_released", 58, 1}, {kMouse, "wheel_up", 60, 1}, {kMouse, "wheel_down", 61, 1},
    {kGesture, "tap", 0, 1}, {kGesture, "double_tap", 1, 1}, {kGesture, "drag_start", 2, 1},
    {kGesture, "dragging", 3, 1}, {kGesture, "drag_end", 4, 1}, {kGesture, "flick", 5, 1},
    {kGesture, "pinch_start", 6, 1}, {kGesture, "pinch_in", 7, 1}, {kGesture, "pinch_out", 8, 1},
    {kGesture, "pinch_end", 9, 1}, {kGesture, "rotate_start", 10, 1}, {kGesture, "rotating", 11, 1},
    {kGesture, "rotate_end", 12, 1}, {kGesture, "global_tap", 64, 1}, {kGesture, "global_double_tap", 65, 1},
    {kGesture, "global_drag_start", 66, 1}, {kGesture, "global_dragging", 67, 1},
    {kGesture, "global_drag_end", 68, 1}, {kGesture, "global_flick", 69, 1},
    {kGesture, "global_pinch_start", 70, 1}, {kGesture, "global_pinch_in", 71, 1},
    {kGesture, "global_pinch_out", 72, 1}, {kGesture, "global_pinch_end", 73, 1},
    {kGesture, "global_rotate_start", 74, 1}, {kGesture, "global_rotating", 75, 1},
    {kGesture, "global_rotate_end", 76, 1},
};

// Key names of the three key events, as Windows virtual-key codes; a single
// letter or digit names its own key as well.
struct KeyName {
    std::string_view name;
    int32_t code;
};

// Only lowercase entries exist here, and single characters are checked before this table is
// scanned.
constexpr KeyName kKeyNames[] = {
    {"nokey", 0}, {"anykey", 1}, {"backspace", 8}, {"tab", 9}, {"enter", 13}, {"shift", 16},
    {"control", 17}, {"alt", 18}, {"pause", 19}, {"escape", 27}, {"space", 32}, {"pageup", 33},
    {"pagedown", 34}, {"end", 35}, {"home", 36}, {"left", 37}, {"up", 38}, {"right", 39},
    {"down", 40}, {"insert", 45}, {"delete", 46}, {"f1", 112}, {"f2", 113}, {"f3", 114},
    {"f4", 115}, {"f5", 116}, {"f6", 117}, {"f7", 118}, {"f8", 119}, {"f9", 120}, {"f10", 121},
    {"f11", 122}, {"f12", 123},
};

// The number after a row's name prefix, when it is all digits and in range.
bool MatchNumbered(const SubName& row, std::string_view name, int32_t& subNumber)
{
    // Single rows are matched exactly by the caller, so they never take a numeric suffix.
    if (row.count == 1)
        return false;
    // The name must be longer than the prefix, so a bare "user" fails rather than giving index 0.
    if (name.size() <= row.name.size() || name.substr(0, row.name.size()) != row.name)
        return false;
    std::string_view digits = name.substr(row.name.size());
    // No more than two digits and no sign or spaces, which keeps atoi within range. The length
    // check above means digits is never empty here.
    if (digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    // Copied to a std::string because the view is not null-terminated.
    const int32_t n = std::atoi(std::string(digits).c_str());
    // Rejects indexes at or past the count and two-digit forms with a leading zero: "user5" gives
    // 15, "user15" gives 25, and both "user16" and "user05" fail.
    if (n >= row.count || (digits.size() == 2 && digits[0] == '0'))
        return false;
    subNumber = row.first + n;
    return true;
}

bool FindKey(const std::string& name, int32_t& code)
{
    // A single uppercase letter or digit is its own character code, which is its virtual-key code:
    // "A" gives 65 and "7" gives 55. A lowercase "a" matches neither this test nor the table.
    if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
        code = name[0];
        return true;
    }
    for (const KeyName& key : kKeyNames)
        if (key.name == name) {
            code = key.code;
            return true;
        }
    return false;
}

}  // namespace

// An exact match against kTypeNames, so "Create" fails.
bool Event_FindType(const std::string& name, uint32_t& type)
{
    for (uint32_t t = 0; t < std::size(kTypeNames); ++t)
        if (kTypeNames[t] == name) {
            type = t;
            return true;
        }
    return false;
}

bool Event_FindSubNumber(uint32_t type, const std::string& name, int32_t& subNumber)
{
    // Key events take key codes and have no rows in kSubNames.
    if (type == kKeyboard || type == kKeyPress || type == kKeyRelease)
        return FindKey(name, subNumber);
    for (const SubName& row : kSubNames) {
        if (row.type != type)
            continue;
        // A single row needs the whole name to match.
        if (row.count == 1 && row.name == name) {
            subNumber = row.first;
            return true;
        }
        // A numbered row matches its prefix plus an index.
        if (MatchNumbered(row, name, subNumber))
            return true;
    }
    // Also reached for any type with no rows, such as collision, trigger or precreate.
    return false;
}

}  // namespace datafile
