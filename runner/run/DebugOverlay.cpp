// The debug overlay: the frame's timers, its drawing in the debug font and
// its own clicks.
#include "runner/run/DebugOverlay.h"

#include <cstdio>
#include <vector>

#include "runner/core/Timing.h"
#include "runner/data/GameHeader.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/EmbeddedImageData.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/GuiView.h"
#include "runner/graphics/Screenshot.h"
#include "runner/data/Text.h"
#include "runner/graphics/TextureDevice.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/TextureTable.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/gl/GLDevice.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Frame.h"
#include "runner/run/InputState.h"
#include "runner/core/MainState.h"
#include "runner/run/Options.h"
#include "runner/run/RoomSwitch.h"
#include "runner/sound/AudioDebugView.h"
#include "runner/sound/SyncGroup.h"

namespace {

// The window width stands for this many microseconds (a frame at 15 fps).
constexpr float kOverlayBarScale = 66666.664f;
// Colour of the "Total" timer that DebugOverlay_StartFrame opens first in every frame; like the
// other overlay colours it is written as 0xAARRGGBB.
constexpr uint32_t kOverlayTotalColour = 0xFF000080;
constexpr uint32_t kOverlayWhite = 0xFFFFFFFF;
constexpr uint32_t kOverlayBlack = 0xFF000000;
// Depth passed with every timing bar and tick that OverlayDrawBars draws.
constexpr float kOverlayBarDepth = 0.5f;
// OverlayUpdateFigures counts this many frames before it starts the lowest, highest and average
// rates, so the first 100 frames never enter them.
constexpr int64_t kOverlayFramesBeforeFigures = 100;

// One timed stage of the frame. Start and end are Timing_GetTime readings, and end equals start
// until the timer is popped or the frame closes it.
struct OverlayTimer {
    int64_t start;
    int64_t end;
    uint32_t colour;
    const char* label;
};

// A point of a tap pattern on the 10 x 10 grid over the window.
struct OverlayTapPoint {
    int32_t column, row, tolerance;
};

// Four corners and back along the top: opens the title bar.
constexpr OverlayTapPoint kOverlayTitlePattern[] = {{0, 0, 1}, {9, 0, 1}, {9, 9, 1}, {0, 9, 1},
                                                   {0, 0, 1}, {9, 0, 1}, {9, 9, 1}};
// Two crossed diagonals twice: opens the menu.
constexpr OverlayTapPoint kOverlayMenuPattern[] = {{0, 0, 1}, {9, 9, 1}, {0, 9, 1}, {9, 0, 1},
                                                  {0, 0, 1}, {9, 9, 1}, {0, 9, 1}, {9, 0, 1}};

// Progress through one tap pattern. Next is the index of the point the following click must hit,
// and it drops to 0 on a miss or when the pattern completes.
struct OverlayPattern {
    const OverlayTapPoint* points;
    int32_t count;
    int32_t next = 0;
};

// All overlay state lives in this one global, so each call in the file sees the frame begun by the
// latest DebugOverlay_StartFrame.
struct OverlayState {
    std::vector<OverlayTimer> timers;
    // Indices into timers of the timers still open, innermost last; PopTimer ends the last one.
    std::vector<int32_t> open;
    // Set by StartFrame and cleared at the end of DrawFPS, so the first push or draw of a new
    // frame starts it afresh.
    bool frameStarted = false;
    int64_t frameStart = 0;
    int64_t frames = 0;
    // The whole-fps rate of the previous frame. DrawFPS prints this before replacing it, so the
    // printed figure lags the bars by one frame.
    int32_t rate = 0;
    uint64_t bindsBefore = 0;  // texture binds counted up to the last frame's end
    double lowest = 0, highest = 0, average = 0;
    // The counts must match the array sizes, since OverlayTap wraps only when next reaches count.
    OverlayPattern title{kOverlayTitlePattern, 7};
    OverlayPattern menu{kOverlayMenuPattern, 8};
};

OverlayState Overlay;

// Returns a reference, so clicks that open the title bar or switch the FPS display edit the
// command-line options in place.
int32_t& OverlayFlags() { return CommandLine_Options.debugOverlayFlags; }

// Prefers the GL device's window size; without a GL device the graphics layer fills in the size.
void OverlayWindowSize(int* width, int* height)
{
    *width = 0;
    *height = 0;
    if (GLDevice_Get() != nullptr) {
        *width = GLDevice_Get()->WindowWidth();
        *height = GLDevice_Get()->WindowHeight();
    } else {
        Graphics_GetScreenSize(width, height);
    }
}

// The drawing set-up the overlay and the virtual keys share: depth, alpha
// test, fog and culling off, the window's own projection.
struct OverlayDrawScope {
    float view[16], projection[16];
    // Flushing first draws anything the game batched under its own state, before the overlay's
    // state and GUI view take over.
    OverlayDrawScope()
    {
        VertexBatchFlush();
        Graphics_GetMatrix(GraphicsMatrix_View, view);
        Graphics_GetMatrix(GraphicsMatrix_Projection, projection);
        RenderState_Push();
        RenderState_Set(RS_ZEnable, 0);
        RenderState_Set(RS_ZWriteEnable, 0);
        RenderState_Set(RS_AlphaTestEnable, 0);
        RenderState_Set(RS_FogEnable, 0);
        RenderState_Set(RS_CullMode, 0);
        RenderState_Set(RS_ColourWriteEnable, 0xF);
        Graphics_SetDefaultGUIView();
    }
    // Flushes the overlay's own batched quads while its state still holds, then pops the render
    // state and puts back the saved matrices.
    ~OverlayDrawScope()
    {
        VertexBatchFlush();
        RenderState_Pop();
        Graphics_SetMatrix(GraphicsMatrix_View, view);
        Graphics_SetMatrix(GraphicsMatrix_Projection, projection);
    }
    // Copying is deleted so the saved state is restored exactly once.
    OverlayDrawScope(const OverlayDrawScope&) = delete;
    OverlayDrawScope& operator=(const OverlayDrawScope&) = delete;
};

// Stamps the end of the innermost open timer only. With balanced pushes and pops that timer is
// "Total", whose end gives the frame time.
void OverlayCloseTimers()
{
    const int64_t now = Timing_GetTime();
    if (!Overlay.open.empty())
        Overlay.timers[size_t(Overlay.open.back())].end = now;
    Overlay.open.clear();
}

// Rates come from the frame time plus the present wait: 10000 µs of frame and 6667 µs of wait give
// 16667 µs, about 60 fps. The average is a running mean that moves by (rate - average) / n at the
// nth counted frame, and the first counted frame seeds all three figures.
void OverlayUpdateFigures(int64_t frameTime)
{
    ++Overlay.frames;
    const int64_t wait = Display_GetPresentWaitTime();
    if (Overlay.frames <= kOverlayFramesBeforeFigures)
        return;
    const int64_t spent = frameTime + wait;
    // A zero sum would divide by zero below.
    if (spent <= 0)
        return;
    const double rate = 1000000.0 / double(spent);
    const int64_t counted = Overlay.frames - kOverlayFramesBeforeFigures;
    if (counted == 1) {
        Overlay.lowest = Overlay.highest = Overlay.average = rate;
        return;
    }
    Overlay.lowest = rate < Overlay.lowest ? rate : Overlay.lowest;
    Overlay.highest = rate > Overlay.highest ? rate : Overlay.highest;
    Overlay.average += (rate - Overlay.average) / double(counted);
}

// Advances `pattern` by a click on grid cell (column, row); true when it
// completes.
bool OverlayTap(OverlayPattern& pattern, int32_t column, int32_t row)
{
    // A click matches when both its column and row lie within tolerance cells of the expected
    // point, so with tolerance 1 the first title point (0, 0) also takes (1, 1). Any miss restarts
    // the pattern, and the missing click is not tried against the first point.
    const OverlayTapPoint& expected = pattern.points[pattern.next];
    const int32_t dx = column - expected.column, dy = row - expected.row;
    if (dx > expected.tolerance || -dx > expected.tolerance || dy > expected.tolerance || -dy > expected.tolerance) {
        pattern.next = 0;
        return false;
    }
    if (++pattern.next < pattern.count)
        return false;
    pattern.next = 0;
    return true;
}

// Only a released button 1 counts as an overlay click, taken at the step's mouse position.
void OverlayTakeInput(int width, int height)
{
    if (!IO_ButtonReleased(1, 0))
        return;
    DebugOverlay_Click(IO_Step.mouseX, IO_Step.mouseY, width, height);
}

// A timer ending 16667 µs after the frame start reaches x = 320 in a window 1280 wide. A white bar
// to Total's end lies under the coloured bars of every timer, Total included.
void OverlayDrawBars(float width)
{
    const float scale = width / kOverlayBarScale;
    auto at = [&](int64_t time) { return float(time - Overlay.frameStart) * scale; };
    const OverlayTimer& total = Overlay.timers.front();
    DebugOverlay_DrawBar(0, 10, at(total.end), 20, kOverlayWhite, kOverlayBarDepth);
    for (const OverlayTimer& timer : Overlay.timers)
        DebugOverlay_DrawBar(at(timer.start), 10, at(timer.end), 20, timer.colour, kOverlayBarDepth);
    // Five ticks mark the quarters of the width, e.g. 0, 320, 640, 960 and 1279 for a width of
    // 1280.
    for (int i = 0; i <= 4; ++i) {
        // The last tick lies just inside the window.
        const float x = i < 4 ? width * float(i) / 4.0f : width - 1.0f;
        DebugOverlay_DrawBar(x, 8, x + 1.0f, 20, kOverlayWhite, kOverlayBarDepth);
    }
}

// Draws a band 100 pixels high with the versions and CLOSE. The menu's two switches appear only
// with DEBUG_OVERLAY_MENU, at the spots DebugOverlay_Click tests.
void OverlayDrawTitle(float width)
{
    DebugOverlay_DrawRect(0, 0, width, 100, 0xC0000000);
    // The mark of a game file changed after its build: this loader sets none.
    DebugOverlay_PrintCentred(40, width, kOverlayWhite, "Vexa Games Runner v%d.%d(%d)[%s]%c", 1, 0, 999, "r32908",
                              ' ');
    // A missing display name prints as empty text rather than passing null to the format.
    const char* name = GameHeader.displayName != nullptr ? GameHeader.displayName : "";
    DebugOverlay_PrintCentred(54, width, kOverlayWhite, "Game : %s v%d.%d", name, Options_Game.versionMajor,
                              Options_Game.versionMinor);
    DebugOverlay_Print(width - 80, 80, kOverlayWhite, "CLOSE");
    if ((OverlayFlags() & DEBUG_OVERLAY_MENU) == 0)
        return;
    DebugOverlay_Print(10, 10, kOverlayWhite, "FPS : %s", (OverlayFlags() & DEBUG_OVERLAY_FPS) != 0 ? "ON" : "OFF");
    DebugOverlay_Print(10, 30, kOverlayWhite, "AUDIO : %s",
                       (OverlayFlags() & DEBUG_OVERLAY_AUDIO) != 0 ? "ON" : "OFF");
}

}  // namespace

