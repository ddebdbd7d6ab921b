/*
 * Turns the game options' display-mode request into a full-screen mode change, then starts the
 * graphics device and builds the background and sprite textures. Display_ModeForCodes translates
 * each option code through its own small table. Graphics_InitDevice switches the display before
 * starting the device and builds the textures only after the device has started.
 */
#include "runner/run/GraphicsStart.h"

#include "runner/core/Console.h"
#include "runner/data/Background.h"
#include "runner/data/GameHeader.h"
#include "runner/data/SpriteTable.h"
#include "runner/graphics/Device.h"
#include "runner/platform/Window.h"
#include "runner/run/Options.h"

namespace {

struct Resolution {
    int32_t width;
    int32_t height;
};
constexpr Resolution kResolutions[] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
constexpr int32_t kFrequencies[] = {60, 70, 85, 100, 120};
constexpr int32_t kDepths[] = {16, 32};

template <typename T, int32_t N>
const T* Code(const T (&table)[N], int32_t code)
{
    // Codes are 1-based: resolution code 3 gives {800, 600}, while 0, a negative code or 7 gives
    // nullptr.
    return code >= 1 && code <= N ? &table[code - 1] : nullptr;
}

}  // namespace

DisplayMode Display_ModeForCodes(int32_t resolution, int32_t frequency, int32_t depth)
{
    // A field whose code is outside its table stays -1, so one bad code does not spoil the others.
    DisplayMode mode{-1, -1, -1, -1};
    if (const Resolution* r = Code(kResolutions, resolution)) {
        mode.width = r->width;
        mode.height = r->height;
    }
    if (const int32_t* f = Code(kFrequencies, frequency))
        mode.frequency = *f;
    if (const int32_t* d = Code(kDepths, depth))
        mode.bitsPerPixel = *d;
    return mode;
}

bool Graphics_InitDevice()
{
    int32_t resolution = 0;
    int32_t frequency = 0;
    int32_t depth = 0;
    // The display changes mode only when the options ask for it; otherwise the current mode is
    // kept.
    if (Options_DisplayModeRequest(&resolution, &frequency, &depth)) {
        DisplayMode mode = Display_ModeForCodes(resolution, frequency, depth);
        Display_ChangeMode(mode.width, mode.height, mode.frequency, mode.bitsPerPixel);
    }
    DebugConsole->Output("GR_D3D_Init()\n");
    // Textures are built only after the device has started; on failure nothing is built and
    // start-up gets false.
    if (!Graphics_Init(Window_GetSDLWindow(), int32_t(GameHeader.windowWidth), int32_t(GameHeader.windowHeight),
                       GameHeader.infoFlags))
        return false;
    DebugConsole->Output("Background_InitTextures()\n");
    Background_InitTextures();
    DebugConsole->Output("Sprite_InitTextures()\n");
    Sprite_InitTextures();
    return true;
}
