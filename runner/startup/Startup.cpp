/*
 * Startup brings a run up in the order that lets each step rely on the previous ones.
 * `Runner_InitSubsystems` resets process-wide tables and links the subsystems. `StartupSequence`
 * then checks the links, loads and prescans the game file, opens the window and device, shows the
 * splash and finishes in `Runner_DoTheWork`, which prepares and starts the run. Each failure
 * returns early with `Run_ExitCode` set to 1 or the load failure reported, so the normal shut-down
 * still follows. The built-in table fixes every built-in's index by calling each group's registrar
 * in row order. The splash code reads the image once into file-level buffers, draws it over five
 * frames and then frees it.
 */
#include "runner/startup/Startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "runner/core/Console.h"
#include "runner/core/Constants.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Crc32.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Thread.h"
#include "runner/core/Timing.h"
#include "runner/platform/PreciseSleep.h"
#include "runner/run/ChunkTable.h"
#include "runner/data/DataFile.h"
#include "runner/data/GameHeader.h"
#include "runner/run/GraphicsStart.h"
#include "runner/run/PrepareGame.h"
#include "runner/data/Skeleton.h"
#include "runner/functions/SkeletonBuiltins.h"
#include "runner/data/WadImage.h"
#include "runner/startup/LayerLinks.h"
#include "runner/functions/ActionGroup.h"
#include "runner/functions/CameraBuiltins.h"
#include "runner/functions/ColourBuiltins.h"
#include "runner/functions/D3DBuiltins.h"
#include "runner/functions/DebugBuiltins.h"
#include "runner/functions/DrawBuiltins.h"
#include "runner/functions/GpuStateBuiltins.h"
#include "runner/functions/GameGroup.h"
#include "runner/functions/GamepadBuiltins.h"
#include "runner/functions/InputBuiltins.h"
#include "runner/functions/LayerBuiltins.h"
#include "runner/functions/MathBuiltins.h"
#include "runner/functions/PrimitiveBuiltins.h"
#include "runner/functions/SplashBuiltins.h"
#include "runner/functions/SpriteDrawBuiltins.h"
#include "runner/functions/TextBuiltins.h"
#include "runner/functions/VariableBuiltInGroups.h"
#include "runner/functions/VexaFunctions.h"
#include "runner/graphics/BufferBuiltins.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/EmbeddedImageData.h"
#include "runner/functions/DisplayBuiltins.h"
#include "runner/functions/VertexBufferBuiltins.h"
#include "runner/graphics/MatrixBuiltins.h"
#include "runner/physics/PhysicsBuiltins.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/SplashImage.h"
#include "runner/data/TextureDataLink.h"
#include "runner/graphics/VertexFormatBuiltins.h"
#include "runner/debugger/DebuggerLink.h"
#include "runner/net/NetworkFunctions.h"
#include "runner/functions/ResourceBuiltins.h"
#include "runner/functions/ShaderBuiltins.h"
#include "runner/functions/RoomTileBuiltins.h"
#include "runner/functions/TextureUVBuiltins.h"
#include "runner/functions/SteamBuiltins.h"
#include "runner/functions/SurfaceBuiltins.h"
#include "runner/functions/WindowBuiltins.h"
#include "runner/object/Collision.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/Object.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableBuiltIn.h"
#include "runner/object/VariableNames.h"
#include "runner/functions/ParticleBuiltins.h"
#include "runner/particles/Particles.h"
#include "runner/platform/ErrorDialog.h"
#include "runner/platform/EventPump.h"
#include "runner/platform/Window.h"
#include "runner/room/CameraManager.h"
#include "runner/room/Layer.h"
#include "runner/room/RoomTable.h"
#include "runner/run/CommandLine.h"
#include "runner/startup/GameLoad.h"
#include "runner/core/GameSpeed.h"
#include "runner/run/GameWindow.h"
#include "runner/run/InputEvents.h"
#include "runner/run/InputState.h"
#include "runner/core/MainState.h"
#include "runner/run/Options.h"
#include "runner/run/RoomSwitch.h"
#include "runner/run/Step.h"
#include "runner/run/WindowFunctions.h"
#include "runner/sound/AudioBuiltins.h"
#include "runner/sound/Sound.h"
#include "runner/support/BufferManager.h"
#include "runner/support/DataStructures.h"
#include "runner/support/Json.h"
#include "runner/support/DSGrid.h"
#include "runner/support/FileBuiltins.h"
#include "runner/support/HighScoreTable.h"
#include "runner/support/SaveSandbox.h"
#include "runner/support/SupportAbsent.h"
#include "runner/vm/VMDebug.h"