// Total always takes index 0, which DrawFPS and OverlayDrawBars read as timers.front().
void DebugOverlay_StartFrame()
{
    Overlay.timers.clear();
    Overlay.open.clear();
    Overlay.frameStarted = true;
    Overlay.frameStart = Timing_GetTime();
    DebugOverlay_PushTimer(kOverlayTotalColour, "Total");
}

// A push before any StartFrame in this frame starts one, so Total is always the first timer.
void DebugOverlay_PushTimer(uint32_t colour, const char* label)
{
    if (!Overlay.frameStarted)
        DebugOverlay_StartFrame();
    // Past the limit, the timer is neither recorded nor opened.
    if (int32_t(Overlay.timers.size()) >= DEBUG_OVERLAY_MAX_TIMERS)
        return;
    const int64_t now = Timing_GetTime();
    Overlay.open.push_back(int32_t(Overlay.timers.size()));
    Overlay.timers.push_back(OverlayTimer{now, now, colour, label});
}

// Popping with nothing open does nothing.
void DebugOverlay_PopTimer()
{
    if (Overlay.open.empty())
        return;
    Overlay.timers[size_t(Overlay.open.back())].end = Timing_GetTime();
    Overlay.open.pop_back();
}

// While the title bar shows, CLOSE hides both the title bar and the menu. With the menu open, any
// click goes only to its switches and is then used up; otherwise the click is a tap on the 10 x 10
// grid.
void DebugOverlay_Click(int32_t x, int32_t y, int32_t width, int32_t height)
{
    int32_t& flags = OverlayFlags();
    if ((flags & DEBUG_OVERLAY_TITLE) != 0) {
        if (x > width - 80 && x < width - 16 && y >= 81 && y <= 95) {
            flags &= ~(DEBUG_OVERLAY_TITLE | DEBUG_OVERLAY_MENU);
            return;
        }
        if ((flags & DEBUG_OVERLAY_MENU) != 0) {
            if (x >= 11 && x <= 73 && y >= 11 && y <= 25)
                flags ^= DEBUG_OVERLAY_FPS;
            else if (x > 10 && x < 10 + 64 && y > 30 && y < 30 + 16)
                flags ^= DEBUG_OVERLAY_AUDIO;
            return;
        }
    }
    // Guards the division into grid cells below.
    if (width <= 0 || height <= 0)
        return;
    // x / width * 10 gives the cell: x = 1279 of 1280 is 9.99, column 9, while x = 1280 gives
    // column 10 and is dropped.
    const int32_t column = int32_t(double(x) / double(width) * 10.0);
    const int32_t row = int32_t(double(y) / double(height) * 10.0);
    // The cast truncates toward zero, so x = -5 would give column 0; negative positions are
    // rejected by their own test.
    if (x < 0 || y < 0 || column > 9 || row > 9)
        return;
    // With the title bar open, taps drive the menu pattern; otherwise they drive the title
    // pattern.
    if ((flags & DEBUG_OVERLAY_TITLE) != 0) {
        if (OverlayTap(Overlay.menu, column, row))
            flags |= DEBUG_OVERLAY_MENU;
    } else if (OverlayTap(Overlay.title, column, row)) {
        flags |= DEBUG_OVERLAY_TITLE;
    }
}

