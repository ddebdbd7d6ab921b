// Framebuffers of the render-target levels: one framebuffer that the
// current level's targets are attached to, and two scratch framebuffers for
// resolving multisampled targets and reading textures back.

#include "runner/graphics/TextureObject.h"
#include "runner/graphics/gl/GLCheck.h"
#include "runner/graphics/gl/GLDevice.h"
#include "runner/graphics/gl/GLTexture.h"

#include <epoxy/gl.h>

namespace {

// Every framebuffer name here is 0 until Made generates it on first use.
GLuint g_targetFbo = 0;
GLuint g_targetDepth = 0;  // the depth and stencil buffer attached to it
// Scratch framebuffers: g_readFbo is the source of blits and reads, g_drawFbo the destination of
// resolves and window copies.
GLuint g_readFbo = 0;
GLuint g_drawFbo = 0;

// Generates the framebuffer only once and returns its name, so every caller shares the same
// framebuffers.
GLuint Made(GLuint* fbo)
{
    if (*fbo == 0)
        glGenFramebuffers(1, fbo);
    return *fbo;
}

// A multisampled texture is attached through its renderbuffer and any other through its texture.
// The other kind is detached first, and a null texture, or one without GPU data, empties the slot.
void AttachColour(int slot, GraphicsTexture* t)
{
    const GLenum point = GL_COLOR_ATTACHMENT0 + GLenum(slot);
    GpuTexture* gpu = t != nullptr ? t->gpu : nullptr;
    if (gpu != nullptr && gpu->multisample != 0) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, 0, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, gpu->multisample);
    } else {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, gpu != nullptr ? gpu->texture : 0, 0);
    }
}

}  // namespace

void GLRenderTarget_Apply(GraphicsTexture* const colour[4], GraphicsTexture* depth)
{
    GLDevice* device = GLDevice_Get();
    if (device == nullptr)
        return;
    int width = 0, height = 0;
    // Runs backwards so that the lowest-numbered present target sets the size: targets in slots 1
    // and 3 give slot 1's size.
    for (int i = 3; i >= 0; --i) {
        if (colour[i] != nullptr && colour[i]->gpu != nullptr) {
            width = colour[i]->gpu->width;
            height = colour[i]->gpu->height;
        }
    }
    for (int i = 0; i < 4; ++i)
        if (colour[i] != nullptr && colour[i]->gpu != nullptr)
            device->TextureChanging(colour[i]->gpu->texture);
    // The one target that may be drawn straight into the window: a single
    // colour target (its depth buffer, if any, stays its own).
    const bool single = colour[0] != nullptr && colour[1] == nullptr && colour[2] == nullptr && colour[3] == nullptr;
    const bool hasDepth = depth != nullptr && depth->gpu != nullptr && depth->gpu->depth != 0;
    // With no colour target and no depth buffer, drawing returns to the device's frame target.
    if (width == 0 && !hasDepth) {
        device->SetFrameTarget();
        return;
    }
    // A depth-only target takes its size from the depth buffer.
    if (width == 0) {
        width = depth->gpu->width;
        height = depth->gpu->height;
    }
    const GLuint depthBuffer = hasDepth ? depth->gpu->depth : 0;
    device->DepthBufferChanging(depthBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, Made(&g_targetFbo));
    GLenum buffers[4];
    for (int i = 0; i < 4; ++i) {
        AttachColour(i, colour[i]);
        buffers[i] = colour[i] != nullptr && colour[i]->gpu != nullptr ? GL_COLOR_ATTACHMENT0 + GLenum(i) : GL_NONE;
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    // Recorded for GLRenderTarget_DepthBuffer.
    g_targetDepth = depthBuffer;
    // Empty slots get GL_NONE, so shader outputs to them are dropped.
    glDrawBuffers(4, buffers);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // An incomplete framebuffer is reported but still used, and it never takes the window path.
    if (status != GL_FRAMEBUFFER_COMPLETE)
        Display_CheckResult(status, "glCheckFramebufferStatus(GL_FRAMEBUFFER)", __FILE__, __LINE__);
    // When the device accepts drawing into the window, TextureWritten and SetRenderTarget are
    // skipped.
    if (single && status == GL_FRAMEBUFFER_COMPLETE && device->DrawIntoWindow(colour[0]))
        return;
    for (int i = 0; i < 4; ++i)
        if (colour[i] != nullptr && colour[i]->gpu != nullptr)
            device->TextureWritten(colour[i]->gpu);
    device->SetRenderTarget(g_targetFbo, width, height);
}

uint32_t GLRenderTarget_Framebuffer() { return g_targetFbo; }

uint32_t GLRenderTarget_DepthBuffer() { return g_targetDepth; }

// With `intoWindow` the texture is copied into the default framebuffer; otherwise the window is
// copied into the texture. Both bindings are restored afterwards.
void GLRenderTarget_CopyWindow(GpuTexture* gpu, bool intoWindow)
{
    GLint read = 0, draw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    if (intoWindow) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, Made(&g_readFbo));
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu->texture, 0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Made(&g_drawFbo));
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu->texture, 0);
    }
    // The window's row 0 is the bottom of the picture.
    glDisable(GL_SCISSOR_TEST);
    // The destination rows run from height to 0, flipping the picture: for a texture 256 rows
    // tall, source row 0 lands in row 255.
    GL_CHECK(glBlitFramebuffer(0, 0, gpu->width, gpu->height, 0, gpu->height, gpu->width, 0, GL_COLOR_BUFFER_BIT,
                               GL_NEAREST));
    glEnable(GL_SCISSOR_TEST);
    // Detaches the texture so the scratch read framebuffer does not keep referring to it.
    if (intoWindow)
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
}

