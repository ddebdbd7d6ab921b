#include "runner/startup/FrameLoop.h"

#include "runner/core/Arguments.h"
#include "runner/core/Timing.h"
#include "runner/data/GameHeader.h"
#include "runner/debugger/DebuggerBreakpoints.h"
#include "runner/debugger/DebuggerLink.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/DevicePacing.h"
#include "runner/graphics/gl/GLDevice.h"
#include "runner/object/Profiler.h"
#include "runner/platform/PreciseSleep.h"
#include "runner/run/GamepadDevices.h"
#include "runner/room/Room.h"
#include "runner/run/DebugOverlay.h"
#include "runner/run/Frame.h"
#include "runner/run/GameLaunch.h"
#include "runner/core/GameSpeed.h"
#include "runner/run/GameWindow.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/run/Step.h"
#include "runner/run/VirtualKeys.h"
#include "runner/sound/Sound.h"

namespace {

constexpr int64_t kFrameMicrosPerSecond = 1000000;

// The window procedure keeps the size the user asked for; the display
// applies its own copy, so the size is handed over before every use. An
// empty size (-1) is not handed over: it would cancel a size asked for
// elsewhere.
void HandOverPendingSize()
{
    if (GameWindow.pendingWidth > 0 && GameWindow.pendingHeight > 0)
        Display_SetPendingWindowSize(GameWindow.pendingWidth, GameWindow.pendingHeight);
}

void RestoreWindowSize()
{
    HandOverPendingSize();
    Display_RestoreWindowSize();
}

// The reset applies the size once; a later reset (full screen toggled)
// must not bring back a size the user has since left.
void ResetDisplay()
{
    HandOverPendingSize();
    GameWindow.pendingWidth = -1;
    GameWindow.pendingHeight = -1;
    Graphics_ResetDisplay();
}

struct Target {
    int32_t rate;
    bool ratioMayApply;
    bool noWait;
};

Target ChooseTarget()
{
    if (Game_NewObjectModel()) {
        GameSpeed.Tick();
        if (GameSpeed.fps > 0.0)
            return {int32_t(GameSpeed.GetFPS()), true, false};
        return {60, false, true};
    }
    CRoom* room = Room_GetCurrent();
    if (room == nullptr)
        return {60, true, false};
    if (room->speed <= 0)
        room->speed = 1;
    return {room->speed, true, false};
}

int32_t ReportedRate()
{
    if (Game_NewObjectModel())
        return int32_t(GameSpeed.GetFPS());
    CRoom* room = Room_GetCurrent();
    if (room != nullptr) {
        if (room->speed <= 0)
            room->speed = 1;
        return room->speed;
    }
    return 60;
}

void CountFrame()
{
    Frame.frameMark = Timing_GameTime();
    if (Frame.frameMark < Frame.secondMark)
        Frame.secondMark = Frame.frameMark;
    if (Frame.frameMark / kFrameMicrosPerSecond > Frame.secondMark / kFrameMicrosPerSecond) {
        Frame.fps = Frame.frameCounter;
        Frame.secondMark = Frame.frameMark;
        Frame.frameCounter = 0;
    }
    ++Frame.frameCounter;
}

// A resize waits a few frames before the display is reset, so that the
// window manager has settled the size.
void ApplyPendingWindowChange()
{
    if (GameWindow.resetCountdown > 1) {
        RestoreWindowSize();
        --GameWindow.resetCountdown;
    } else if (GameWindow.resetCountdown == 1) {
        ResetDisplay();
        GameWindow.resetCountdown = 0;
    }
}

// True when the run stops with this frame.
bool ActOnRoomChange()
{
    const int32_t code = Run_RoomChangeCode;
    if (code == ROOM_CHANGE_NONE)
        return false;
    if (code == ROOM_CHANGE_END_GAME || code == ROOM_CHANGE_QUIT) {
        Run_Running = 0;
        return true;
    }
    if (code == ROOM_CHANGE_RESTART_GAME) {
        Run_End();
        Gamepad_RediscoverAll();
        Debug_ResumeBreakpoints();
        Run_StartGame();
        return false;
    }
    if (code >= 0) {
        SwitchRoom(code);
    } else {
        // Codes no command sets (a saved state is applied by the step).
        Run_RoomChangeCode = ROOM_CHANGE_NONE;
    }
    return false;
}

// The present step paces by vertical blanks only when this loop did not
// already sleep the frame.
void TellPresent()
{
    DisplayFrameTiming timing;
    timing.resetCountdown = GameWindow.resetCountdown;
    timing.targetFrameRate = Frame.targetFps;
    timing.vblanksPerFrame = Frame.swapInterval;
    // Fixed steps never wait, for a vertical blank neither.
    timing.sleepTiming = FrameDisplay.timingMethod != 1 || !FrameDisplay.vblankAvailable || Timing_FixedStep();
    Display_SetFrameTiming(timing);
}

}  // namespace

