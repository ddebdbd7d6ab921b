#include "runner/startup/Shutdown.h"

#include <cstdio>
#include <cstdlib>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Code.h"
#include "runner/core/Constants.h"
#include "runner/core/Error.h"
#include "runner/object/GarbageCollector.h"
#include "runner/core/Script.h"
#include "runner/core/Thread.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/data/Background.h"
#include "runner/data/FontTable.h"
#include "runner/data/GameHeader.h"
#include "runner/data/SpriteTable.h"
#include "runner/data/TexturePage.h"
#include "runner/functions/GifBuiltins.h"
#include "runner/run/PauseEvent.h"
#include "runner/functions/VexaFunctions.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/AppSurface.h"
#include "runner/graphics/TextureTable.h"
#include "runner/data/Text.h"
#include "runner/graphics/VertexBuffer.h"
#include "runner/motion/MotionGridTable.h"
#include "runner/support/AllowedPaths.h"
#include "runner/support/AsyncRequest.h"
#include "runner/net/Extensions.h"
#include "runner/net/HttpClient.h"
#include "runner/net/Steam.h"
#include "runner/net/SocketTable.h"
#include "runner/object/EventTable.h"
#include "runner/object/InstanceList.h"
#include "runner/object/Object.h"
#include "runner/particles/Particles.h"
#include "runner/room/CameraManager.h"
#include "runner/room/Layer.h"
#include "runner/room/RoomTable.h"
#include "runner/run/CommandLine.h"
#include "runner/startup/GameLoad.h"
#include "runner/run/GameLaunch.h"
#include "runner/run/GameWindow.h"
#include "runner/run/InputState.h"
#include "runner/run/Language.h"
#include "runner/core/MainState.h"
#include "runner/run/MouseMapping.h"
#include "runner/run/RoomSwitch.h"
#include "runner/run/Gestures.h"
#include "runner/run/Joysticks.h"
#include "runner/core/ProgramPaths.h"
#include "runner/object/Profiler.h"
#include "runner/run/Step.h"
#include "runner/sound/Sound.h"
#include "runner/support/DataStructures.h"
#include "runner/support/AsyncSaveLoad.h"
#include "runner/debugger/DebuggerLink.h"
#include "runner/support/BufferManager.h"
#include "runner/support/HighScoreTable.h"
#include "runner/support/SaveSandbox.h"
#include "runner/support/SupportAbsent.h"

std::vector<std::string> Run_RelaunchArguments;
bool Run_PassStarted = false;

namespace {
bool g_takingDown = false;
}  // namespace

void Runner_StopIO()
{
    IO_Shutdown();
    SoundHardware_Stop();
    if (!CommandLine_Options.profileFile.empty())
        Profiler_Dump();
}

void Runner_ExitAfterFatal(int code)
{
    // The code that failed is never returned to, so whatever it was in the
    // middle of may be freed under it.
    if (Run_PassStarted && !g_takingDown && Thread_IsMain()) {
        g_takingDown = true;
        std::fflush(stdout);
        Runner_StopIO();
        ShutdownRunner();
    }
    std::fflush(nullptr);
    std::exit(code);
}

void ShutdownRunner()
{
    g_takingDown = true;
    Gestures_Free();
    Joystick_Reset();
    GC_StopThread();
    // Request workers write into maps and buffers: they end before those go.
    Async_Shutdown();
    AsyncSaveLoad_Reset();
    Ds_FreeAll();
    // Recordings write into buffers: they go first.
    Gif_FreeAll();
    Buffer_FreeAll();
    VertexBuffer_DeleteAll();
    Debug_CloseServer();
    Network_Shutdown();
    Steam_Shutdown();
    VexaFunctions_Shutdown();
    Highscore_Free();
    Code_Constant_Free();
    Function_ClearTable();
    MPGrid_FreeAll();
    SoundHardware_Stop();
    // Rooms own the instances they made; what is left in the id map after
    // them (none in a clean run) goes with it.
    Run_FreeRooms();
    Room_FreeAll();
    Instance_DeleteAll();
    ObjectLists_Free();
    Object_FreeAll();
    // Layers and cameras outlive the rooms that used them: their pools go
    // once no instance can name them.
    Layer_FreePools();
    CameraManager.FreeAll();
    Particle_FreeAll();
    // Sprites, backgrounds and fonts (the default one included) free their
    // textures while the texture table still holds them.
    Sprite_FreeAll();
    Background_FreeAll();
    Font_FreeAll();
    Text_Free();
    Texture_Reset();
    // The texture table owns every texture and surface made in the run,
    // the application surface included; they go while the device is up.
    Texture_FreeAll();
    Script_Reset();
    Code_ClearTable();
    File_CloseAll();
    Language_Free();
    Wad_Free();
    Sound_FreeAll();
    Profiler_Free();
    Graphics_Shutdown();
    Window_Destroy();
    Extension_DeleteLibraries();
    File_ClearWhitelists();
    g_takingDown = false;
    Run_PassStarted = false;
}

void Runner_PrepareRelaunch()
{
    Run_RelaunchArguments.clear();
    if (!Run_LaunchGame.empty()) {
        Run_RelaunchArguments = {"-game", Run_LaunchGame};
        if (!Run_LaunchReturnGame.empty()) {
            Run_RelaunchArguments.insert(Run_RelaunchArguments.end(), {"-exit", Run_LaunchReturnGame});
            std::printf("-game \"%s\" -exit \"%s\"\n", Run_LaunchGame.c_str(), Run_LaunchReturnGame.c_str());
        }
        Run_LaunchedByGame = true;
        Run_Relaunch = true;
        // The launched game saves where the launching one asked, and may
        // still reach the launching game's own save area.
        Main_SetNextPassSavePrePend(Run_LaunchSaveFolder);
        SaveSandbox_SetLaunchingSaveFolder(Run_LaunchingSaveFolder);
        Run_LaunchGame.clear();
        Run_LaunchReturnGame.clear();
        Run_LaunchSaveFolder.clear();
        Run_LaunchingSaveFolder.clear();
        return;
    }
    if (!CommandLine_Options.returnGame.empty()) {
        Run_RelaunchArguments = {"-game", CommandLine_Options.returnGame};
        Run_LaunchedByGame = false;
        Run_Relaunch = true;
        // Back in the first game: its own save area, found again from its
        // name, and no parent area.
        Main_SetNextPassSavePrePend(std::string());
        SaveSandbox_SetLaunchingSaveFolder(std::string());
    }
}

void Runner_ResetGlobals()
{
    Run_Running = 0;
    Run_QuitRequested = false;
    Run_StoppedAfterCreationCode = false;
    Run_DebuggerPaused = false;
    Run_DrawEnabled = true;
    // A game that switched its application surface off (a share picture is
    // captured that way) must not hand the next start a surface-less frame.
    AppSurface = AppSurfaceState{};
    Run_RoomChangeCode = ROOM_CHANGE_NONE;
    Run_CurrentRoomIndex = -1;
    Run_PendingPersistence = false;
    Window_ResetViewPorts();
    Step_Counter = 0;
    Step_ClearPendingLists();
    Pause_Reset();
    Error_FatalShown = false;
    Run_CaptionScore.clear();
    Run_CaptionLives.clear();
    Run_CaptionHealth.clear();
    Run_Score = 0.0;
    Run_Lives = -1.0;
    Run_Health = 100.0;
    ScriptRuntime_SetInstanceSlotCount(0);
}
