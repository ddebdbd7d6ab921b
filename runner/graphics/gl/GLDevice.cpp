/*
 * Runs the single OpenGL device behind the graphics layer. It makes an SDL GL 3.3 core context and
 * a frame target the game draws into, and each frame presents that target to the window with a
 * vertically flipped blit. Graphics_Init/Graphics_Shutdown own the global g_glDevice, and
 * Start_Frame/End_Frame drive BeginScene, EndScene and Present. Batched vertices go through
 * DrawBatch and the ring buffer, and GPU vertex buffers through DrawVertexBuffer; both end in
 * DrawPrimitives. A whole-frame clear, a surface copy into the frame, a depth clear and a window
 * holding a surface's picture are all put off, and the Settle methods carry out that owed work
 * before anything depends on it.
 */
#include "runner/graphics/gl/GLDevice.h"

#include "runner/graphics/Shader.h"
#include "runner/graphics/ShaderProgram.h"
#include "runner/graphics/gl/GLDriverHeap.h"
#include "runner/graphics/gl/GLDriverResidency.h"

#include "runner/core/Console.h"
#include "runner/core/Timing.h"
#include "runner/core/GameInfo.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Model3D.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuffer.h"
#include "runner/graphics/gl/GLCheck.h"
#include "runner/graphics/gl/GLTexture.h"
#include "runner/platform/EventPump.h"
#include "runner/platform/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace {

// Holds the one device; the free functions below do nothing, or return null or 0, while it is
// empty.
std::unique_ptr<GLDevice> g_glDevice;
// Maps a GraphicsTexture to a GL texture name; without a resolver every bind falls back to the
// blank texture.
GLTextureResolver g_textureResolver = nullptr;
void (*g_deviceLostHandler)() = nullptr;
DisplayFrameTiming g_frameTiming;
// Graphics_Init resets this flag, so each new device shows the window once.
bool g_windowShown = false;
// Frames drawn into a held target's texture after the window had to be
// copied back into it.
constexpr int kHoldPauseFrames = 60;
// Time spent in the last Present minus the pacing wait; 0 for a frame that was not presented.
int64_t g_presentTime = 0;

// Unknown primitive codes draw as points. Fans map to GL_TRIANGLES because DrawBatch has already
// expanded them into lists.
GLenum Topology(int primitive)
{
    switch (primitive) {
    case Primitive_LineList: return GL_LINES;
    case Primitive_LineStrip: return GL_LINE_STRIP;
    case Primitive_TriangleList:
    case Primitive_TriangleFan: return GL_TRIANGLES;  // fans arrive as lists
    case Primitive_TriangleStrip: return GL_TRIANGLE_STRIP;
    default: return GL_POINTS;
    }
}

// Zeroes the GL name, size, offset and frame, but keeps the format, stride and flags.
void EmptyRecord(GpuVertexBuffer* record)
{
    record->buffer = 0;
    record->size = record->offset = 0;
    record->lastFrame = 0;
}

// Whether the window can hold a render target's picture from one frame to
// the next: only a pixel buffer (the offscreen driver's) is left as it is
// by a swap, and the picture needs 8-bit colour and alpha and a clip origin
// that can be moved to the window's top.
bool WindowCanHold()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") != 0)
        return false;
    // epoxy reports the version times ten, so 4.5 is 45. glClipControl, which SetRenderTarget
    // needs for the window, is core from 4.5 or comes with this extension.
    if (epoxy_gl_version() < 45 && !epoxy_has_gl_extension("GL_ARB_clip_control"))
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    static constexpr GLenum kSizes[] = {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                                        GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE};
    bool eightBits = true;
    for (GLenum size : kSizes) {
        GLint bits = 0;
        // Queries the default framebuffer's back-left colour buffer; any channel other than 8 bits
        // makes the result false.
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, size, &bits);
        eightBits = eightBits && bits == 8;
    }
    // Errors raised by these queries are drained so that the next Display_CheckGL does not blame
    // its own call for them.
    while (glGetError() != GL_NO_ERROR) {
    }
    return eightBits;
}

void ShowWindowOnce(SDL_Window* window, uint32_t windowFlags)
{
    if (g_windowShown)
        return;
    g_windowShown = true;
    SDL_ShowWindow(window);
    // With DisplayFlag_ShowOnce the message queue is pumped once, otherwise ten times, right after
    // the window is first shown.
    const int pumps = (windowFlags & DisplayFlag_ShowOnce) ? 1 : 10;
    for (int i = 0; i < pumps; ++i)
        EventPump_ProcessMessages();
}

}  // namespace

void GLDevice_SetTextureResolver(GLTextureResolver resolver) { g_textureResolver = resolver; }

void GLDevice_SetDeviceLostHandler(void (*handler)()) { g_deviceLostHandler = handler; }

GLDevice* GLDevice_Get() { return g_glDevice.get(); }

void Display_SetFrameTiming(const DisplayFrameTiming& timing) { g_frameTiming = timing; }

std::unique_ptr<GLDevice> GLDevice::Create(SDL_Window* window, int width, int height, uint32_t windowFlags)
{
    // When Init fails, the unique_ptr destroys the partly built device; the destructor releases GL
    // objects only if a context was made.
    std::unique_ptr<GLDevice> device(new GLDevice());
    if (!device->Init(window, width, height, windowFlags))
        return nullptr;
    return device;
}

