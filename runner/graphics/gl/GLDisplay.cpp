// Display changes and queries of the GL device: window mode, window size,
// vsync and antialiasing settings, display modes, the pointer's desktop
// position, and what the display reports.
#include "runner/core/Console.h"
#include "runner/core/GameInfo.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/Screenshot.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/gl/GLDevice.h"
#include "runner/platform/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace {

// The display mode chosen by `Display_ChangeMode` (one per process, like
// the display it describes); full screen shows it.
bool g_modeChosen = false;
// Only meaningful while g_modeChosen is true; nothing in this file resets either of them, so once
// a mode is chosen, ScreenSize and full screen keep using it.
SDL_DisplayMode g_chosenMode{};

// Bytes per pixel of the format times 8, so a 4-byte format gives 32.
int BitsOf(const SDL_DisplayMode& mode) { return SDL_BYTESPERPIXEL(mode.format) * 8; }

int WindowDisplay(SDL_Window* window)
{
    // A null window and a failed query (a negative index) both fall back to display 0.
    const int display = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
    return display < 0 ? 0 : display;
}

SDL_Window* DisplayWindow()
{
    GLDevice* device = GLDevice_Get();
    // Without a GL device, the platform window is asked instead.
    return device != nullptr ? device->Window() : Window_GetSDLWindow();
}

// The mode that has every field above 0 that was asked for, preferring the
// current mode's values for the others. The current mode counts as offered
// even where the driver's list leaves it out.
bool FindMode(int width, int height, int frequency, int bits, SDL_DisplayMode* out)
{
    // If the current mode can't be read, no mode matches at all.
    const int display = WindowDisplay(DisplayWindow());
    SDL_DisplayMode current{};
    if (SDL_GetCurrentDisplayMode(display, &current) != 0)
        return false;
    // A width or height of 0 or less keeps the current one.
    const int wantWidth = width > 0 ? width : current.w;
    const int wantHeight = height > 0 ? height : current.h;
    bool found = false;
    int bestScore = -1;
    const int count = SDL_GetNumDisplayModes(display);
    // Index -1 stands for the current mode itself, which is why `mode` starts as `current` and
    // SDL_GetDisplayMode is skipped for it.
    for (int i = -1; i < count; ++i) {
        SDL_DisplayMode mode = current;
        if (i >= 0 && SDL_GetDisplayMode(display, i, &mode) != 0)
            continue;
        if (mode.w != wantWidth || mode.h != wantHeight)
            continue;
        // Frequency and depth filter only when asked for (above 0).
        if ((frequency > 0 && mode.refresh_rate != frequency) || (bits > 0 && BitsOf(mode) != bits))
            continue;
        // Matching the current refresh rate is worth 2 and matching its depth 1, so the refresh
        // rate wins over depth. For example, from 1280x720 at 75 Hz and 32 bits (score 1) and
        // 1280x720 at 60 Hz and 16 bits (score 2), with the current mode at 60 Hz and 32 bits, the
        // 60 Hz mode is chosen.
        const int score = (mode.refresh_rate == current.refresh_rate ? 2 : 0) + (BitsOf(mode) == BitsOf(current) ? 1 : 0);
        // Strictly greater keeps the first of equal scores, so the current mode, tried first, wins
        // any tie.
        if (score > bestScore) {
            bestScore = score;
            *out = mode;
            found = true;
        }
    }
    return found;
}

}  // namespace