namespace {

// A group without a registrar is skipped, so `InitKWLFunctions` still prints its label and the
// indices of later groups do not move.
void Call(void (*hook)())
{
    if (hook != nullptr)
        hook();
}

// The text state's rows follow the draw state's; text drawing follows
// sprite drawing.
void RegisterGraphics()
{
    Matrix_RegisterBuiltins(Game_NewObjectModel());
    Window_RegisterBuiltins();
    Display_RegisterBuiltins();
    Surface_RegisterBuiltins();
    DrawState_RegisterBuiltins();
    Text_RegisterStateBuiltins();
    Primitive_RegisterBuiltins();
    SpriteDraw_RegisterBuiltins();
    Text_RegisterBuiltins();
    Colour_RegisterBuiltins();
    TextureUV_RegisterBuiltins();
    GpuState_RegisterBuiltins(Game_NewObjectModel());
    RoomTile_RegisterBuiltins();
    Skeleton_RegisterBuiltins();
}

void RegisterD3DGroup() { D3D_RegisterBuiltins(Game_NewObjectModel()); }

// Shaders, vertex formats and vertex buffers, then the platform service's built-ins (which
// start the service first).
void RegisterShadersGroup()
{
    Shader_RegisterBuiltins();
    VertexFormat_RegisterBuiltins();
    VertexBuffer_RegisterBuiltins();
    InitSteamFunctions();
}

// The file group's rows that are built so far: the JSON, CSV and zip
// built-ins, which close the group.
void RegisterFileGroup()
{
    File_RegisterFunctions();
    // These rows are registered after `File_RegisterFunctions`, so they take the indices that
    // close the file group; every row passes `true` as the last argument.
    for (int32_t i = 0; i < JsonCsvZipBuiltins.count; ++i)
        Function_Register(JsonCsvZipBuiltins.entries[i].name, JsonCsvZipBuiltins.entries[i].function,
                          JsonCsvZipBuiltins.entries[i].argc, true);
}

// The engine maker's group, closed by the room-layer family.
void RegisterVexaGroup()
{
    Function_Vexa_Register();
    Layer_RegisterBuiltins();
}

// The groups in the order that fixes every built-in's index. Groups whose
// subsystem is not in this build have no registrar yet.
const BuiltinGroup kBuiltinGroups[] = {
    {"HighScore..", Highscore_Load},
    {"Game..", Function_Game_Register},
    {"Math..", Function_Math_Register},
    {"Graphic..", RegisterGraphics},
    {"Action..", Function_Action_Register},
    {"File..", RegisterFileGroup},
    {"Resource..", InitResourceFunctions},
    {"Interaction..", Function_Interaction_Register},
    {"3D..", RegisterD3DGroup},
    {"Particle..", InitParticleFunctions},
    {"Misc..", Function_Misc_Register},
    {"DS..", InitDataStructuresFunctions},
    {"Sound..", InitSoundFunctions},
    {"Physics..", InitPhysicsFunctions},
    {"Gamepad..", Gamepad_RegisterBuiltins},
    {"Buffers..", RegisterBufferFunctions},
    {"Networking..", InitNetworkingFunctions},
    {"Shaders..", RegisterShadersGroup},
    {"", InitPushFunctions},  // announces itself, before the engine maker's group
    {"Vexa..", RegisterVexaGroup},
};

// Run globals at their start values.
void Run_InitGlobals()
{
    Run_Running = 0;
    Run_DebuggerPaused = false;
    Run_QuitRequested = false;
    Run_StoppedAfterCreationCode = false;
    Run_DrawEnabled = true;
    Run_RoomChangeCode = ROOM_CHANGE_NONE;
    Run_CurrentRoomIndex = -1;
    Run_Health = 100.0;
    // `Runner_ResetGlobals` clears these three captions when a pass ends; they get their start
    // text again here.
    Run_CaptionScore = "Score: '";
    Run_CaptionLives = "Lives: ";
    Run_CaptionHealth = "Health: ";
}

// Running out of memory is fatal: nothing after a failed allocation can be
// trusted to go on.
void Announce(const char* label) { DebugConsole->Output("%s", label); }

// A start-up step after the load failed: the run never starts, and the
// pass ends through the normal shut-down with exit code 1.
void FailStartup(const char* what)
{
    // This only records the failure; each caller returns right after it, so later steps never run
    // and the shut-down sees exit code 1.
    MainConsole->Output("Start-up failed: %s\n", what);
    Run_ExitCode = 1;
}

// For example, a folder of "games/a" gives "games/a/splash.png", and "games/a/" is not given a
// second slash. `Splash_IsAvailable` refuses an empty folder before this path is used.
std::string SplashPath()
{
    std::string folder = Wad_GameFolder();
    if (!folder.empty() && folder.back() != '/')
        folder.push_back('/');
    return folder + "splash.png";
}

// The file bytes stay here between frames, so the image is read only once per show. `g_splashRead`
// is set even when the read fails, so a missing file is not retried on each frame.
uint8_t* g_splashFile = nullptr;
uint32_t g_splashSize = 0;
bool g_splashRead = false;

// PNG stores its sizes with the most significant byte first, so the bytes 00 00 01 00 give 256.
uint32_t BigEndian32(const uint8_t* at)
{
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}

}  // namespace