bool GLDevice::MakeContext()
{
    // These attributes have to be set before SDL_GL_CreateContext, which reads them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    m_context = SDL_GL_CreateContext(m_window);
    if (m_context == nullptr) {
        MainConsole->Output("OpenGL: no device could be made: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_context));
    GLDriver_KeepResident();
    GLDriver_KeepHeap();
    // The version is checked only after the context exists; a driver offering 3.2 reports 32 and
    // is refused as "3.2". The context stays in m_context, so the destructor deletes it.
    if (epoxy_gl_version() < 33) {
        MainConsole->Output("OpenGL: version 3.3 is needed, the driver offers %d.%d\n", epoxy_gl_version() / 10,
                            epoxy_gl_version() % 10);
        return false;
    }
    MainConsole->Output("OpenGL: Using %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

bool GLDevice::MakeObjects()
{
    // A new context starts with its clip origin at the bottom.
    m_clipAtTop = false;
    // Probed again for every context, since the driver or framebuffer may differ after a rebuild.
    m_windowCanHold = WindowCanHold();
    // The frame target comes first; if it fails, the blank texture and shaders are not made.
    if (!MakeFrameTarget(m_windowWidth, m_windowHeight))
        return false;
    MakeBlankTexture();
    if (!m_shaders.Create())
        return false;
    glEnable(GL_SCISSOR_TEST);
    ProbeAntialiasLevels();
    // Marks every state dirty, so the next Apply sends all of it to the new context.
    m_state->MarkDirty(0xFFFFFFFFu);
    // Clears the bound-texture cache so that BindTexture rebinds every stage on this context.
    std::memset(m_boundTexture, 0, sizeof m_boundTexture);
    // -1 matches no real interval, so the first Present always calls SDL_GL_SetSwapInterval.
    m_swapInterval = -1;
    // m_clipAtTop is false and the frame framebuffer is nonzero, so no clip-control call is made;
    // the context's default lower-left origin already fits.
    SetRenderTarget(m_frameFbo, m_windowWidth, m_windowHeight);
    return true;
}

void GLDevice::ReleaseObjects()
{
    // Drops all owed depth clears, window holds and hold-pause counting, because they refer to
    // objects of the context being released.
    m_depthClear = {};
    m_windowHeld = nullptr;
    m_heldNewer = m_windowOwed = false;
    m_shownLastFrame = 0;
    m_heldCopiedBack = false;
    m_holdPause = 0;
    m_ring.Release();
    m_quadIndices.Release();
    // Buffers still held by drawing code lose their GL object, not their record.
    for (GpuVertexBuffer* record : m_vertexBuffers) {
        glDeleteBuffers(1, &record->buffer);
        record->buffer = 0;
    }
    m_shaders.Release();
    // m_state can be null when Init failed before it was made.
    if (m_state)
        m_state->Release();
    ReleaseFrameTarget();
    if (m_blankTexture != 0)
        glDeleteTextures(1, &m_blankTexture);
    m_blankTexture = 0;
}

bool GLDevice::Init(SDL_Window* window, int width, int height, uint32_t windowFlags)
{
    // Clears a lost flag left from an earlier device, which would otherwise silence every report
    // and make Present rebuild at once.
    Display_ClearDeviceLost();
    if (window == nullptr)
        return false;
    m_window = window;
    if (!MakeContext())
        return false;

    m_windowFlags = windowFlags;
    m_windowWidth = width;
    m_windowHeight = height;
    SDL_DisplayMode desktop{};
    const int display = SDL_GetWindowDisplayIndex(window);
    // A negative display index falls back to display 0; when no mode is found, the desktop size
    // and refresh rate keep their defaults.
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &desktop) == 0) {
        m_desktopWidth = desktop.w;
        m_desktopHeight = desktop.h;
        if (desktop.refresh_rate > 0)
            m_refreshRate = static_cast<float>(desktop.refresh_rate);
    }
    m_frameMaxWidth = width;
    m_frameMaxHeight = height;
    int screenWidth = 0, screenHeight = 0;
    ScreenSize(&screenWidth, &screenHeight);
    // Full screen is used only when ScreenSize gives a width. The windowed size is remembered, and
    // the window and frame sizes become the screen's even if SetWindowFullScreen did not succeed.
    if ((windowFlags & DisplayFlag_FullScreen) && screenWidth > 0) {
        m_windowedWidth = width;
        m_windowedHeight = height;
        m_fullScreenRequested = true;
        m_fullScreenAchieved = SetWindowFullScreen(true);
        m_windowWidth = m_frameMaxWidth = screenWidth;
        m_windowHeight = m_frameMaxHeight = screenHeight;
    }
    m_monitor = display;
    m_vsync = (windowFlags & DisplayFlag_Vsync) != 0;
    m_pacing = DisplayPacing();
    // Made before MakeObjects, which marks it dirty and which ReleaseObjects later releases.
    m_state = std::make_unique<GLStateManager>();
    return MakeObjects();
}

bool GLDevice::HandleDeviceLost()
{
    // Ends the vertex batch's frame before the context and ring buffer it wrote into are torn
    // down.
    VertexBatch_EndFrame();
    SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_context));
    // The old context is made current first so that its objects are deleted in the context that
    // owns them.
    ReleaseObjects();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    m_context = nullptr;
    m_sceneOpen = false;
    // On failure the lost flag stays set, so the next Present calls this again.
    if (!MakeContext() || !MakeObjects())
        return false;
    // Reapplies the saved viewport and scissor, since the new context starts with its own
    // defaults.
    SetViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
    Display_ClearDeviceLost();
    // Lets other code rebuild its own GL resources once the device is usable again.
    if (g_deviceLostHandler)
        g_deviceLostHandler();
    return true;
}

GLDevice::~GLDevice()
{
    // A device whose context was never made has no GL objects to release.
    if (m_context == nullptr)
        return;
    SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_context));
    ReleaseObjects();
    m_state.reset();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
}

namespace {

bool FramebufferComplete(GLenum target)
{
    const GLenum status = glCheckFramebufferStatus(target);
    if (status == GL_FRAMEBUFFER_COMPLETE)
        return true;
    // A framebuffer status code is reported through the same path as a GL error code.
    Display_CheckResult(status, "glCheckFramebufferStatus(GL_FRAMEBUFFER)", __FILE__, __LINE__);
    return false;
}

GLuint MakeRenderbuffer(int samples, GLenum format, int width, int height)
{
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    GL_CHECK(glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height));
    return name;
}

}  // namespace

// The frame target: a texture of the window size that the present step
// reads, with a depth-stencil buffer. With an antialias level in effect the
// frame is drawn into multisampled colour and depth buffers instead and
// resolved into the texture before anything reads it.
bool GLDevice::MakeFrameTarget(int width, int height)
{
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Only levels from 2 up to the driver's maximum are used; any other value means 0. For
    // example, 8 with a maximum of 4 gives no antialiasing, not 4.
    const int samples = m_antialias >= 2 && m_antialias <= maxSamples ? m_antialias : 0;
    if (MakeFrameTargetWith(samples, width, height))
        return true;
    // A retry happens only when the failed attempt was multisampled with a usable size.
    if (samples == 0 || width <= 0 || height <= 0)
        return false;
    // A multisampled frame the driver refuses is drawn without
    // antialiasing rather than not at all.
    MainConsole->Output("OpenGL: no %dx multisampled frame target; drawing without antialiasing\n", samples);
    return MakeFrameTargetWith(0, width, height);
}