void GLRenderTarget_Resolve(GpuTexture* gpu)
{
    // When the window holds this texture, the window is settled first, even for a texture that
    // needs no resolve.
    if (GLDevice* device = GLDevice_Get(); device != nullptr && device->WindowHolds(gpu))
        device->SettleWindow();
    if (!(gpu->flags & GpuTexture_Multisampled) || !(gpu->flags & GpuTexture_NeedsResolve))
        return;
    GLint read = 0, draw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Made(&g_readFbo));
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gpu->multisample);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Made(&g_drawFbo));
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu->texture, 0);
    // A blit honours the scissor rectangle; a resolve copies everything.
    glDisable(GL_SCISSOR_TEST);
    // Source and destination have the same size, so this blit is a plain resolve of the
    // renderbuffer's samples into the texture.
    GL_CHECK(glBlitFramebuffer(0, 0, gpu->width, gpu->height, 0, 0, gpu->width, gpu->height, GL_COLOR_BUFFER_BIT,
                               GL_NEAREST));
    glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    // Cleared so that further calls skip the blit until the flag is set again.
    gpu->flags &= ~uint32_t(GpuTexture_NeedsResolve);
}

// Returns the previous read binding, which must be passed to GLRenderTarget_EndRead after reading.
uint32_t GLRenderTarget_BeginRead(uint32_t texture)
{
    GLint read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Made(&g_readFbo));
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return uint32_t(read);
}

void GLRenderTarget_EndRead(uint32_t previous)
{
    // Detaches the texture before the earlier binding is restored.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, previous);
}

// Drops the names without any GL call, so the next Made generates new ones; GLRenderTarget_Release
// deletes them first.
void GLRenderTarget_Forget() { g_targetFbo = g_readFbo = g_drawFbo = g_targetDepth = 0; }

void GLRenderTarget_Release()
{
    for (GLuint* fbo : {&g_targetFbo, &g_readFbo, &g_drawFbo}) {
        if (*fbo != 0)
            glDeleteFramebuffers(1, fbo);
        *fbo = 0;
    }
    g_targetDepth = 0;
}
