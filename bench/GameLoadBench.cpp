// The game's own data.win (built from content/ beside the program) from the
// start of the load to the end of the first frame, through the real
// start-up: command line, subsystems, the start-up sequence (load, the
// code link's check of every routine, preparation, the first room) and one
// frame drawn off screen. Anchor: LoadBench, the load of a writer-made file
// of about 5 MB.
#include <benchmark/benchmark.h>
#include <SDL.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "runner/core/CodeLink.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Frame.h"
#include "runner/run/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/run/Shutdown.h"
#include "runner/run/Startup.h"

namespace {

void BM_GameLoadToFirstFrame(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Video stays up between runs, as the tests keep it: the GL driver is
    // loaded once, not once per iteration.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_GL_LoadLibrary(nullptr);
    }
    for (auto _ : state) {
        CodeLink_Current = nullptr;
        ParseCommandLine(std::vector<std::string>{"runner", "-game", GAME_DATA_FILE}, false);
        if (!Runner_InitSubsystems()) {
            state.SkipWithError("the subsystems did not start");
            break;
        }
        FrameDisplay.pacing = false;
        StartupSequence();
        if (Run_Running != 1) {
            state.SkipWithError("the game did not start");
            break;
        }
        Run_Frame();
        state.PauseTiming();
        Run_End();
        Runner_StopIO();
        ShutdownRunner();
        Runner_ResetGlobals();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GameLoadToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