bool GLDevice::MakeFrameTargetWith(int samples, int width, int height)
{
    // Always releases the previous target first, so a failure leaves no frame target behind.
    ReleaseFrameTarget();
    if (width <= 0 || height <= 0)
        return false;
    glGenTextures(1, &m_frameTexture);
    glBindTexture(GL_TEXTURE_2D, m_frameTexture);
    // With a maximum level of 0 and linear filters, the single level is complete without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
    // The depth-stencil buffer takes the same sample count as the colour attachment, which the
    // framebuffer needs in order to be complete.
    m_frameDepth = MakeRenderbuffer(samples, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &m_frameFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameFbo);
    if (samples > 0) {
        m_frameColour = MakeRenderbuffer(samples, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_frameColour);
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_frameTexture, 0);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_frameDepth);
    bool complete = FramebufferComplete(GL_FRAMEBUFFER);
    // The resolve framebuffer exists only for a multisampled frame; it wraps the texture that
    // FrameReadFramebuffer blits into.
    if (complete && samples > 0) {
        glGenFramebuffers(1, &m_resolveFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_resolveFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_frameTexture, 0);
        complete = FramebufferComplete(GL_FRAMEBUFFER);
    }
    // Leaves the frame framebuffer bound; RecreateFrameTarget then rebinds whichever target was
    // current.
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameFbo);
    // An incomplete target records 0 samples, so FrameReadFramebuffer does not blit from it.
    m_frameSamples = complete ? samples : 0;
    m_frameWidth = width;
    m_frameHeight = height;
    return complete;
}

void GLDevice::ReleaseFrameTarget()
{
    // Owed clears and copies belonged to the old target and are dropped with it.
    m_pendingCopy = 0;
    m_pendingClear = false;
    for (uint32_t* fbo : {&m_frameFbo, &m_resolveFbo})
        if (*fbo != 0)
            glDeleteFramebuffers(1, fbo);
    for (uint32_t* buffer : {&m_frameDepth, &m_frameColour})
        if (*buffer != 0)
            glDeleteRenderbuffers(1, buffer);
    if (m_frameTexture != 0) {
        // Cached bindings, the held window picture and the shown-last-frame record forget the name
        // before it is deleted.
        ForgetTexture(m_frameTexture);
        glDeleteTextures(1, &m_frameTexture);
    }
    m_frameFbo = m_resolveFbo = m_frameDepth = m_frameColour = m_frameTexture = 0;
    m_frameSamples = 0;
}

uint32_t GLDevice::FrameReadFramebuffer()
{
    // Any owed clear or copy is made first, so the caller reads the finished frame.
    SettleFrameCopy();
    if (m_frameSamples == 0)
        return m_frameFbo;
    // Saves both bindings and restores them after the resolve, so the caller's framebuffers are
    // unchanged.
    GLint read = 0, draw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_frameFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolveFbo);
    // A blit honours the scissor rectangle; a resolve copies everything.
    glDisable(GL_SCISSOR_TEST);
    GL_CHECK(glBlitFramebuffer(0, 0, m_frameWidth, m_frameHeight, 0, 0, m_frameWidth, m_frameHeight,
                               GL_COLOR_BUFFER_BIT, GL_NEAREST));
    glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    return m_resolveFbo;
}

void GLDevice::ReadFrame(uint8_t* out)
{
    GLint read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, FrameReadFramebuffer());
    // Reads the window size in RGBA bytes, so `out` must hold width × height × 4 bytes; 640×480
    // needs 1,228,800.
    GL_CHECK(glReadPixels(0, 0, m_windowWidth, m_windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, out));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
}

bool GLDevice::RecreateFrameTarget(int width, int height)
{
    // Batched vertices are drawn and the window hold ends before the old target is destroyed.
    VertexBatchFlush();
    SettleWindow();
    // With no shown texture, DrawIntoWindow refuses until a later Present records one again.
    m_shownLastFrame = 0;
    const bool wasFrameTarget = m_targetFbo == m_frameFbo;
    const bool made = MakeFrameTarget(width, height);
    if (made) {
        m_windowWidth = width;
        m_windowHeight = height;
    }
    // Making the target bound its framebuffer; a surface being drawn into
    // stays the target.
    if (wasFrameTarget)
        SetRenderTarget(m_frameFbo, m_windowWidth, m_windowHeight);
    else
        glBindFramebuffer(GL_FRAMEBUFFER, m_targetFbo);
    return made;
}

void GLDevice::MakeBlankTexture()
{
    // A 1×1 opaque white texture that stages with no texture are bound to, so sampling them leaves
    // the vertex colour unchanged.
    const uint32_t white = 0xFFFFFFFFu;
    glGenTextures(1, &m_blankTexture);
    glBindTexture(GL_TEXTURE_2D, m_blankTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white));
}

