#pragma once
// The face of the GPU device to the rest of the renderer.
//
// This is a back-end seam: the device is chosen when graphics start, and
// engine-side graphics code (the render-state cache, the vertex batcher,
// the transforms) talks to it only through this interface. The OpenGL
// implementation lives in runner/graphics/gl/; tests of the CPU-side
// renderer put a recording device here. While no device exists
// `Graphics_Device()` is null and every drawing entry point does nothing.

#include <cstdint>

struct GraphicsTexture;
struct GpuVertexBuffer;
struct ShaderProgram;
struct SDL_Window;

// The script-visible primitive numbering.
enum PrimitiveType : int {
    Primitive_PointList = 1,
    Primitive_LineList = 2,
    Primitive_LineStrip = 3,
    Primitive_TriangleList = 4,
    Primitive_TriangleStrip = 5,
    Primitive_TriangleFan = 6,
};

// Buffer bits of `Graphics_Clear`.
enum ClearMask : int {
    Clear_Colour = 1,
    Clear_Depth = 2,
    Clear_Stencil = 4,
};

// Game window flags from the general header that the display reads.
enum DisplayFlags : uint32_t {
    DisplayFlag_FullScreen = 0x1,
    DisplayFlag_Vsync = 0x2,
    DisplayFlag_Interpolate = 0x8,
    DisplayFlag_KeepAspect = 0x10,
    DisplayFlag_ShowOnce = 0x4000,
};

class IGraphicsDevice {
public:
    virtual ~IGraphicsDevice() = default;

    // The device state manager: values forwarded by `RenderState_Apply`,
    // turned into device state just before the next draw.
    virtual void StateManager_SetRenderState(int id, uint32_t value) = 0;
    virtual void StateManager_SetSamplerState(int stage, int id, uint32_t value) = 0;
    virtual void StateManager_SetDefaults() = 0;
    // The stored matrices changed: the matrix constants are sent again
    // before the next draw.
    virtual void StateManager_MatricesChanged() = 0;
    // The lights of the built-in lit shader and of games' light uniforms:
    // the ambient colour (alpha 1) and one light, its position (a point
    // light's range in w) or direction, and its colour.
    virtual void StateManager_SetAmbient(const float[4]) {}
    virtual void StateManager_SetLight(int, bool /*enabled*/, bool /*point*/, const float[4] /*position*/,
                                       const float[4] /*colour*/)
    {
    }

    // Draws `count` vertices of the batch's layout from CPU memory. A
    // triangle fan is drawn as the triangle list (0, i, i + 1).
    virtual void DrawBatch(int primitive, const void* vertices, uint32_t count, int32_t format,
                           uint32_t stride, GraphicsTexture* texture) = 0;
    // The device viewport and its scissor rectangle, in pixels of the
    // current render target, y counted downwards from its top row.
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    // Clears the current render target; within the viewport only when the
    // viewport does not cover the whole target.
    virtual void Clear(uint32_t colour, float depth, int stencil, int mask) = 0;

    // Makes the whole frame target an exact copy of `texture`, a render
    // target of the frame's size, as drawing it 1:1 without blending would.
    // The device may put the copy off until the frame target is next drawn
    // into or read, or the texture changes, and present straight from the
    // texture when nothing came between. False when it cannot: the caller
    // then draws the copy itself.
    virtual bool CopyToFrame(GraphicsTexture*) { return false; }

    // The game's own shader programs. `Program_Create` compiles and links
    // the two GLSL sources and fills the program's reflection (then lays it
    // out with `ShaderProgram_Layout`); false, with the log and the failing
    // stage in the program, when the device refuses them.
    virtual bool Program_Create(ShaderProgram& program, const char* vertex, const char* fragment);
    virtual void Program_Release(ShaderProgram&) {}
    // The program draws use from now on; null: the built-in shaders. The
    // caller flushes the batch first.
    virtual void Program_Select(ShaderProgram*) {}

    // The largest frame `Graphics_SetScreenSize` allows.
    virtual int FrameMaxWidth() const = 0;
    virtual int FrameMaxHeight() const = 0;
    // The window's texture interpolation default (window flag bit 3).
    virtual bool InterpolationDefault() const = 0;
};

// The device, or null when there is none.
IGraphicsDevice* Graphics_Device();
// Installed by the device when it is made and cleared when it goes.
void Graphics_SetDevice(IGraphicsDevice* device);

// Start-up of the display and device on the game window, and shut-down.
// False when no device could be made; the program then runs without one.
bool Graphics_Init(SDL_Window* window, int width, int height, uint32_t windowFlags);
void Graphics_Shutdown();

