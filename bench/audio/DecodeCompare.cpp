// Decoding a whole Ogg Vorbis file: the engine's decoder (Tremor, as sounds
// marked for it are decoded at preparation) against the Debian `oggdec`
// on the same file. Prints both CPU times and the ratio.
//
//   bench_audio_decode FILE.ogg [REPEATS]
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "runner/core/Console.h"
#include "runner/sound/AL.h"
#include "runner/sound/ALContext.h"
#include "runner/sound/AudioRecords.h"
#include "runner/sound/OggAudio.h"
#include "runner/sound/Panning.h"
#include "runner/sound/device/ALCDevice.h"

namespace {

// Reads the given clock and joins its seconds and nanoseconds into one double; with
// CLOCK_THREAD_CPUTIME_ID it counts only the CPU time of this thread, so the decoder is timed by
// work done, not by wall time.
double CpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// User plus system time of all children this process has waited for, summed over every child so
// far, so the oggdec cost is the difference taken across the fork loop.
double ChildrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE.ogg [REPEATS]\n", argv[0]);
        return 2;
    }
    // Five repeats unless a count is given.
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty vector covers both a file that cannot be opened and one with no bytes.
    if (bytes.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    DummyConsole quiet;
    // All three consoles are silenced so decoder messages add no output time to the measurement.
    MainConsole = DebugConsole = OutputConsole = &quiet;
    // The decode loop creates and deletes AL buffers, so a context built on this device is made
    // current before it.
    ALCdevice_struct device;
    ALCdevice_SetupPanning(&device);
    ALCcontext* context = ALCcontext_Create(&device);
    ALCcontext_MakeCurrent(context);

    CAudioSound sound;
    sound.fileName = argv[1];
    sound.oggData = bytes.data();
    sound.oggSize = uint32_t(bytes.size());
    double begin = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < repeats; ++i) {
        // Each repeat decodes the whole file into a new buffer, which is deleted at once so
        // repeats do not hold one another's memory.
        ALuint buffer = OggAudio_Decompress(&sound);
        alBufferOwnData(buffer);
        alDeleteBuffers(1, &buffer);
    }
    double tremor = (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - begin) / repeats;

    double before = ChildrenCpuSeconds();
    for (int i = 0; i < repeats; ++i) {
        pid_t child = fork();
        // In the child: if exec fails, _exit(127) leaves without running the parent's exit
        // handlers, and the nonzero status makes the parent report the failure.
        if (child == 0) {
            execlp("oggdec", "oggdec", "-Q", "-o", "/dev/null", argv[1], static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        // Only children that have been waited for show in RUSAGE_CHILDREN, so each one is reaped
        // before the next starts.
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "oggdec failed (vorbis-tools installed?)\n");
            return 1;
        }
    }
    double oggdec = (ChildrenCpuSeconds() - before) / repeats;
    // A ratio above 1 means the engine's decoder is slower; for example 0.30 s against 0.20 s
    // prints 1.50.
    std::printf("decode %s: Tremor %.4f s, oggdec %.4f s, ratio %.2f\n", argv[1], tremor, oggdec, tremor / oggdec);
    ALCcontext_MakeCurrent(nullptr);
    ALCcontext_Destroy(context);
    return 0;
}
