// The input built-ins that act rather than read, called from byte code in
// the real runner: a key the game presses itself comes back through the
// event pump as the player's would and `keyboard_wait` returns on it, a
// wait with nothing that could arrive (an offscreen run) returns at once
// and says so, NumLock, the legacy joystick queries without a joystick,
// and the gesture settings.

#include <gmock/gmock.h>

#include "tests/common/AsmCalls.h"
#include "vm/VmTestSupport.h"

namespace input_runner {

using ::testing::HasSubstr;
using ::testing::Not;

using asm_calls::Call;
using asm_calls::Num;
using asm_calls::Print;
using asm_calls::Str;

// One room with o_keys, whose creation runs `create` and whose step runs
// `step`.
datafile::DataFileDesc KeysGame(const std::string& create, const std::string& step, int32_t objectModel = 2)
{
    datafile::DataFileDesc desc;
    desc.header.roomOrder = {0};
    desc.header.windowWidth = 32;
    desc.header.windowHeight = 32;
    desc.header.lastInstanceId = 100001;
    desc.header.objectModel = objectModel;
    const char* names[] = {"kwl_Object_o_keys_Create_0", "kwl_Object_o_keys_Step_0"};
    for (const char* name : names)
        desc.code.push_back({.name = name});
    datafile::ObjectDesc keys;
    keys.name = "o_keys";
    keys.events = {{0, 0, 0}, {3, 0, 1}};
    desc.objects = {keys};
    const std::vector<datafile::AsmSource> sources = {{0, create, names[0]}, {1, step, names[1]}};
    datafile::RoomDesc room;
    room.name = "r0";
    room.width = 32;
    room.height = 32;
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}};
    room.layers = {{.name = "Instances", .id = 1, .kind = 2, .depth = 0, .instances = {100001}}};
    desc.rooms = {room};
    datafile::Asm_AssembleAll(desc, sources, [](const std::string& name) { return name == "o_keys" ? 0 : -1; });
    return desc;
}

vm_test::RunnerResult RunKeys(const datafile::DataFileDesc& desc, const std::string& name, int frames)
{
    return vm_test::RunRunner(desc, "keys_" + name, "-noerrors --frames " + std::to_string(frames),
                              "SDL_VIDEODRIVER=offscreen");
}

std::string Statement(const std::string& call) { return call + "popz.v\n"; }

// Each step reads the key, then presses it, waits for it and releases it:
// the press has arrived when the wait ends, and the release comes before
// the next step, which sees both.
TEST(InputRunner, APressedKeyEndsTheWaitAndReachesTheStepWithItsRelease)
{
    const std::string step = Print(Str("step")) + Print(Call("keyboard_check_pressed", {Num(65)})) +
                             Print(Call("keyboard_check_released", {Num(65)})) +
                             Print(Call("keyboard_check", {Num(65)})) +
                             Statement(Call("keyboard_key_press", {Num(65)})) + Statement(Call("keyboard_wait", {})) +
                             Print(Str("waited")) + Print(Call("keyboard_check_direct", {Num(65)})) +
                             Statement(Call("keyboard_key_release", {Num(65)}));
    const auto result = RunKeys(KeysGame("", step), "press", 2);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("step\n0\n0\n0\nwaited\n1\nstep\n1\n1\n0\nwaited\n1\n")) << result.output;
    EXPECT_THAT(result.output, Not(HasSubstr("nothing can arrive"))) << result.output;
}

TEST(InputRunner, WaitsWithNothingThatCouldArriveReturnAtOnce)
{
    for (const char* wait : {"keyboard_wait", "mouse_wait"}) {
        const std::string create = Print(Str("before")) + Statement(Call(wait, {})) + Print(Str("after"));
        const auto result = RunKeys(KeysGame(create, ""), "idle", 1);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_THAT(result.output, HasSubstr(std::string("before\n") + wait + ": nothing can arrive in this run, not waiting\nafter\n"))
            << result.output;
    }
}

