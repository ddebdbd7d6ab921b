#pragma once
// The OpenGL 3.3 core device: its context on the game window, the frame
// target every frame is drawn into, the built-in shaders, the vertex buffer
// ring, the state manager and the present step.
//
// Every frame is drawn into framebuffer objects with y flipped at upload, so
// row 0 of every render target is the top of the picture; the present step
// blits the frame target to the window, turning it the window's way up.
// A target shown 1:1 as the whole frame may instead be drawn straight into
// the window (with the clip origin at its top, so that the rasteriser sees
// the same state as for a framebuffer object); its texture is brought up
// to date only when something reads it.

#include "runner/graphics/Device.h"
#include "runner/graphics/DevicePacing.h"
#include "runner/graphics/gl/GLShaders.h"
#include "runner/graphics/gl/GLStateManager.h"
#include "runner/graphics/gl/GLQuadIndices.h"
#include "runner/graphics/gl/GLVertexRing.h"

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

struct GpuTexture;

// The texture layer answers the GL texture name of a texture object (0 when
// it has none); until one is installed every texture draws as the blank one.
using GLTextureResolver = uint32_t (*)(GraphicsTexture* texture);
void GLDevice_SetTextureResolver(GLTextureResolver resolver);

// Called after a lost device was made again, so that layers holding GPU
// objects (textures, surfaces) drop them and make them again on next use.
void GLDevice_SetDeviceLostHandler(void (*handler)());

class GLDevice final : public IGraphicsDevice {
public:
    // Makes the context on `window` (made with SDL_WINDOW_OPENGL) and every
    // device object; null (with a report) when no context can be had.
    static std::unique_ptr<GLDevice> Create(SDL_Window* window, int width, int height, uint32_t windowFlags);
    ~GLDevice() override;

    void StateManager_SetRenderState(int id, uint32_t value) override;
    void StateManager_SetSamplerState(int stage, int id, uint32_t value) override;
    void StateManager_SetDefaults() override;
    void StateManager_MatricesChanged() override;
    void StateManager_SetAmbient(const float colour[4]) override { m_state->SetAmbient(colour); }
    void StateManager_SetLight(int index, bool enabled, bool point, const float position[4],
                               const float colour[4]) override
    {
        m_state->SetLight(index, enabled, point, position, colour);
    }
    bool CopyToFrame(GraphicsTexture* texture) override;
    // A texture is about to be drawn into, written or deleted: a copy of it
    // still owed to the frame target is made first.
    void TextureChanging(uint32_t name)
    {
        if (name != 0 && name == m_pendingCopy)
            SettleFrameCopy();
    }
    // A render target about to be drawn into other than through the window,
    // or written: a picture of it held by the window is copied into it first.
    void TextureWritten(GpuTexture* gpu)
    {
        if (gpu != nullptr && gpu == m_windowHeld)
            SettleWindow();
    }
    // Makes the window the render target for `colour` (a single colour
    // target) when its picture is shown 1:1 as the whole frame and the
    // window can keep it; false when it must be drawn into its own texture.
    bool DrawIntoWindow(GraphicsTexture* colour);
    // True while the window holds the picture of `gpu`.
    bool WindowHolds(const GpuTexture* gpu) const { return gpu != nullptr && gpu == m_windowHeld; }
    // Copies the window's picture into the target it holds and draws into
    // that target's framebuffer from then on.
    void SettleWindow();
    // The depth and stencil buffer attached to the render-target
    // framebuffer is about to be replaced by `next` (0: none): a clear it is
    // still owed is made first.
    void DepthBufferChanging(uint32_t next)
    {
        if (m_depthClear.bits != 0 && next != m_depthClear.buffer)
            SettleDepthClear();
    }
    // A depth and stencil buffer about to be deleted is owed nothing more.
    void ForgetDepthBuffer(uint32_t name)
    {
        if (name != 0 && name == m_depthClear.buffer)
            m_depthClear = {};
    }
    void DrawBatch(int primitive, const void* vertices, uint32_t count, int32_t format, uint32_t stride,
                   GraphicsTexture* texture) override;
    void SetViewport(int x, int y, int width, int height) override;
    void Clear(uint32_t colour, float depth, int stencil, int mask) override;
    bool Program_Create(ShaderProgram& program, const char* vertex, const char* fragment) override
    {
        return m_shaders.CreateUserProgram(program, vertex, fragment);
    }
    void Program_Release(ShaderProgram& program) override;
    void Program_Select(ShaderProgram* program) override { m_userProgram = program; }
    int FrameMaxWidth() const override { return m_frameMaxWidth; }
    int FrameMaxHeight() const override { return m_frameMaxHeight; }
    bool InterpolationDefault() const override { return (m_windowFlags & DisplayFlag_Interpolate) != 0; }

