// Display changes and queries of the GL device: window mode, window size,
// vsync and antialiasing settings, and what the display reports.
#include "runner/core/Console.h"
#include "runner/core/EngineHooks.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/gl/GLDevice.h"

#include <SDL.h>
#include <epoxy/gl.h>

void GLDevice::ProbeAntialiasLevels()
{
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    m_antialiasLevels = 0;
    for (int count : {2, 4, 8, 16})
        if (count <= maxSamples)
            m_antialiasLevels |= count;
}

void GLDevice::SetAntialias(int level)
{
    m_antialias = level == 0 || (level & m_antialiasLevels) != 0 ? level : 0;
}

void GLDevice::SetPendingWindowSize(int width, int height)
{
    m_pendingWidth = width;
    m_pendingHeight = height;
}

bool GLDevice::SetWindowFullScreen(bool on)
{
    return SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool GLDevice::ApplyWindowMode()
{
    m_pacing.ResetFallback();
    const bool hasPending = m_pendingWidth > 0 && m_pendingHeight > 0;
    if (!m_fullScreenRequested && m_windowedWidth > 0) {
        // Leaving full screen: return to the size the window had before.
        if (!hasPending)
            SetPendingWindowSize(m_windowedWidth, m_windowedHeight);
        m_windowedWidth = m_windowedHeight = -1;
    }
    const bool pending = m_pendingWidth > 0 && m_pendingHeight > 0;
    const int targetWidth = pending ? m_pendingWidth : m_windowWidth;
    const int targetHeight = pending ? m_pendingHeight : m_windowHeight;
    if (targetWidth == m_windowWidth && targetHeight == m_windowHeight)
        m_keepPlacement = true;

    if (m_fullScreenRequested && m_desktopWidth > 0) {
        if (pending || m_windowedWidth <= 0) {
            m_windowedWidth = targetWidth;
            m_windowedHeight = targetHeight;
        }
        m_windowWidth = m_frameMaxWidth = m_desktopWidth;
        m_windowHeight = m_frameMaxHeight = m_desktopHeight;
        if (!m_keepPlacement)
            MainConsole->Output("Resizing fullscreen window...\n");
        m_fullScreenAchieved = SetWindowFullScreen(true);
    } else {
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
    m_keepPlacement = false;
    if (!RecreateFrameTarget(m_windowWidth, m_windowHeight))
        return false;
    Graphics_SetScreenSize(m_windowWidth, m_windowHeight);
    Graphics_Clear(0xFF000000u, 1.0f, 0, Clear_Colour | Clear_Depth | Clear_Stencil);
    m_pendingWidth = m_pendingHeight = -1;
    return true;
}

namespace {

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

int Display_GetWidth() { return GLDevice_Get() ? GLDevice_Get()->DesktopWidth() : -1; }
int Display_GetHeight() { return GLDevice_Get() ? GLDevice_Get()->DesktopHeight() : -1; }
int Display_GetFrameMaxWidth() { return GLDevice_Get() ? GLDevice_Get()->FrameMaxWidth() : -1; }
int Display_GetFrameMaxHeight() { return GLDevice_Get() ? GLDevice_Get()->FrameMaxHeight() : -1; }

int Display_GetColourDepth()
{
    bool ok = false;
    const SDL_DisplayMode mode = CurrentMode(&ok);
    if (!ok || mode.format == SDL_PIXELFORMAT_UNKNOWN)
        return -1;
    return SDL_BYTESPERPIXEL(mode.format) * 8;
}

int Display_GetFrequency()
{
    bool ok = false;
    const SDL_DisplayMode mode = CurrentMode(&ok);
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

bool Graphics_ResetDisplay()
{
    GLDevice* device = GLDevice_Get();
    if (device == nullptr || !device->ApplyWindowMode())
        return false;
    if (EngineHooks.Game_NewObjectModel())
        RenderState_ForceApply();
    else
        Graphics_ResetRenderState();
    return true;
}
