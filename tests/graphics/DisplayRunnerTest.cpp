// The display built-ins in the real runner: the monitor's size, colour
// depth and refresh rate as SDL reports the display, the fixed answers,
// the frame-timing settings as the frame loop keeps them, and one record
// of eight numbers per display from window_get_visible_rects.

#include <SDL.h>

#include <gmock/gmock.h>

#include <string>

#include "tests/common/AsmCalls.h"
#include "tests/common/AsmGame.h"
#include "vm/VmTestSupport.h"

namespace display_runner {

using asm_calls::Call;
using asm_calls::Num;
using asm_calls::Print;
using asm_calls::Str;

// Appends popz.v after the code that pushes a value, discarding the result of a setter that is
// called only for its effect.
std::string Drop(const std::string& valueCode) { return valueCode + "popz.v\n"; }

TEST(DisplayRunner, QueriesAnswerFromTheDisplayAndSettingsReadBack)
{
    AsmGame game;
    // The printed markers display, timing, rects and stubs open each group, so each expectation
    // below can find its group as one substring of the output.
    const std::string code =
        Print(Str("display")) + Print(Call("display_get_width", {})) + Print(Call("display_get_height", {})) +
        Print(Call("display_get_colordepth", {})) + Print(Call("display_get_frequency", {})) +
        Print(Call("display_get_orientation", {})) + Print(Str("timing")) +
        Drop(Call("display_set_timing_method", {Num(0)})) + Print(Call("display_get_timing_method", {})) +
        Drop(Call("display_set_timing_method", {Num(2)})) + Print(Call("display_get_timing_method", {})) +
        Drop(Call("display_set_timing_method", {Num(1)})) + Print(Call("display_get_timing_method", {})) +
        Drop(Call("display_set_sleep_margin", {Num(3)})) + Print(Call("display_get_sleep_margin", {})) +
        Print(Str("rects")) +
        Print(Call("array_length_1d", {Call("window_get_visible_rects", {Num(0), Num(0), Num(10), Num(10)})})) +
        Print(Str("stubs")) + Print(Call("display_set_ui_visibility", {Num(1)})) +
        Print(Call("display_get_windows_alternate_sync", {}));
    game.AddRoom(code);
    // Runs the assembled game in the real runner for a single frame.
    const auto result = vm_test::RunRunner(game.Assemble(), "display_queries", "-noerrors --frames 1");
    EXPECT_EQ(result.exitCode, 0) << result.output;

    // The expected values come from SDL itself once the runner has ended.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_DisplayMode desktop{}, current{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
    const bool haveCurrent = SDL_GetCurrentDisplayMode(0, &current) == 0;
    // Depth is bytes per pixel times 8, so 4 bytes give 32. Depth and frequency both fall back to
    // -1 when the current mode is missing or unknown.
    const int depth = haveCurrent && current.format != SDL_PIXELFORMAT_UNKNOWN ? SDL_BYTESPERPIXEL(current.format) * 8 : -1;
    const int frequency = haveCurrent && current.refresh_rate > 0 ? current.refresh_rate : -1;
    const int displays = SDL_GetNumVideoDisplays();
    SDL_Quit();

    const std::string expected = "display\n" + std::to_string(desktop.w) + "\n" + std::to_string(desktop.h) + "\n" +
                                 std::to_string(depth) + "\n" + std::to_string(frequency) + "\n0\n";
    EXPECT_THAT(result.output, ::testing::HasSubstr(expected));
    // 2 changes nothing; the margin is kept as given.
    EXPECT_THAT(result.output, ::testing::HasSubstr("timing\n0\n0\n1\n3\n"));
    // window_get_visible_rects returns eight numbers per display, so two displays give a length of
    // 16.
    EXPECT_THAT(result.output, ::testing::HasSubstr("rects\n" + std::to_string(8 * displays) + "\n"));
    EXPECT_THAT(result.output, ::testing::HasSubstr("stubs\n0\n0\n"));
}

}  // namespace display_runner