void GLDevice::SetRenderTarget(uint32_t framebuffer, int width, int height)
{
    m_targetFbo = framebuffer;
    m_targetWidth = width;
    m_targetHeight = height;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Returning to the held target's framebuffer first carries out any depth clear put off while
    // drawing into the window.
    if (framebuffer != 0 && framebuffer == GLRenderTarget_Framebuffer())
        SettleDepthClear();
    // The clip origin changes only when moving between the window and a framebuffer object; the
    // viewport is reapplied because its y depends on m_clipAtTop.
    const bool window = framebuffer == 0;
    if (window != m_clipAtTop) {
        m_clipAtTop = window;
        glClipControl(window ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        ApplyViewportRect();
    }
}

bool GLDevice::DrawIntoWindow(GraphicsTexture* colour)
{
    GpuTexture* gpu = colour->gpu;
    // Holding needs the exact texture presented last frame, in RGBA8, not multisampled, at the
    // window's size, on a window that can hold, and a device that is not lost.
    if (!m_windowCanHold || gpu == nullptr || gpu->texture == 0 || gpu->texture != m_shownLastFrame ||
        (gpu->flags & GpuTexture_Multisampled) || colour->format != TextureFormat_RGBA8 ||
        gpu->width != m_windowWidth || gpu->height != m_windowHeight || Display_IsDeviceLost())
        return false;
    // Holding a different texture first settles the previous one; the new one starts with a
    // picture owed to the window and with nothing newer drawn there.
    if (m_windowHeld != gpu) {
        SettleWindow();
        m_windowHeld = gpu;
        m_heldNewer = false;
        m_windowOwed = true;
    }
    SetRenderTarget(0, gpu->width, gpu->height);
    return true;
}

void GLDevice::SettleWindowCopy()
{
    // Pays the owed copy at most once per hold; later draws land on a window that already shows
    // the texture's picture.
    if (m_windowHeld == nullptr || !m_windowOwed)
        return;
    m_windowOwed = false;
    GLRenderTarget_CopyWindow(m_windowHeld, true);
}

// Ends the hold. Only when something newer was drawn into the window is it copied back to the
// texture; that also starts the hold pause counted in Present.
void GLDevice::SettleWindow()
{
    if (m_windowHeld == nullptr)
        return;
    GpuTexture* gpu = m_windowHeld;
    m_windowHeld = nullptr;
    if (m_heldNewer) {
        GLRenderTarget_CopyWindow(gpu, false);
        m_heldCopiedBack = true;
    }
    m_heldNewer = m_windowOwed = false;
    // Its framebuffer still has it (and its depth buffer) attached.
    if (m_clipAtTop)
        SetRenderTarget(GLRenderTarget_Framebuffer(), gpu->width, gpu->height);
}

void GLDevice::StateManager_SetRenderState(int id, uint32_t value)
{
    // Render states are applied with the game's object-model setting.
    m_state->SetRenderState(id, value, Game_NewObjectModel());
}

void GLDevice::StateManager_SetSamplerState(int stage, int id, uint32_t value)
{
    m_state->SetSamplerState(stage, id, value);
}

void GLDevice::StateManager_SetDefaults() { m_state->SetDefaults(); }

void GLDevice::StateManager_MatricesChanged() { m_state->MarkDirty(SMDirty_Matrices); }

void GLDevice::BindTexture(int stage, GraphicsTexture* texture)
{
    // A null texture, a missing resolver or a resolver that returns 0 all bind the blank texture.
    uint32_t name = texture && g_textureResolver ? g_textureResolver(texture) : 0;
    if (name == 0)
        name = m_blankTexture;
    // The stage is marked textured even when the bind is skipped as already current.
    m_state->SetTextureBound(stage, true);
    if (m_boundTexture[stage] == name)
        return;
    m_boundTexture[stage] = name;
    glActiveTexture(GL_TEXTURE0 + stage);
    glBindTexture(GL_TEXTURE_2D, name);
    // Texture unit 0 is left active, which other texture code expects.
    glActiveTexture(GL_TEXTURE0);
}

void GLDevice::BindStageTexture(int stage, GraphicsTexture* texture)
{
    // Stages outside 0..StateManager_Stages−1 are ignored.
    if (stage >= 0 && stage < StateManager_Stages)
        BindTexture(stage, texture);
}

void GLDevice::ForgetTexture(uint32_t name)
{
    TextureChanging(name);
    if (name != 0 && name == m_shownLastFrame)
        m_shownLastFrame = 0;
    // When the held texture is deleted, the hold ends without a copy back, and the frame target
    // becomes current again if the window was.
    if (m_windowHeld != nullptr && m_windowHeld->texture == name) {
        m_windowHeld = nullptr;
        m_heldNewer = m_windowOwed = false;
        if (m_clipAtTop)
            SetFrameTarget();
    }
    // Stages caching the name are reset to 0 so that the next bind is not skipped.
    for (uint32_t& bound : m_boundTexture)
        if (bound == name)
            bound = 0;
}

// Expands a fan of n vertices into triangles (0, i, i+1). For 5 vertices that gives (0,1,2),
// (0,2,3), (0,3,4): 9 vertices, so `out` needs (n − 2) × 3 × stride bytes.
void GLDevice::CopyVertices(void* out, const void* vertices, uint32_t count, uint32_t stride, bool fan) const
{
    if (!fan) {
        std::memcpy(out, vertices, size_t(count) * stride);
        return;
    }
    const uint8_t* in = static_cast<const uint8_t*>(vertices);
    uint8_t* dst = static_cast<uint8_t*>(out);
    for (uint32_t i = 1; i + 1 < count; ++i) {
        std::memcpy(dst, in, stride);
        std::memcpy(dst + stride, in + size_t(i) * stride, size_t(stride) * 2);
        dst += size_t(stride) * 3;
    }
}

void GLDevice::DrawBatch(int primitive, const void* vertices, uint32_t count, int32_t format, uint32_t stride,
                         GraphicsTexture* texture)
{
    const bool fan = primitive == Primitive_TriangleFan;
    // A fan of n vertices is n - 2 triangles; fewer than 3 vertices draw nothing.
    const uint64_t sendCount = fan ? (count >= 3 ? uint64_t(count - 2) * 3 : 0) : count;
    const uint64_t bytes = sendCount * stride;
    // Nothing is drawn for an empty send, a zero stride, more than 4 GiB of data or a lost device.
    if (sendCount == 0 || stride == 0 || bytes > UINT32_MAX || Display_IsDeviceLost())
        return;
    const void* send = vertices;
    uint32_t sendBytes = static_cast<uint32_t>(bytes);
    GLQuadIndices::Pattern quads = GLQuadIndices::Pattern_None;
    bool opaqueWhite = false;
    if (fan) {
        // Scratch holds the expanded fan; a 6-vertex fan with stride 20 becomes 12 vertices, or
        // 240 bytes.
        m_scratch.resize(bytes);
        CopyVertices(m_scratch.data(), vertices, count, stride, true);
        send = m_scratch.data();
    } else if (primitive == Primitive_TriangleList) {
        // Compact may rewrite the list into scratch and report which quad pattern and colour case
        // it found; Pattern_None leaves the original vertices to be sent.
        quads = GLQuadIndices::Compact(static_cast<const uint8_t*>(vertices), count, stride, m_scratch, &opaqueWhite);
        if (quads != GLQuadIndices::Pattern_None) {
            send = m_scratch.data();
            sendBytes = static_cast<uint32_t>(m_scratch.size());
        }
    }
    GpuVertexBuffer* record = nullptr;
    uint32_t offset = 0;
    // The ring gives back the record and byte offset the data landed at; if the write fails, the
    // draw is dropped.
    if (!m_ring.Write(send, sendBytes, stride, g_VertexBatch.frameNumber, &record, &offset))
        return;
    BindTexture(0, texture);
    // sendCount stays the full list count even when compacted quads were sent.
    DrawPrimitives(primitive, static_cast<uint32_t>(sendCount), offset, format, record->buffer, false, quads,
                   opaqueWhite);
}

void GLDevice::DrawPrimitives(int primitive, uint32_t count, uint32_t offset, int32_t format, uint32_t buffer,
                              bool direct, int quadPattern, bool opaqueWhite)
{
    VertexLayout layout{};
    BuiltInShader shader = BuiltInShader_Colour;
    if (!m_shaders.Ready() || !m_shaders.Resolve(format, m_state->Values().lighting, layout, shader)) {
        MainConsole->Output("Draw failed due to invalid input layout\n");
        return;
    }
    // glDraw* takes a first vertex, not a byte offset: with stride 24, offset 72 gives first 3,
    // while offset 60 is refused.
    if (offset % layout.stride != 0) {
        MainConsole->Output("Draw failed: vertex offset %u is not a whole number of vertices\n", offset);
        return;
    }
    // GL would read (0, 0, 0, 1) for an input the format does not supply:
    // such a draw is skipped instead.
    if (m_userProgram != nullptr && !ShaderProgram_AcceptsFormat(*m_userProgram, format))
        return;
    // An owed clear or copy of the frame target is made before drawing over it.
    if (m_targetFbo == m_frameFbo)
        SettleFrameCopy();
    const StateManagerValues& values = m_state->Values();
    if (m_clipAtTop) {
        // A game's program may read the fragment's window position, and the
        // target's depth and stencil buffers are not the window's: such
        // draws go to the target's own framebuffer.
        if (m_userProgram != nullptr || values.depthTest || values.stencilEnable) {
            // Ending the hold puts the held target's own framebuffer back as the draw target.
            SettleWindow();
        } else {
            // Otherwise the owed picture is copied into the window first, and the window is marked
            // as newer than the texture.
            SettleWindowCopy();
            m_heldNewer = true;
        }
    }
    uint32_t program = 0;
    if (m_userProgram != nullptr) {
        program = m_userProgram->deviceProgram;
        glUseProgram(program);
        m_shaders.UploadUserUniforms(*m_userProgram, values, true);
    } else {
        // Lighting makes its own vertex colour.
        const uint32_t variant = (values.alphaTest ? ShaderVariant_AlphaTest : 0u) |
                                 (values.pixelFog && values.vertexFog ? ShaderVariant_Fog : 0u) |
                                 (opaqueWhite && shader != BuiltInShader_Lit ? ShaderVariant_White : 0u);
        // Built-in programs are picked by shader and variant bits, such as alpha test together
        // with fog.
        program = m_shaders.Program(shader, variant);
        glUseProgram(program);
    }
    // Counts a switch whenever the program or the stage 0 texture differs from the previous draw.
    CountSwitches(program);
    m_shaders.BindLayout(format, layout, buffer);
    // Built-in programs receive their uniforms from Apply; a user program already got its uniforms
    // just above.
    m_state->Apply(m_userProgram == nullptr, true);
    const GLint first = static_cast<GLint>(offset / layout.stride);
    if (quadPattern != GLQuadIndices::Pattern_None) {
        // `count` is the six-vertex count; four of each six were sent.
        if (!m_quadIndices.Bind(GLQuadIndices::Pattern(quadPattern), count / 6))
            return;
        GL_CHECK(glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, nullptr, first));
        ++m_drawCalls;
        return;
    }
    // Batched fans arrive as triangle lists; a buffer drawn directly keeps its fan.
    const GLenum mode = direct && primitive == Primitive_TriangleFan ? GL_TRIANGLE_FAN : Topology(primitive);
    GL_CHECK(glDrawArrays(mode, first, static_cast<GLsizei>(count)));
    ++m_drawCalls;
}

