/*
 * Builds the picture the window would show with GUI drawn over the room. It stretches the last
 * application surface onto a new GUI-sized surface, runs each given instance's Draw GUI event into
 * it and reads the pixels back. The temporary surface is freed on every path after it is created.
 * NotBlackUnderGui wraps this for one instance and counts the pixels whose colour is not black.
 */
#include "tests/game/screens/GuiOverFrame.h"

#include <cstdint>
#include <vector>

#include "game/GameApi.h"
#include "runner/graphics/Surface.h"

GAME_BUILTIN(display_get_gui_height)
GAME_BUILTIN(display_get_gui_width)
GAME_BUILTIN(draw_clear)
GAME_BUILTIN(draw_surface_stretched)
GAME_BUILTIN(event_perform)
GAME_BUILTIN(surface_create)
GAME_BUILTIN(surface_free)
GAME_BUILTIN(surface_reset_target)
GAME_BUILTIN(surface_set_target)

namespace screen_flow_test {

namespace {

// Event type and subtype passed to event_perform, in that order, to run an instance's Draw GUI
// event.
constexpr int kDrawEvent = 8;
constexpr int kDrawGui = 64;

}  // namespace

bool PictureUnderGui(const std::vector<CInstance*>& drawers, int32_t* width, int32_t* height,
                     std::vector<uint8_t>* rgba)
{
    *width = game::Call(bi::display_get_gui_width, nullptr, nullptr).Int();
    *height = game::Call(bi::display_get_gui_height, nullptr, nullptr).Int();
    // Both the GUI size and the application surface are checked before anything is created, so a
    // failure here leaves nothing to free.
    const int32_t frame = Surface_GetApplicationSurface();
    if (*width <= 0 || *height <= 0 || !Surface_Exists(frame))
        return false;
    const int32_t picture = game::Call(bi::surface_create, nullptr, nullptr, {*width, *height}).Int();
    if (!Surface_Exists(picture))
        return false;
    game::Call(bi::surface_set_target, nullptr, nullptr, {picture});
    // Cleared first so the surface starts from a known colour, not whatever the new surface held.
    game::Call(bi::draw_clear, nullptr, nullptr, {0});
    // Stretched to width × height so the frame lines up pixel for pixel with the GUI layer,
    // whatever the application surface's own size.
    game::Call(bi::draw_surface_stretched, nullptr, nullptr, {frame, 0, 0, *width, *height});
    // Drawers run in vector order, so a later one paints over an earlier one.
    for (CInstance* drawer : drawers)
        game::Call(bi::event_perform, drawer, drawer, {kDrawEvent, kDrawGui});
    game::Call(bi::surface_reset_target, nullptr, nullptr);
    // Four bytes per pixel: a 480×270 GUI needs 518400 bytes.
    rgba->resize(size_t(*width) * size_t(*height) * 4);
    const bool read = Surface_ReadPixels(picture, 0, 0, *width, *height, rgba->data());
    // Freed whether or not the read succeeded; only the read's result reaches the caller.
    game::Call(bi::surface_free, nullptr, nullptr, {picture});
    return read;
}

int NotBlackUnderGui(CInstance* drawer)
{
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (drawer == nullptr || !PictureUnderGui({drawer}, &width, &height, &pixels))
        return -1;
    int lit = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        lit += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0;
    return lit;
}

}  // namespace screen_flow_test