namespace {

// The sample counts 2, 4, 8 and 16 that renderbuffers of `format` offer, as
// bits; every count up to the general limit where the driver cannot say.
int SampleCountBits(GLenum format, GLint maxSamples)
{
    // Each offered count is a power of two and sets its own bit, so 4 and 8 give 12.
    int bits = 0;
    // The per-format query needs GL 4.2 (epoxy reports 42) or the extension.
    if (epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_internalformat_query")) {
        GLint count = 0;
        glGetInternalformativ(GL_RENDERBUFFER, format, GL_NUM_SAMPLE_COUNTS, 1, &count);
        GLint samples[32] = {};
        if (count > 0) {
            // At most 32 counts are read.
            glGetInternalformativ(GL_RENDERBUFFER, format, GL_SAMPLES, count > 32 ? 32 : count, samples);
            for (GLint i = 0; i < count && i < 32; ++i)
                if (samples[i] == 2 || samples[i] == 4 || samples[i] == 8 || samples[i] == 16)
                    bits |= samples[i];
            // Once the driver lists any counts, the result is only what it lists, possibly 0, with
            // no fallback.
            return bits;
        }
    }
    // For example, a GL_MAX_SAMPLES of 8 gives 2|4|8 = 14.
    for (int count : {2, 4, 8, 16})
        if (count <= maxSamples)
            bits |= count;
    return bits;
}

}  // namespace

// A count is offered when both the colour and the depth-stencil format of
// render targets can be multisampled with it.
void GLDevice::ProbeAntialiasLevels()
{
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Only counts that both formats offer survive the AND: 30 for colour and 14 for depth-stencil
    // give 14.
    m_antialiasLevels = SampleCountBits(GL_RGBA8, maxSamples) & SampleCountBits(GL_DEPTH24_STENCIL8, maxSamples);
}

void GLDevice::SetAntialias(int level)
{
    // Level 0 switches antialiasing off; a level that shares no bit with the offered mask (16 when
    // the mask is 14) becomes 0.
    m_antialias = level == 0 || (level & m_antialiasLevels) != 0 ? level : 0;
}

void GLDevice::SetPendingWindowSize(int width, int height)
{
    // A width or height of 0 or less counts as no pending size in RestoreWindowSize and
    // ApplyWindowMode.
    m_pendingWidth = width;
    m_pendingHeight = height;
}

bool GLDevice::SetWindowFullScreen(bool on)
{
    if (!on)
        return SDL_SetWindowFullscreen(m_window, 0) == 0;
    // A chosen mode is shown by a full screen of its own; otherwise full
    // screen covers the desktop as it is.
    if (g_modeChosen && SDL_SetWindowDisplayMode(m_window, &g_chosenMode) == 0)
        return SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN) == 0;
    // Also reached when SDL_SetWindowDisplayMode refuses the chosen mode. Each branch returns true
    // only when SDL reports success.
    return SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

// The chosen mode's size once a mode has been chosen; otherwise the desktop size.
void GLDevice::ScreenSize(int* width, int* height) const
{
    *width = g_modeChosen ? g_chosenMode.w : m_desktopWidth;
    *height = g_modeChosen ? g_chosenMode.h : m_desktopHeight;
}

void GLDevice::RestoreWindowSize()
{
    // Does nothing in full screen or without a pending size.
    if (m_fullScreenRequested || m_pendingWidth <= 0 || m_pendingHeight <= 0)
        return;
    int x = 0, y = 0;
    // The position is read before the resize and set back after it, so the window keeps its
    // top-left corner.
    SDL_GetWindowPosition(m_window, &x, &y);
    // Display_IsBeingRecreated reports true for the length of the resize.
    m_recreating = true;
    SDL_SetWindowAlwaysOnTop(m_window, SDL_FALSE);
    SDL_SetWindowSize(m_window, m_pendingWidth, m_pendingHeight);
    SDL_SetWindowPosition(m_window, x, y);
    m_recreating = false;
    // The pending size stays set here; only a successful ApplyWindowMode clears it.
    Graphics_SetScreenSize(m_pendingWidth, m_pendingHeight);
}