void GLDevice::CountSwitches(uint32_t program)
{
    if (program != m_drawnProgram)
        ++m_programSwitches;
    if (m_boundTexture[0] != m_drawnTexture)
        ++m_textureSwitches;
    m_drawnProgram = program;
    m_drawnTexture = m_boundTexture[0];
}

void GLDevice::Program_Release(ShaderProgram& program)
{
    // The current-program pointer is cleared first so that no later draw uses the released
    // program.
    if (m_userProgram == &program)
        m_userProgram = nullptr;
    m_shaders.ReleaseUserProgram(program);
}

void GLDevice::SetViewport(int x, int y, int width, int height)
{
    m_viewport[0] = x;
    m_viewport[1] = y;
    m_viewport[2] = width;
    m_viewport[3] = height;
    ApplyViewportRect();
}

void GLDevice::ApplyViewportRect()
{
    const int* v = m_viewport;
    // The window counts rows from its bottom.
    const int y = m_clipAtTop ? m_targetHeight - v[1] - v[3] : v[1];
    glViewport(v[0], y, v[2], v[3]);
    // Only the scissor clamps negative sizes to 0; the viewport gets them as given.
    glScissor(v[0], y, v[2] < 0 ? 0 : v[2], v[3] < 0 ? 0 : v[3]);
}