// The count comes from the array itself, which has 20 rows, so adding a row needs no other change.
int32_t Startup_BuiltinGroupCount() { return int32_t(sizeof(kBuiltinGroups) / sizeof(kBuiltinGroups[0])); }
// There is no range check, so the caller must keep `index` between 0 and
// `Startup_BuiltinGroupCount() - 1`.
const BuiltinGroup& Startup_BuiltinGroup(int32_t index) { return kBuiltinGroups[index]; }

// Each label is printed before its registrar runs, so the debug console shows which group was
// being registered if a registrar stops the process. The one empty label prints nothing.
void InitKWLFunctions()
{
    for (const BuiltinGroup& group : kBuiltinGroups) {
        DebugConsole->Output("%s", group.label);
        Call(group.registrar);
    }
    DebugConsole->Output("Fini\n");
}

bool Runner_InitSubsystems()
{
    // Objects are sized anew by each game's variable tables.
    ScriptRuntime_SetInstanceSlotCount(0);
    EmbeddedImages_Install();
    Timing_Init();
    CRC32_BuildTable();
    // `sizeof` covers the whole table only because `PointerTable_Window` is an array, not a
    // pointer.
    memset(PointerTable_Window, 0, sizeof(PointerTable_Window));
    Runner_InitTempDir();
    Code_Constant_RegisterBuiltins(Game_NewObjectModel(), CommandLine_Options.steam);
    Variable_BuiltIn_Init();
    Window_ResetDefaults();
    Draw_ResetCirclePrecision();
    Particle_ResetTables();
    Run_InitGlobals();
    Splash_ResetSettings();
    Highscore_Init();
    Step_ClearPendingLists();
    Camera_RegisterBuiltins();
    Startup_LinkLayers();
    EventPump_ProcessMessages();
    return true;
}