// The frame: `Start_Frame` opens the scene drawn into the frame target;
// `End_Frame` closes it and, with `present`, shows it in the window.
// Both answer false without a device.
bool Start_Frame();
bool End_Frame(bool present);
// Microseconds the last present took, less its wait for the vertical
// blank, and that wait; 0 for a frame that was not presented. Read by the
// profiler and the debug overlay.
int64_t Display_GetPresentTime();
int64_t Display_GetPresentWaitTime();

// Clears the current render target (colour 0xAABBGGRR).
void Graphics_Clear(uint32_t colour, float depth, int stencil, int mask);
// Clears that reached the device since the program started (statistics).
uint64_t Graphics_GetClearCount();

// The texture-table id of a 1 x 1 white texture for untextured drawing,
// made on first use while a device exists (-1 without one) and freed by
// `Graphics_Shutdown`.
int32_t Graphics_GetWhiteTexture();
void Graphics_FreeWhiteTexture();

// GPU vertex buffers that drawing code fills once and draws many times.
// Flag 2 makes a buffer the CPU rewrites often. Without a device, creation
// answers null and the other calls do nothing. A buffer outlives the device
// safely: it then draws nothing until released.
inline constexpr uint32_t GpuVertexBuffer_Dynamic = 2;
GpuVertexBuffer* GpuVertexBuffer_Create(int32_t format, uint32_t vertexCount, uint32_t flags);
// Writes min(length, size) bytes from the start of the buffer.
void GpuVertexBuffer_Update(GpuVertexBuffer* buffer, const void* data, uint32_t length);
// Releases the buffer's GPU storage and empties the record, which stays
// valid: it draws and takes updates no more until released.
void GpuVertexBuffer_Clear(GpuVertexBuffer* buffer);
void GpuVertexBuffer_Release(GpuVertexBuffer* buffer);
// Flushes the batch and draws `vertexCount` vertices from `byteOffset`;
// a range that does not lie inside the buffer is refused.
void Graphics_DrawVertexBuffer(int primitive, uint32_t vertexCount, uint32_t byteOffset, int32_t format,
                               GraphicsTexture* texture, GpuVertexBuffer* buffer);

// Always true: the device runs the engine's and the games' shaders.
bool Graphics_ShadersSupported();
// Hooks around modal dialogs, the end of graphics start-up and the start of
// shut-down; the GL device needs none of them.
void Graphics_PreDialog();
void Graphics_PostInit();
void Graphics_PreShutdown();

// Display queries; -1 where the display cannot tell.
int Display_GetWidth();   // desktop size read when the device was made
int Display_GetHeight();
int Display_GetFrameMaxWidth();
int Display_GetFrameMaxHeight();
int Display_GetColourDepth();
int Display_GetFrequency();
// The pointer's desktop position; 0 without video.
int Display_GetCursorX();
int Display_GetCursorY();
// Moves the pointer to a desktop position, only while the game window has
// the input focus.
void Display_SetCursorPos(int x, int y);

// Display modes: the fields above 0 are changed, the others kept from the
// current mode. A mode the display does not list is refused (false). The
// chosen mode is the one full screen shows; windowed drawing keeps the
// desktop.
bool Display_ChangeMode(int width, int height, int frequency, int bitsPerPixel);
bool Display_SetSize(int width, int height);
bool Display_SetColourDepth(int bitsPerPixel);
bool Display_SetFrequency(int frequency);
// Whether `Display_ChangeMode` would accept the mode; changes nothing.
bool Display_TestMode(int width, int height, int frequency, int bitsPerPixel);

// Settings that take effect at the next display reset.
void Display_SetVsync(bool on);
// Stores the level when it is 0 or a supported sample count, else 0.
void Display_SetAntialias(int level);
int Display_GetAntialias();
// Bit mask of the supported sample counts 2, 4, 8 and 16.
int Display_GetAntialiasLevels();
void Display_SetFullScreen(bool on);
bool Display_IsFullScreen();
// A window size to apply at the next display reset (windowed mode).
void Display_SetPendingWindowSize(int width, int height);
// While a display reset is counting down: a pending size is applied to the
// window again, keeping its top-left corner, and becomes the screen size.
// Nothing in full screen or without a pending size.
void Display_RestoreWindowSize();
// True while the display is changing the window itself, so that the window
// procedure does not take the resulting size changes for the user's.
bool Display_IsBeingRecreated();

// Applies the requested window mode and size: the window is resized or
// made full screen, the frame target is made again at the new size and
// cleared, and the cached state is sent again. False without a device.
bool Graphics_ResetDisplay();