void GLDevice::Clear(uint32_t colour, float depth, int stencil, int mask)
{
    if (m_targetFbo == m_frameFbo)
        SettleFrameCopy();
    const bool whole = m_viewport[0] == 0 && m_viewport[1] == 0 && m_viewport[2] == m_targetWidth &&
                       m_viewport[3] == m_targetHeight;
    // A part cleared over a whole clear still owed needs that one made first.
    if (!whole && (mask & (Clear_Depth | Clear_Stencil)) != 0)
        SettleDepthClear();
    // The window's colour under an application surface shown 1:1 is never
    // seen: the clear waits until something needs the frame target.
    if (m_targetFbo == m_frameFbo && whole && mask == Clear_Colour && m_frameSamples == 0) {
        // The clear is put off; SettleFrameCopy carries it out if anything needs the frame target
        // before a copy replaces it.
        m_pendingClear = true;
        m_pendingClearColour = colour;
        return;
    }
    // Whatever the state manager last sent, a clear writes every channel;
    // it reaches only the viewport when that does not cover the target.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glEnable(GL_SCISSOR_TEST);
    // A whole clear scissors the full target; a partial one keeps the scissor last set from the
    // viewport.
    if (whole)
        glScissor(0, 0, m_targetWidth, m_targetHeight);
    if (m_clipAtTop && (mask & Clear_Colour)) {
        // A whole clear replaces the picture the window was still owed.
        if (whole)
            m_windowOwed = false;
        else
            SettleWindowCopy();
        m_heldNewer = true;
    }
    GLbitfield bits = 0;
    if (mask & Clear_Colour) {
        // Colour bytes run from red in the low byte to alpha in the high byte; 0xFF000000 is
        // opaque black.
        glClearColor(static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                     static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                     static_cast<float>((colour >> 24) & 0xFF) / 255.0f);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    // A depth clear also clears stencil, with the given stencil value.
    if (mask & Clear_Depth) {
        glClearDepth(depth);
        glClearStencil(stencil);
        bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    if (mask & Clear_Stencil) {
        glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    const GLbitfield depthBits = bits & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (m_clipAtTop && depthBits != 0) {
        // The target's depth and stencil buffers are on its own framebuffer.
        if (bits & GL_COLOR_BUFFER_BIT)
            GL_CHECK(glClear(GL_COLOR_BUFFER_BIT));
        if (whole) {
            // A whole depth or stencil clear is put off until the held target's framebuffer is
            // next bound.
            PutOffDepthClear(depthBits, depth, stencil);
        } else {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLRenderTarget_Framebuffer());
            // The scissor takes the viewport's y as given, not the flipped y used for the window.
            glScissor(m_viewport[0], m_viewport[1], m_viewport[2] < 0 ? 0 : m_viewport[2],
                      m_viewport[3] < 0 ? 0 : m_viewport[3]);
            GL_CHECK(glClear(depthBits));
            // Draw binding returns to the window, which is still the current target.
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        }
    } else {
        GL_CHECK(glClear(bits));
    }
    // The state manager's masks, the viewport and the scissor are restored after the clear changed
    // them.
    m_state->RestoreWriteMasks();
    ApplyViewportRect();
}

void GLDevice::PutOffDepthClear(uint32_t bits, float depth, int stencil)
{
    // A clear that leaves out a buffer the owed one covers cannot replace it.
    if ((m_depthClear.bits & ~bits) != 0)
        SettleDepthClear();
    // A target with no depth buffer drops the owed clear.
    const uint32_t buffer = GLRenderTarget_DepthBuffer();
    m_depthClear = buffer != 0 ? DepthClear{buffer, bits, depth, stencil} : DepthClear{};
}

void GLDevice::SettleDepthClear()
{
    if (m_depthClear.bits == 0)
        return;
    // The record is reset before clearing, so the clear is made only once.
    const DepthClear owed = m_depthClear;
    m_depthClear = {};
    GLint draw = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLRenderTarget_Framebuffer());
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    // The owed clear covers the whole buffer, so the scissor is off during it.
    glDisable(GL_SCISSOR_TEST);
    glClearDepth(owed.depth);
    glClearStencil(owed.stencil);
    GL_CHECK(glClear(owed.bits));
    glEnable(GL_SCISSOR_TEST);
    m_state->RestoreWriteMasks();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
}

bool GLDevice::CopyToFrame(GraphicsTexture* texture)
{
    GpuTexture* gpu = texture != nullptr ? texture->gpu : nullptr;
    const bool wholeView = m_viewport[0] == 0 && m_viewport[1] == 0 && m_viewport[2] == m_windowWidth &&
                           m_viewport[3] == m_windowHeight;
    // The copy is taken only when it can replace the whole frame unchanged: same size, RGBA8,
    // single-sampled, the frame is the target, the viewport is whole, all colour channels are
    // written and the device is not lost.
    if (gpu == nullptr || gpu->texture == 0 || texture->format != TextureFormat_RGBA8 || m_frameSamples != 0 ||
        m_targetFbo != m_frameFbo || gpu->width != m_windowWidth || gpu->height != m_windowHeight || !wholeView ||
        (m_state->Values().colourWrite & 15) != 15 || Display_IsDeviceLost())
        return false;
    VertexBatchFlush();
    // The copy replaces every pixel of the frame target.
    m_pendingClear = false;
    SettleFrameCopy();
    // A picture the window holds is presented where it is.
    if (!WindowHolds(gpu))
        GLRenderTarget_Resolve(gpu);
    // The copy is put off; Present may show the texture directly, or SettleFrameCopy blits it when
    // the frame is needed.
    m_pendingCopy = gpu->texture;
    return true;
}

void GLDevice::ClearFrameNow(uint32_t colour)
{
    GLint draw = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    // Clears the whole frame target with the scissor off and restores the previous draw binding
    // afterwards.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_frameFbo);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                 static_cast<float>((colour >> 16) & 0xFF) / 255.0f, static_cast<float>((colour >> 24) & 0xFF) / 255.0f);
    GL_CHECK(glClear(GL_COLOR_BUFFER_BIT));
    glEnable(GL_SCISSOR_TEST);
    m_state->RestoreWriteMasks();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
}

void GLDevice::SettleFrameCopy()
{
    // At most one of the two is owed: a clear settles the copy before it
    // is put off, and a copy drops the clear.
    if (m_pendingClear) {
        m_pendingClear = false;
        ClearFrameNow(m_pendingClearColour);
    }
    if (m_pendingCopy == 0)
        return;
    const uint32_t texture = m_pendingCopy;
    m_pendingCopy = 0;
    // A held texture gets the window's newer picture back before it is copied into the frame.
    if (m_windowHeld != nullptr && m_windowHeld->texture == texture)
        SettleWindow();
    GLint draw = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    // The value BeginRead returns is handed back to EndRead once the blit is done.
    const uint32_t read = GLRenderTarget_BeginRead(texture);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_frameFbo);
    glDisable(GL_SCISSOR_TEST);
    GL_CHECK(glBlitFramebuffer(0, 0, m_windowWidth, m_windowHeight, 0, 0, m_windowWidth, m_windowHeight,
                               GL_COLOR_BUFFER_BIT, GL_NEAREST));
    glEnable(GL_SCISSOR_TEST);
    GLRenderTarget_EndRead(read);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
}

void GLDevice::FollowDrawableSize()
{
    // Nothing happens while the target is being remade or when there is no window.
    if (m_recreating || m_window == nullptr)
        return;
    int width = 0, height = 0;
    SDLWindow_DrawableSize(m_window, &width, &height);
    // A zero or negative size, or an unchanged one, keeps the current target.
    if (width <= 0 || height <= 0 || (width == m_windowWidth && height == m_windowHeight))
        return;
    if (!RecreateFrameTarget(width, height))
        return;
    m_frameMaxWidth = width;
    m_frameMaxHeight = height;
    // The new size is passed on only after the target was remade successfully.
    Graphics_SetScreenSize(width, height);
}