void StartupSequence()
{
    // The links are checked before anything is created, so a missing one ends the pass with only
    // exit code 1 and a console line. `what` keeps the text alive for the call.
    if (const char* missing = Startup_MissingLink()) {
        const std::string what = std::string(missing) + " was not made";
        FailStartup(what.c_str());
        return;
    }
    Announce("Create Error Form\n");
    ErrorForm_Create();
    DebugConsole->Output("\n***************************************\n"
                         "*     Vexa Games Runner v%d.%d(%d)[r%d]    *\n"
                         "***************************************\t \n",
                         1, 0, 999, 32908);
    MemoryManager_InitMutex();
    // `Runner_ExitAfterFatal` takes the run down only on the thread marked here, so the mark must
    // come before the load, which is the first step that can fail.
    Thread_MarkMain(true);
    const char* gameFile = CommandLine_Options.gameFileGiven ? CommandLine_Options.gameFile.c_str() : nullptr;
    // A null name lets `RunnerLoadGame` pick the default game file when the command line gave
    // none.
    if (!RunnerLoadGame(gameFile)) {
        Wad_ReportLoadFailure();
        return;
    }
    Announce("Get Resolution\n");
    // The window size comes from the prescanned header, so both checks must pass before
    // `Window_Create` reads `GameHeader`.
    if (!Wad_PrescanChunks(Wad_Image, Wad_Length) || !GameHeader_CheckWindowSize()) {
        Wad_ReportLoadFailure();
        return;
    }
    Announce("Create Window\n");
    if (!Window_Create(int32_t(GameHeader.windowWidth), int32_t(GameHeader.windowHeight))) {
        FailStartup("the game window could not be created");
        return;
    }
    Announce("Init Graphics\n");
    if (!Graphics_InitDevice()) {
        FailStartup("the graphics device could not be started");
        return;
    }
    Announce("IO Init\n");
    IO_Init();
    Announce("Process Messages\n");
    EventPump_ProcessMessages();
    Announce("Splash!\n");
    Splash_Show();
    Announce("Start Frame\n");
    Start_Frame();
    Announce("Part Create Textures\n");
    Particle_CreateTextures();
    Announce("Debug Init Remote Interface\n");
    Announce("VM Init\n");
    Debug_ClearBreakpoints();
    Announce("Create Score Form\n");
    Announce("Create Load Form\n");
    Announce("Do The Work\n");
    // A game that cannot be loaded or prepared must not look like a run
    // that ended normally.
    if (!Runner_DoTheWork() && Run_ExitCode == 0)
        Run_ExitCode = 1;
    // Skeleton errors are reported even when `Runner_DoTheWork` failed part way.
    Startup_ReportSkeletonErrors(Skeleton_ErrorCount());
}

void Startup_ReportSkeletonErrors(int32_t count)
{
    if (count <= 0)
        return;
    // The 128 extra bytes hold the fixed text around the last error. `snprintf` cuts anything
    // longer rather than overrunning.
    char text[SKELETON_ERROR_SIZE + 128];
    snprintf(text, sizeof text,
             "Spine Errors Detected: %d errors found - last error:\n%s\n see console output for further errors",
             count, Skeleton_ErrorBuffer);
    Error_ShowMessage(text, true);
}

bool Runner_DoTheWork()
{
    // The random generator is seeded from the clock on each pass.
    srand(unsigned(time(nullptr)));
    CRC32_BuildTable();
    if (!LoadGameData()) {
        MainConsole->Output("Failed to load the game\n");
        // The load failure is reported only when the data-file layer marked it as one; other
        // failures leave only the console line.
        if (Wad_LoadFailed())
            Wad_ReportLoadFailure();
        return false;
    }
    DebugConsole->Output("PrepareGame()\n");
    if (!PrepareGame())
        return false;
    // A negative port means no debugger. A port that cannot be opened stops the start as a
    // failure.
    if (CommandLine_Options.debuggerPort >= 0 && !Debug_OpenServer(CommandLine_Options.debuggerPort))
        return false;
    DebugConsole->Output("Run_Start\n");
    Run_Start();
    Audio_PostSystemStatus();
    return true;
}