// The frame's last overlay call. In this order it closes the timers, updates the figures, takes
// clicks at the current window size, measures binds and draws.
void DebugOverlay_DrawFPS()
{
    if (!Overlay.frameStarted)
        DebugOverlay_StartFrame();
    OverlayCloseTimers();
    const OverlayTimer& total = Overlay.timers.front();
    const int64_t frameTime = total.end - total.start;
    OverlayUpdateFigures(frameTime);
    int width = 0, height = 0;
    OverlayWindowSize(&width, &height);
    OverlayTakeInput(width, height);
    const int32_t flags = OverlayFlags();
    // Texture binds since the last DrawFPS, taken as the difference of a running count.
    const uint64_t binds = TextureDevice_BindCount() - Overlay.bindsBefore;
    Overlay.bindsBefore = TextureDevice_BindCount();
    const int32_t shownRate = Overlay.rate;
    // Whole fps from the frame time alone, without the present wait; a zero time gives 0.
    Overlay.rate = frameTime > 0 ? int32_t(1000000 / frameTime) : 0;
    const int32_t drawn = DEBUG_OVERLAY_TITLE | DEBUG_OVERLAY_FPS | DEBUG_OVERLAY_AUDIO | DEBUG_OVERLAY_AUDIO_SYNC;
    // The scope's state and GUI view are set up only when something will be drawn and a device
    // exists.
    if ((flags & drawn) != 0 && Graphics_Device() != nullptr) {
        OverlayDrawScope scope;
        if ((flags & DEBUG_OVERLAY_AUDIO) != 0)
            Audio_DrawDebug();
        if ((flags & DEBUG_OVERLAY_AUDIO_SYNC) != 0)
            Audio_DrawSyncDebug();
        if ((flags & DEBUG_OVERLAY_FPS) != 0) {
            OverlayDrawBars(float(width));
            DebugOverlay_Printf(0, 0, kOverlayBlack, kOverlayWhite, "%dfps\t\t(%d)(%d)", shownRate,
                                int32_t(binds), int32_t(g_VertexBatch.frameBatches));
        }
        if ((flags & DEBUG_OVERLAY_TITLE) != 0)
            OverlayDrawTitle(float(width));
    }
    // A screenshot is the frame as the window shows it: the GUI layer (the
    // screen filter, the counters, a picture drawn from a surface) and this
    // overlay lie over the window, not in the application surface. Only a
    // frame the window will show is kept: a step that changed the room
    // presents nothing, so the frame before it stays the one shown. With a
    // frame limit only the run's last two frames are read back.
    const bool shown = Run_RoomChangeCode < 0 && Run_DrawEnabled;
    if (!CommandLine_Options.screenshotFile.empty() && Graphics_Device() != nullptr && shown) {
        const int32_t limit = CommandLine_Options.frameLimit;
        // With no limit every shown frame is captured. With a limit of 10, capture starts once
        // framesRun reaches 9.
        if (limit < 0 || Frame.framesRun + 1 >= limit)
            Graphics_CaptureShownFrame();
    }
    // Clearing this makes the next push or DrawFPS start a new frame.
    Overlay.frameStarted = false;
}

// Counts for tests: all timers in this frame, and those still open.
int32_t DebugOverlay_TimerCount() { return int32_t(Overlay.timers.size()); }
int32_t DebugOverlay_OpenTimerCount() { return int32_t(Overlay.open.size()); }