    // The scene of one frame.
    void BeginScene();
    void EndScene();
    // Blits the frame target to the window and swaps, paced by `timing`.
    // After a lost context the device is made again here instead.
    bool Present(const DisplayFrameTiming& timing);
    // Releases every device object and the context and makes them again
    // with the stored window, size and flags; the state manager keeps its
    // values and sends them all again. Vertex buffers of drawing code lose
    // their contents and draw nothing until made again.
    bool HandleDeviceLost();

    // The render target drawing goes to (the frame target unless a surface
    // is bound), with its size.
    void SetRenderTarget(uint32_t framebuffer, int width, int height);
    // The framebuffer drawing goes to; multisampled while an antialias
    // level was in effect when the frame target was made, and then not
    // readable directly.
    // The frame target's framebuffer for reading or drawing outside the
    // device: holds every copy the frame target is owed.
    uint32_t FrameFramebuffer()
    {
        SettleFrameCopy();
        return m_frameFbo;
    }
    // Makes the frame target the render target again.
    void SetFrameTarget() { SetRenderTarget(m_frameFbo, m_windowWidth, m_windowHeight); }
    // Resolves a multisampled frame target and answers the framebuffer
    // that holds the picture as single-sample pixels (for reads and the
    // present blit).
    uint32_t FrameReadFramebuffer();
    int FrameSamples() const { return m_frameSamples; }
    // The frame target's picture as it stands, WindowWidth() x WindowHeight()
    // RGBA pixels with row 0 at the top, into `out`.
    void ReadFrame(uint8_t* out);
    // Texture stages for the texture layer: binds an object (or the blank
    // texture) on a stage, and forgets a GL texture about to be deleted so
    // that a name made again later is bound again.
    void BindStageTexture(int stage, GraphicsTexture* texture);
    void ForgetTexture(uint32_t name);
    // The frame's picture as a texture; current after `FrameReadFramebuffer`.
    uint32_t FrameTexture() const { return m_frameTexture; }
    // Makes the frame target again at a new size (window size changes).
    bool RecreateFrameTarget(int width, int height);
    // Makes the frame as large as the window really is when the window
    // manager did not grant the size or full screen asked for, or changed
    // the size since: the picture is then placed for the window that shows
    // it rather than scaled from the size asked.
    void FollowDrawableSize();

    // Vertex buffers filled by drawing code (not the batch ring).
    GpuVertexBuffer* CreateVertexBuffer(int32_t format, uint32_t vertexCount, uint32_t flags);
    void UpdateVertexBuffer(GpuVertexBuffer* buffer, const void* data, uint32_t length);
    void ClearVertexBuffer(GpuVertexBuffer* buffer);
    void ReleaseVertexBuffer(GpuVertexBuffer* buffer);
    void DrawVertexBuffer(int primitive, uint32_t vertexCount, uint32_t byteOffset, int32_t format,
                          GraphicsTexture* texture, GpuVertexBuffer* buffer);