bool Splash_PngSize(const uint8_t* file, uint32_t size, uint32_t* width, uint32_t* height)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A PNG needs 24 bytes here: the 8-byte signature, then the first chunk's 4-byte length and
    // 4-byte type, which must be IHDR, then the width at offset 16 and the height at offset 20.
    if (file == nullptr || size < 24 || memcmp(file, kSignature, 8) != 0 || memcmp(file + 12, "IHDR", 4) != 0)
        return false;
    *width = BigEndian32(file + 16);
    *height = BigEndian32(file + 20);
    return *width > 0 && *height > 0;
}

SplashRect Splash_Fit(float windowWidth, float windowHeight, float imageWidth, float imageHeight)
{
    // Any zero or negative size leaves the image filling the whole window.
    SplashRect rect{0.0f, 0.0f, windowWidth, windowHeight};
    if (windowWidth <= 0.0f || windowHeight <= 0.0f || imageWidth <= 0.0f || imageHeight <= 0.0f)
        return rect;
    const float windowAspect = windowWidth / windowHeight;
    const float imageAspect = imageWidth / imageHeight;
    // With a 1920 × 1080 window (aspect about 1.78) and a 1000 × 1000 image (aspect 1), the margin
    // is (1 − 1/1.78) × 0.5 × 1920 ≈ 420. The image spans 420 to 1500, which is 1080 wide, the
    // window's height. Equal aspects leave the full window.
    if (windowAspect > imageAspect) {
        const float margin = (1.0f - imageAspect / windowAspect) * 0.5f * windowWidth;
        rect.left = margin;
        rect.right = windowWidth - margin;
    } else if (windowAspect < imageAspect) {
        const float margin = (1.0f - windowAspect / imageAspect) * 0.5f * windowHeight;
        rect.top = margin;
        rect.bottom = windowHeight - margin;
    }
    return rect;
}

bool Splash_IsAvailable()
{
    if (Wad_GameFolder()[0] == 0)
        return false;
    // Opened as the image is read later: beneath the game's folder and never
    // waiting on a pipe put in the image's place.
    return File_CanOpen(SplashPath());
}

void Splash_Draw(int32_t frame)
{
    // -1 frees both the decoded image and the file bytes and clears the read flag, so a later show
    // reads the file again.
    if (frame < 0) {
        Splash_FreeImage();
        MemoryManager_Free(g_splashFile);
        g_splashFile = nullptr;
        g_splashSize = 0;
        g_splashRead = false;
        return;
    }
    const bool first = !g_splashRead;
    if (first) {
        g_splashRead = true;
        g_splashFile = Wad_ReadFile(SplashPath().c_str(), &g_splashSize);
    }
    uint32_t width = 0, height = 0;
    // When the bytes are missing or are not a PNG, nothing is drawn and the cleared frame stays
    // black.
    if (Splash_PngSize(g_splashFile, g_splashSize, &width, &height)) {
        const SplashRect rect = Splash_Fit(float(GameWindow.clientWidth), float(GameWindow.clientHeight),
                                           float(width), float(height));
        Splash_DrawImage(g_splashFile, g_splashSize, GameWindow.clientWidth, GameWindow.clientHeight, rect.left,
                         rect.top, rect.right, rect.bottom);
    }
    // The first frame only reads and draws the image. Each later frame with a loaded file pauses,
    // so the five frames of `Splash_Show` keep the image up for four pauses.
    if (!first && g_splashFile != nullptr)
        Timing_SleepPrecise(500000);
}

void Splash_Show()
{
    // Headless runs and games without a splash file skip the splash entirely, without a frame.
    if (CommandLine_Options.headlessNoSplash || !Splash_IsAvailable())
        return;
    // The image is scaled to the window: smoothed, whatever the game asks.
    const bool interpolation = RenderState_GetInterpolation();
    RenderState_SetInterpolation(true);
    for (int32_t frame = 0; frame < 5; ++frame) {
        Start_Frame();
        Graphics_Clear(0xFF000000u, 1.0f, 0, Clear_Colour);
        Splash_Draw(frame);
        End_Frame(true);
        EventPump_ProcessMessages();
    }
    RenderState_SetInterpolation(interpolation);
    // The image is released only after the loop, because each frame draws from the same buffer.
    Splash_Draw(-1);
}