int32_t Run_Frame()
{
    StringScratch_Reset();
    // A frame the debugger holds is not counted.
    Profiler_SetPaused(Run_DebuggerPaused);
    Profiler_BeginFrame();
    const int64_t now = Timing_GameTime();
    if (now < Frame.frameMark)
        Frame.frameMark = now;
    const Target target = ChooseTarget();
    Frame.targetFps = target.rate;
    FramePlan plan = Frame_Plan(now - Frame.frameMark + Frame.lateness, target.rate, target.ratioMayApply,
                                target.noWait, FrameDisplay);
    // In fixed steps the frame does not wait: its step lasts one step of
    // the target rate on the game clock, however long it really took.
    if (Timing_FixedStep()) {
        Timing_AdvanceFixedStep(Frame_FixedStepLength(target.rate));
        plan.wait = 0;
    }
    // The deadline is counted from this frame's start, not from wherever
    // the sleep begins.
    const int64_t deadline = now + plan.wait;
    const bool waits = FrameDisplay.pacing && plan.wait > 0;
    if (FrameDisplay.pacing) {
        Frame.swapInterval = plan.swapInterval;
        if (plan.wait > 0) {
            DebugOverlay_PushTimer(0xFF804040, "TimingWait");
            Profiler_BeginMarker(PROFILER_KIND_LABEL, PROFILER_LABEL_ROOM_SPEED_SYNC);
            Timing_SleepUntil(deadline);
            Profiler_EndMarker();
            DebugOverlay_PopTimer();
        }
    }
    if (Run_Running == 0) {
        Profiler_EndFrame();
        return 60;
    }
    CountFrame();
    Frame.lateness = 0;
    if (waits && Frame.frameMark > deadline && Frame.frameMark - deadline < plan.wait)
        Frame.lateness = Frame.frameMark - deadline;
    ++Frame.framesRun;
    Profiler_BeginMarker(PROFILER_KIND_LABEL, PROFILER_LABEL_SOUND_TICK);
    SoundTick();
    Profiler_EndMarker();
    if (!Run_DebuggerPaused) {
        ApplyPendingWindowChange();
        Profiler_BeginMarker(PROFILER_KIND_LABEL, PROFILER_LABEL_START_FRAME);
        Start_Frame();
        Profiler_EndMarker();
        Profiler_BeginFrameMarker();
        DoAStep();
        Profiler_EndFrameMarker();
        IO_DrawVirtualKeys();
        DebugOverlay_DrawFPS();
        TellPresent();
        Profiler_BeginMarker(PROFILER_KIND_LABEL, PROFILER_LABEL_END_FRAME);
        End_Frame(Run_RoomChangeCode < 0 && Run_DrawEnabled);
        Profiler_EndMarker();
        // `vxg_player_run` asked for another game.
        if (!Run_LaunchGame.empty())
            Run_RoomChangeCode = ROOM_CHANGE_QUIT;
        if (ActOnRoomChange()) {
            Profiler_EndFrame();
            return 60;
        }
    }
    Profiler_EndFrame();
    Debug_Tick();
    return ReportedRate();
}