    // Display changes: the requested mode and size take effect at
    // `ApplyWindowMode` (display reset).
    bool ApplyWindowMode();
    void SetPendingWindowSize(int width, int height);
    void RestoreWindowSize();
    // Set while `ApplyWindowMode` changes the window.
    bool Recreating() const { return m_recreating; }
    SDL_Window* Window() const { return m_window; }
    void SetFullScreenRequested(bool on) { m_fullScreenRequested = on; }
    bool FullScreenRequested() const { return m_fullScreenRequested; }
    bool FullScreenAchieved() const { return m_fullScreenAchieved; }
    void SetAntialias(int level);
    int Antialias() const { return m_antialias; }
    int AntialiasLevels() const { return m_antialiasLevels; }
    int WindowWidth() const { return m_windowWidth; }
    int WindowHeight() const { return m_windowHeight; }
    // Set by the window when it handled a size change itself: the next
    // mode change neither logs nor moves the window.
    void KeepPlacement() { m_keepPlacement = true; }

    void SetVsync(bool on) { m_vsync = on; }
    bool Vsync() const { return m_vsync; }
    float RefreshRate() const { return m_refreshRate; }
    int DesktopWidth() const { return m_desktopWidth; }
    int DesktopHeight() const { return m_desktopHeight; }
    bool SceneOpen() const { return m_sceneOpen; }

    GLStateManager& StateManager() { return *m_state; }
    DisplayPacing& Pacing() { return m_pacing; }
    // Draw calls sent to GL since the device was made.
    uint64_t DrawCalls() const { return m_drawCalls; }
    // Draws since the device was made whose program, or whose stage-0
    // texture, differs from the draw before: the state changes a frame's
    // draw order costs the driver.
    uint64_t ProgramSwitches() const { return m_programSwitches; }
    uint64_t TextureSwitches() const { return m_textureSwitches; }
    uint64_t FramesBegun() const { return m_framesBegun; }
    size_t VertexBufferCount() const { return m_ring.BufferCount(); }

private:
    GLDevice() = default;
    bool Init(SDL_Window* window, int width, int height, uint32_t windowFlags);
    bool MakeContext();
    bool MakeObjects();
    void ReleaseObjects();
    void ProbeAntialiasLevels();
    bool SetWindowFullScreen(bool on);
    // The size full screen takes: the chosen display mode's, else the desktop's.
    void ScreenSize(int* width, int* height) const;
    bool MakeFrameTarget(int width, int height);
    bool MakeFrameTargetWith(int samples, int width, int height);
    void ReleaseFrameTarget();
    void MakeBlankTexture();
    // Makes the frame-target copy that `CopyToFrame` put off.
    void SettleFrameCopy();
    void ClearFrameNow(uint32_t colour);
    // Puts off a whole clear of the held target's depth and stencil
    // buffers, or makes the one put off.
    void PutOffDepthClear(uint32_t bits, float depth, int stencil);
    void SettleDepthClear();
    // Gives the window the held target's picture when it does not have it yet.
    void SettleWindowCopy();
    // Sends the viewport and scissor rectangles of the render target.
    void ApplyViewportRect();
    void BindTexture(int stage, GraphicsTexture* texture);
    // `quadPattern`: a GLQuadIndices pattern when the buffer holds quads of
    // four vertices for `count` six-vertex triangle-list vertices;
    // `opaqueWhite`: every vertex's colour is opaque white.
    void DrawPrimitives(int primitive, uint32_t count, uint32_t offset, int32_t format, uint32_t buffer,
                        bool direct = false, int quadPattern = GLQuadIndices::Pattern_None,
                        bool opaqueWhite = false);
    // Counts the draw's program and texture against the last draw's.
    void CountSwitches(uint32_t program);
    void CopyVertices(void* out, const void* vertices, uint32_t count, uint32_t stride, bool fan) const;

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    uint32_t m_windowFlags = 0;
    std::unique_ptr<GLStateManager> m_state;
    GLShaders m_shaders;
    ShaderProgram* m_userProgram = nullptr;  // the game's program drawing now
    GLVertexRing m_ring;
    GLQuadIndices m_quadIndices;
    // Vertices reshaped before they are sent: fans as triangle lists,
    // quads as four corners.
    std::vector<uint8_t> m_scratch;
    DisplayPacing m_pacing;