// NumLock is pressed and released only when the wished state differs.
TEST(InputRunner, SettingNumLockSendsItsKeyOnlyWhenTheStateChanges)
{
    const std::string create = Print(Call("keyboard_get_numlock", {})) +
                               Statement(Call("keyboard_set_numlock", {Num(1)})) +
                               Statement(Call("keyboard_wait", {})) + Print(Str("sent")) +
                               Print(Call("keyboard_get_numlock", {})) +
                               Statement(Call("keyboard_set_numlock", {Num(1)})) +
                               Statement(Call("keyboard_wait", {})) + Print(Str("end"));
    const auto result = RunKeys(KeysGame(create, ""), "numlock", 1);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("0\nsent\n1\nkeyboard_wait: nothing can arrive in this run, not waiting\nend\n"))
        << result.output;
}

// Without a joystick every query gives its failure answer; the older
// format registers them.
TEST(InputRunner, JoystickQueriesWithoutAJoystickGiveTheirFailureAnswers)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* answer;
    };
    const Case cases[] = {
        {"joystick_exists", {Num(1)}, "0"},         {"joystick_direction", {Num(1)}, "101"},
        {"joystick_name", {Num(2)}, ""},             {"joystick_axes", {Num(1)}, "0"},
        {"joystick_buttons", {Num(1)}, "0"},         {"joystick_has_pov", {Num(1)}, "0"},
        {"joystick_check_button", {Num(1), Num(1)}, "0"}, {"joystick_xpos", {Num(1)}, "0"},
        {"joystick_vpos", {Num(2)}, "0"},            {"joystick_pov", {Num(1)}, "0"},
    };
    std::string create;
    for (const Case& c : cases)
        create += Print(Str(c.name)) + Print(Call("string", {Call(c.name, c.args)}));
    const auto result = RunKeys(KeysGame(create, "", 1), "joystick", 1);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    for (const Case& c : cases)
        EXPECT_THAT(result.output, HasSubstr(std::string(c.name) + "\n" + c.answer + "\n")) << c.name << "\n" << result.output;
}

// Times are set in seconds and kept in whole microseconds.
TEST(InputRunner, GestureSettingsStartAtTheirDefaultsAndReadBackInTheirUnits)
{
    struct Case {
        const char* setting;
        const char* initial;
        double set;
        const char* after;
    };
    const Case cases[] = {
        {"drag_time", "0.160000", 0.5, "0.500000"},
        {"drag_distance", "0.100000", 0.25, "0.250000"},
        {"flick_speed", "2.000000", 3.5, "3.500000"},
        {"double_tap_time", "0.100000", 0.0000015, "0.000001"},
        {"double_tap_distance", "0.100000", 0.2, "0.200000"},
        {"pinch_distance", "0.100000", 0.3, "0.300000"},
        {"pinch_angle_towards", "45.000000", 30, "30.000000"},
        {"pinch_angle_away", "45.000000", 60, "60.000000"},
        {"rotate_time", "0.160000", 1, "1.000000"},
        {"rotate_angle", "5.000000", 10, "10.000000"},
        {"tap_count", "1.000000", 0, "0.000000"},
    };
    const auto shown = [](const std::string& setting) {
        return Print(Call("string_format", {Call("gesture_get_" + setting, {}), Num(0), Num(6)}));
    };
    std::string create;
    for (const Case& c : cases)
        create += Print(Str(c.setting)) + shown(c.setting) + Statement(Call(std::string("gesture_") + c.setting, {Num(c.set)})) +
                  shown(c.setting);
    const auto result = RunKeys(KeysGame(create, ""), "gestures", 1);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    for (const Case& c : cases)
        EXPECT_THAT(result.output, HasSubstr(std::string(c.setting) + "\n" + c.initial + "\n" + c.after + "\n"))
            << c.setting << "\n" << result.output;
}

}  // namespace input_runner