bool GLDevice::ApplyWindowMode()
{
    m_pacing.ResetFallback();
    const bool hasPending = m_pendingWidth > 0 && m_pendingHeight > 0;
    // A positive m_windowedWidth is the windowed size saved when full screen was entered; -1 means
    // none is saved.
    if (!m_fullScreenRequested && m_windowedWidth > 0) {
        // Leaving full screen: return to the size the window had before.
        if (!hasPending)
            SetPendingWindowSize(m_windowedWidth, m_windowedHeight);
        m_windowedWidth = m_windowedHeight = -1;
    }
    // Read again, because the saved size may just have become the pending one.
    const bool pending = m_pendingWidth > 0 && m_pendingHeight > 0;
    const int targetWidth = pending ? m_pendingWidth : m_windowWidth;
    const int targetHeight = pending ? m_pendingHeight : m_windowHeight;
    // An unchanged size is neither centred nor announced on the console.
    if (targetWidth == m_windowWidth && targetHeight == m_windowHeight)
        m_keepPlacement = true;

    int screenWidth = 0, screenHeight = 0;
    ScreenSize(&screenWidth, &screenHeight);
    m_recreating = true;
    // Full screen needs a known screen size; otherwise the window is sized as windowed.
    if (m_fullScreenRequested && screenWidth > 0) {
        // The windowed size is saved on first entry, or when a new size was asked for. For
        // example, an 800x600 window going full screen on a 1920x1080 screen saves 800x600;
        // leaving full screen later with nothing pending makes 800x600 pending again.
        if (pending || m_windowedWidth <= 0) {
            m_windowedWidth = targetWidth;
            m_windowedHeight = targetHeight;
        }
        m_windowWidth = m_frameMaxWidth = screenWidth;
        m_windowHeight = m_frameMaxHeight = screenHeight;
        if (!m_keepPlacement)
            MainConsole->Output("Resizing fullscreen window...\n");
        // Display_IsFullScreen reports this result, not the request.
        m_fullScreenAchieved = SetWindowFullScreen(true);
    } else {
        // Only a full screen that was achieved is left.
        if (m_fullScreenAchieved)
            SetWindowFullScreen(false);
        m_fullScreenAchieved = false;
        m_windowWidth = m_frameMaxWidth = targetWidth;
        m_windowHeight = m_frameMaxHeight = targetHeight;
        SDL_SetWindowSize(m_window, targetWidth, targetHeight);
        if (!m_keepPlacement) {
            MainConsole->Output("Resizing window...\n");
            SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }
    m_recreating = false;
    m_keepPlacement = false;
    // Read after the move, since centring or full screen may put the window on another display.
    m_monitor = WindowDisplay(m_window);
    // On failure this returns before the pending size is cleared, so the same size is tried again
    // on the next call.
    if (!RecreateFrameTarget(m_windowWidth, m_windowHeight))
        return false;
    Graphics_SetScreenSize(m_windowWidth, m_windowHeight);
    Graphics_Clear(0xFF000000u, 1.0f, 0, Clear_Colour | Clear_Depth | Clear_Stencil);
    m_pendingWidth = m_pendingHeight = -1;
    return true;
}

namespace {

// Uses the current GL window's display when a device exists, display 0 otherwise; `ok` is false
// when SDL cannot report the mode.
SDL_DisplayMode CurrentMode(bool* ok)
{
    SDL_DisplayMode mode{};
    GLDevice* device = GLDevice_Get();
    int display = 0;
    if (device)
        display = SDL_GetWindowDisplayIndex(SDL_GL_GetCurrentWindow());
    *ok = SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0;
    return mode;
}

}  // namespace

// These four give -1 when there is no GL device.
int Display_GetWidth() { return GLDevice_Get() ? GLDevice_Get()->DesktopWidth() : -1; }
int Display_GetHeight() { return GLDevice_Get() ? GLDevice_Get()->DesktopHeight() : -1; }
int Display_GetFrameMaxWidth() { return GLDevice_Get() ? GLDevice_Get()->FrameMaxWidth() : -1; }
int Display_GetFrameMaxHeight() { return GLDevice_Get() ? GLDevice_Get()->FrameMaxHeight() : -1; }

int Display_GetColourDepth()
{
    bool ok = false;
    const SDL_DisplayMode mode = CurrentMode(&ok);
    // -1 when the mode cannot be read or its format is unknown.
    if (!ok || mode.format == SDL_PIXELFORMAT_UNKNOWN)
        return -1;
    return SDL_BYTESPERPIXEL(mode.format) * 8;
}

int Display_GetFrequency()
{
    bool ok = false;
    const SDL_DisplayMode mode = CurrentMode(&ok);
    // A refresh rate of 0 (unknown) gives -1.
    return ok && mode.refresh_rate > 0 ? mode.refresh_rate : -1;
}

void Display_SetVsync(bool on)
{
    if (GLDevice* device = GLDevice_Get())
        device->SetVsync(on);
}

void Display_SetAntialias(int level)
{
    if (GLDevice* device = GLDevice_Get())
        device->SetAntialias(level);
}

int Display_GetAntialias() { return GLDevice_Get() ? GLDevice_Get()->Antialias() : 0; }
int Display_GetAntialiasLevels() { return GLDevice_Get() ? GLDevice_Get()->AntialiasLevels() : 0; }

void Display_SetFullScreen(bool on)
{
    if (GLDevice* device = GLDevice_Get())
        device->SetFullScreenRequested(on);
}

bool Display_IsFullScreen() { return GLDevice_Get() && GLDevice_Get()->FullScreenAchieved(); }

void Display_SetPendingWindowSize(int width, int height)
{
    if (GLDevice* device = GLDevice_Get())
        device->SetPendingWindowSize(width, height);
}

void Display_RestoreWindowSize()
{
    if (GLDevice* device = GLDevice_Get())
        device->RestoreWindowSize();
}

// True only while ApplyWindowMode or RestoreWindowSize is resizing the window.
bool Display_IsBeingRecreated() { return GLDevice_Get() != nullptr && GLDevice_Get()->Recreating(); }

int Display_GetCursorX()
{
    int32_t x = 0, y = 0;
    SDLWindow_CursorScreenPosition(&x, &y);
    return x;
}

int Display_GetCursorY()
{
    int32_t x = 0, y = 0;
    SDLWindow_CursorScreenPosition(&x, &y);
    return y;
}

void Display_SetCursorPos(int x, int y)
{
    SDL_Window* window = DisplayWindow();
    // The pointer is moved only while the window has input focus; otherwise the call does nothing.
    if (window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0)
        SDL_WarpMouseGlobal(x, y);
}

// Runs the same search as Display_ChangeMode but remembers nothing.
bool Display_TestMode(int width, int height, int frequency, int bitsPerPixel)
{
    SDL_DisplayMode mode{};
    return FindMode(width, height, frequency, bitsPerPixel, &mode);
}

// Only records the mode: SetWindowFullScreen shows it, and ScreenSize reports its size. When no
// mode matches, any earlier choice stays.
bool Display_ChangeMode(int width, int height, int frequency, int bitsPerPixel)
{
    SDL_DisplayMode mode{};
    if (!FindMode(width, height, frequency, bitsPerPixel, &mode))
        return false;
    g_chosenMode = mode;
    g_modeChosen = true;
    return true;
}

// Fields passed as 0 keep the current mode's values where a listed mode allows, so
// Display_SetSize(1280, 720) favours the current refresh rate, then the current depth.
bool Display_SetSize(int width, int height) { return Display_ChangeMode(width, height, 0, 0); }
bool Display_SetColourDepth(int bitsPerPixel) { return Display_ChangeMode(0, 0, 0, bitsPerPixel); }
bool Display_SetFrequency(int frequency) { return Display_ChangeMode(0, 0, frequency, 0); }

bool Graphics_ResetDisplay()
{
    GLDevice* device = GLDevice_Get();
    if (device == nullptr)
        return false;
    // Surfaces do not survive a display reset; the application surface is
    // made again by the next frame's drawing.
    Graphics_KeepFrameBeforeSurfaceLoss();
    Surface_FreeAll();
    // On failure, surfaces have already been freed and render state is not applied again.
    if (!device->ApplyWindowMode())
        return false;
    if (Game_NewObjectModel())
        RenderState_ForceApply();
    else
        Graphics_ResetRenderState();
    return true;
}