    uint32_t m_frameFbo = 0, m_frameTexture = 0, m_frameDepth = 0;
    // With multisampling: the colour renderbuffer drawn into, and the
    // framebuffer over `m_frameTexture` that it is resolved into.
    uint32_t m_frameColour = 0, m_resolveFbo = 0;
    int m_frameSamples = 0;
    int m_frameWidth = 0, m_frameHeight = 0;
    uint32_t m_blankTexture = 0;
    // The texture the frame target is owed a whole copy of (0: none); the
    // present shows it directly when nothing was drawn over it.
    uint32_t m_pendingCopy = 0;
    // A whole-frame colour clear of the frame target put off like the copy:
    // a copy that replaces the whole frame makes it unnecessary.
    bool m_pendingClear = false;
    uint32_t m_pendingClearColour = 0;
    // The render target whose picture is in the window (null: none). Its
    // texture lacks what was drawn into the window since (`m_heldNewer`),
    // or the window lacks the texture's picture (`m_windowOwed`) until a
    // whole clear or a copy replaces it.
    GpuTexture* m_windowHeld = nullptr;
    bool m_heldNewer = false;
    bool m_windowOwed = false;
    // A whole clear of the depth and stencil buffers of the target held by
    // the window (`bits` 0: none). Drawing into the window uses neither, so
    // the clear waits until the target's own framebuffer is drawn with or
    // the buffer leaves it: an idle frame then clears only the window, and
    // the rasteriser is not woken for a pass over a buffer nothing reads.
    struct DepthClear {
        uint32_t buffer = 0;
        uint32_t bits = 0;
        float depth = 1.0f;
        int stencil = 0;
    };
    DepthClear m_depthClear;
    // The texture the last present showed as the whole frame: the one a
    // frame is worth drawing straight into the window for.
    uint32_t m_shownLastFrame = 0;
    // A frame that had to copy the window back into the texture (a game's
    // program, a read) would pay that copy on top of the present's: such a
    // game draws into the texture for a while before the window is tried
    // again.
    bool m_heldCopiedBack = false;
    int m_holdPause = 0;
    // Set when the window keeps its contents across a swap, has 8-bit
    // colour and alpha, and the clip origin can be moved to its top.
    bool m_windowCanHold = false;
    bool m_clipAtTop = false;
    // Framebuffer 0 is the window: drawing there follows `m_windowHeld`.
    uint32_t m_targetFbo = 0;
    int m_targetWidth = 0, m_targetHeight = 0;
    int m_windowWidth = 0, m_windowHeight = 0;
    int m_frameMaxWidth = 0, m_frameMaxHeight = 0;
    int m_desktopWidth = 0, m_desktopHeight = 0;
    int m_viewport[4] = {0, 0, 0, 0};
    int m_windowedWidth = -1, m_windowedHeight = -1;  // size to return to from full screen
    int m_pendingWidth = -1, m_pendingHeight = -1;
    bool m_fullScreenRequested = false, m_fullScreenAchieved = false;
    bool m_keepPlacement = false;
    bool m_recreating = false;
    int m_monitor = -1;  // the display the window was last on
    int m_antialias = 0, m_antialiasLevels = 0;
    bool m_vsync = false;
    int m_swapInterval = -1;
    float m_refreshRate = 60.0f;
    bool m_sceneOpen = false;
    bool m_framesParity = false;
    uint64_t m_framesBegun = 0;
    uint64_t m_drawCalls = 0;
    uint64_t m_programSwitches = 0;
    uint64_t m_textureSwitches = 0;
    uint32_t m_drawnProgram = 0;  // the program and texture of the last draw
    uint32_t m_drawnTexture = 0;
    uint32_t m_boundTexture[StateManager_Stages]{};
    std::unordered_set<GpuVertexBuffer*> m_vertexBuffers;
};

// The device made by `Graphics_Init`, or null.
GLDevice* GLDevice_Get();

// What the frame loop tells the present step.
void Display_SetFrameTiming(const DisplayFrameTiming& timing);