void GLDevice::BeginScene()
{
    // Calling again while a scene is open does nothing.
    if (m_sceneOpen)
        return;
    FollowDrawableSize();
    ++m_framesBegun;
    // Every stage starts the frame bound to the blank texture.
    for (int stage = 0; stage < StateManager_Stages; ++stage)
        BindTexture(stage, nullptr);
    m_framesParity = !m_framesParity;
    SetRenderTarget(m_frameFbo, m_windowWidth, m_windowHeight);
    m_sceneOpen = true;
}

void GLDevice::EndScene()
{
    if (!m_sceneOpen)
        return;
    VertexBatchFlush();
    m_ring.EndFrame(g_VertexBatch.frameNumber);
    VertexBatch_EndFrame();
    m_sceneOpen = false;
}

bool GLDevice::Present(const DisplayFrameTiming& timing)
{
    // A lost device is rebuilt instead of presented, and Present returns whether the rebuild
    // worked.
    if (Display_IsDeviceLost())
        return HandleDeviceLost();
    ShowWindowOnce(m_window, m_windowFlags);
    int drawableWidth = 0, drawableHeight = 0;
    SDLWindow_DrawableSize(m_window, &drawableWidth, &drawableHeight);
    // Row 0 of the frame target is the top of the picture; the window's
    // row 0 is its bottom, so the blit turns the picture over. A copy the
    // frame target is still owed is shown from its texture instead: the
    // one whole-frame copy of the present. The frame target's own contents
    // are then left as they were (a presented frame's are not kept).
    const uint32_t shown = m_pendingCopy;
    const bool fromTexture = m_pendingCopy != 0;
    const bool sameSize = drawableWidth == m_windowWidth && drawableHeight == m_windowHeight;
    // When the window already holds the shown texture at the same size, there is nothing to blit;
    // only an owed copy is settled.
    if (m_windowHeld != nullptr && shown == m_windowHeld->texture && sameSize) {
        // The frame was drawn straight into the window.
        SettleWindowCopy();
        m_pendingCopy = 0;
    } else {
        // The blit replaces the picture the window holds.
        SettleWindow();
        if (fromTexture) {
            GLRenderTarget_BeginRead(m_pendingCopy);
            m_pendingCopy = 0;
        } else {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, FrameReadFramebuffer());
        }
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        // The destination rows run from drawableHeight to 0, which turns the picture over. A
        // 1280×720 frame on a 1920×1080 drawable is scaled with linear filtering; equal sizes use
        // nearest.
        GL_CHECK(glBlitFramebuffer(0, 0, m_windowWidth, m_windowHeight, 0, drawableHeight, drawableWidth, 0,
                                   GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR));
        glEnable(GL_SCISSOR_TEST);
        // Read binding 0 is restored after reading from the texture.
        if (fromTexture)
            GLRenderTarget_EndRead(0);
    }
    // A copy back this frame restarts a 60-present pause; otherwise the pause counts down by one
    // per present.
    if (m_heldCopiedBack)
        m_holdPause = kHoldPauseFrames;
    else if (m_holdPause > 0)
        --m_holdPause;
    m_heldCopiedBack = false;
    // Only a frame shown from a texture at the same size, on a window that can hold and outside
    // the pause, is recorded for DrawIntoWindow.
    m_shownLastFrame = fromTexture && sameSize && m_windowCanHold && m_holdPause == 0 ? shown : 0;

    // A negative interval skips the swap for this frame.
    const int interval = m_pacing.SwapInterval(timing, m_vsync, m_refreshRate, nullptr);
    if (interval >= 0) {
        if (interval != m_swapInterval) {
            SDL_GL_SetSwapInterval(interval);
            m_swapInterval = interval;
        }
        SDL_GL_SwapWindow(m_window);
        // An off-screen window's swap flushes nothing: without a flush of
        // its own every frame would be binned on into one growing scene,
        // which costs the driver more than drawing each frame as it ends.
        glFlush();
    }
    // The blit changed the framebuffer bindings, so the current target is bound again.
    glBindFramebuffer(GL_FRAMEBUFFER, m_targetFbo);
    // On another monitor vsync-based pacing is worth trying again.
    if (const int monitor = SDL_GetWindowDisplayIndex(m_window); monitor >= 0 && monitor != m_monitor) {
        m_monitor = monitor;
        m_pacing.ResetFallback();
    }
    SDL_DisplayMode mode{};
    // The refresh rate follows the window's current display mode whenever it is known.
    if (SDL_GetWindowDisplayMode(m_window, &mode) == 0 && mode.refresh_rate > 0)
        m_refreshRate = static_cast<float>(mode.refresh_rate);
    return true;
}

GpuVertexBuffer* GLDevice::CreateVertexBuffer(int32_t format, uint32_t vertexCount, uint32_t flags)
{
    // The size is the stride times the count; for example, 1000 vertices with stride 24 is 24,000
    // bytes. A zero size or one above 4 GiB gives null.
    const uint32_t stride = VertexBatch_StrideOf(format);
    const uint64_t size = uint64_t(vertexCount) * stride;
    if (size == 0 || size > UINT32_MAX)
        return nullptr;
    auto* record = new GpuVertexBuffer();
    record->format = format;
    record->stride = stride;
    record->flags = flags;
    record->size = static_cast<uint32_t>(size);
    glGenBuffers(1, &record->buffer);
    glBindBuffer(GL_ARRAY_BUFFER, record->buffer);
    GL_CHECK(glBufferData(GL_ARRAY_BUFFER, record->size, nullptr,
                          (flags & GpuVertexBuffer_Dynamic) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW));
    // Tracked records are the ones ReleaseObjects, ClearVertexBuffer and ReleaseVertexBuffer
    // delete GL buffers for.
    m_vertexBuffers.insert(record);
    return record;
}

void GLDevice::UpdateVertexBuffer(GpuVertexBuffer* buffer, const void* data, uint32_t length)
{
    if (buffer == nullptr || buffer->buffer == 0 || data == nullptr)
        return;
    VertexBatchFlush();
    glBindBuffer(GL_ARRAY_BUFFER, buffer->buffer);
    // Writes from byte 0, cut to the buffer's size.
    GL_CHECK(glBufferSubData(GL_ARRAY_BUFFER, 0, length < buffer->size ? length : buffer->size, data));
}

