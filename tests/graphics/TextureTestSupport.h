#pragma once
// A headless GL device with the texture table emptied around each test,
// and helpers to read the frame target back.

#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/RenderTarget.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/TextureTable.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/gl/GLDevice.h"
#include "runner/platform/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

using TexturePixel = std::array<int, 4>;

inline TexturePixel TexturePixelOf(uint32_t rgba)
{
    return {int(rgba & 0xFF), int((rgba >> 8) & 0xFF), int((rgba >> 16) & 0xFF), int(rgba >> 24)};
}

class TextureDeviceTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 32;

    void SetUp() override
    {
        static const bool videoUp = SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        ASSERT_TRUE(videoUp) << SDL_GetError();
        m_window = m_gameWindow ? SDLWindow_Create("textures", 0, 0, kWidth, kHeight, false, false)
                                : SDL_CreateWindow("textures", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(m_window, nullptr) << SDL_GetError();
        ASSERT_TRUE(Graphics_Init(m_window, kWidth, kHeight, 0));
        m_device = GLDevice_Get();
        ASSERT_TRUE(Start_Frame());
        Graphics_Clear(0xFF000000u, 1.0f, 0, Clear_Colour | Clear_Depth);
    }

    void TearDown() override
    {
        Texture_FreeAll();
        Graphics_Shutdown();
        if (m_window && m_gameWindow) {
            SDLWindow_Destroy();
            // The game window asks for attributes a plain window does not.
            SDL_GL_ResetAttributes();
        } else if (m_window) {
            SDL_DestroyWindow(m_window);
        }
        m_window = nullptr;
    }

    // A pixel of the frame target, rows counted from the top.
    TexturePixel Read(int x, int y)
    {
        VertexBatchFlush();
        GLint previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_device->FrameFramebuffer());
        unsigned char p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
        return {p[0], p[1], p[2], p[3]};
    }

    SDL_Window* m_window = nullptr;
    GLDevice* m_device = nullptr;
    // Set before `SetUp`: the window is made as the runner makes the game's.
    bool m_gameWindow = false;
};

// Width x height RGBA words, each pixel distinct: (x * 16, y * 16, 0x80, 0xFF).
inline std::vector<uint32_t> GradientPixels(int width, int height)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = 0xFF800000u | uint32_t((y * 16) & 0xFF) << 8 | uint32_t((x * 16) & 0xFF);
    return pixels;
}