void GLDevice::ClearVertexBuffer(GpuVertexBuffer* buffer)
{
    // Only tracked buffers with a GL object are deleted; the record is emptied in every case.
    if (m_vertexBuffers.count(buffer) != 0 && buffer->buffer != 0) {
        VertexBatchFlush();
        m_shaders.ForgetBuffer(buffer->buffer);
        glDeleteBuffers(1, &buffer->buffer);
    }
    EmptyRecord(buffer);
}

void GLDevice::ReleaseVertexBuffer(GpuVertexBuffer* buffer)
{
    if (m_vertexBuffers.erase(buffer) != 0 && buffer->buffer != 0) {
        m_shaders.ForgetBuffer(buffer->buffer);
        glDeleteBuffers(1, &buffer->buffer);
    }
}

void GLDevice::DrawVertexBuffer(int primitive, uint32_t vertexCount, uint32_t byteOffset, int32_t format,
                                GraphicsTexture* texture, GpuVertexBuffer* buffer)
{
    if (buffer == nullptr || buffer->buffer == 0 || vertexCount == 0)
        return;
    VertexBatchFlush();
    // The end is computed in 64 bits. Offset 48 plus 10 vertices of stride 24 ends at 288, which
    // is refused for a 240-byte buffer.
    const uint64_t end = uint64_t(byteOffset) + uint64_t(vertexCount) * VertexBatch_StrideOf(format);
    if (end > buffer->size) {
        MainConsole->Output("Vertex buffer draw of %u vertices from byte %u lies outside its buffer\n", vertexCount,
                            byteOffset);
        return;
    }
    BindTexture(0, texture);
    DrawPrimitives(primitive, vertexCount, byteOffset, format, buffer->buffer, true);
    // A direct draw counts as one batch of the frame.
    ++g_VertexBatch.frameBatches;
}

GpuVertexBuffer* GpuVertexBuffer_Create(int32_t format, uint32_t vertexCount, uint32_t flags)
{
    return g_glDevice ? g_glDevice->CreateVertexBuffer(format, vertexCount, flags) : nullptr;
}

void GpuVertexBuffer_Update(GpuVertexBuffer* buffer, const void* data, uint32_t length)
{
    if (g_glDevice)
        g_glDevice->UpdateVertexBuffer(buffer, data, length);
}

void GpuVertexBuffer_Clear(GpuVertexBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    if (g_glDevice)
        g_glDevice->ClearVertexBuffer(buffer);
    else
        EmptyRecord(buffer);  // the device took the GL object with it
}

void GpuVertexBuffer_Release(GpuVertexBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    if (g_glDevice)
        g_glDevice->ReleaseVertexBuffer(buffer);
    // The record is freed whether or not a device exists.
    delete buffer;
}

void Graphics_DrawVertexBuffer(int primitive, uint32_t vertexCount, uint32_t byteOffset, int32_t format,
                               GraphicsTexture* texture, GpuVertexBuffer* buffer)
{
    if (g_glDevice)
        g_glDevice->DrawVertexBuffer(primitive, vertexCount, byteOffset, format, texture, buffer);
}

bool Graphics_Init(SDL_Window* window, int width, int height, uint32_t windowFlags)
{
    // Any earlier device is shut down first, so Graphics_Init can be called again.
    Graphics_Shutdown();
    Graphics_ResetTransforms();
    RenderState_Init();
    // -1 counts as an unknown depth and is accepted.
    if (const int depth = Display_GetColourDepth(); depth != -1 && depth != 16 && depth != 32) {
        Display_ShowMessage("This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change "
                            "this in your display properties and run again.");
        return false;
    }
    g_windowShown = false;
    g_glDevice = GLDevice::Create(window, width, height, windowFlags);
    if (!g_glDevice)
        return false;
    Graphics_SetDevice(g_glDevice.get());
    GLTexture_Attach();

    Matrix_SetIdentity(GraphicsMatrices[GraphicsMatrix_World]);
    Graphics_ResetRenderState();
    // The first frame starts opaque black, with depth 1 and stencil 0.
    Graphics_Clear(0xFF000000u, 1.0f, 0, Clear_Colour | Clear_Depth | Clear_Stencil);
    VertexBatchFlush();
    Graphics_SetScreenSize(width, height);
    // Full screen may have made the window larger than the request.
    const int windowWidth = g_glDevice->WindowWidth(), windowHeight = g_glDevice->WindowHeight();
    Graphics_SetViewport(0, 0, windowWidth, windowHeight);
    Graphics_SetView(0.0f, 0.0f, static_cast<float>(windowWidth), static_cast<float>(windowHeight), 0.0f);
    return true;
}

void Graphics_Shutdown()
{
    if (!g_glDevice)
        return;
    // Batched drawing, textures, surfaces, programs and models are freed while the device and its
    // context still exist; only then is the device detached and destroyed.
    VertexBatchFlush();
    Graphics_FreeWhiteTexture();
    VertexBuffer_ReleaseGpuCopies();
    Surface_FreeAll();
    // The game's programs and the models' vertex buffers go with the
    // context that made them.
    Shader_FreeAll();
    Model_FreeAll();
    Graphics_SetDevice(nullptr);
    GLTexture_Detach();
    // Destroying the device deletes its context; the vertex batch is released after that.
    g_glDevice.reset();
    VertexBatch_Release();
}

bool Start_Frame()
{
    if (!g_glDevice)
        return false;
    g_glDevice->BeginScene();
    return true;
}

bool End_Frame(bool present)
{
    if (!g_glDevice)
        return false;
    g_glDevice->EndScene();
    // Stays 0 for frames that are not presented.
    g_presentTime = 0;
    if (present) {
        const int64_t start = Timing_GetTime();
        g_glDevice->Present(g_frameTiming);
        // Pacing's wait is left out, and the result is never below 0.
        g_presentTime = std::max<int64_t>(Timing_GetTime() - start - g_glDevice->Pacing().LastWaitTime(), 0);
    } else {
        // A frame that is not presented still waits for the pacing's vblank.
        g_glDevice->Pacing().WaitVBlank(g_frameTiming, g_glDevice->RefreshRate(), nullptr);
    }
    return true;
}

int64_t Display_GetPresentTime() { return g_presentTime; }

// Returns 0 when there is no device.
int64_t Display_GetPresentWaitTime() { return g_glDevice ? g_glDevice->Pacing().LastWaitTime() : 0; }
