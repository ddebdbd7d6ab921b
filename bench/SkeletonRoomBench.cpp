// A room of 200 animated skeleton instances (the runner tests' skeleton:
// two region-free slots, a bounding triangle, a one-second animation with
// an event), stepped and drawn by the real runner beside the program:
// `--fixed-step` runs frames without waiting and the GL driver draws off
// screen. The runner is started twice, for 60 and for 660 frames; the
// difference over 600 frames is the cost of a frame without start-up,
// reported in milliseconds against the 16.7 ms budget of 60 frames a
// second.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "../tests/skeleton/SkeletonFixture.h"
#include "tools/datafile/Assembler.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

constexpr int kInstances = 200;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;

datafile::DataFileDesc BuildRoom()
{
    datafile::DataFileDesc desc;
    desc.header.roomOrder = {0};
    desc.header.objectModel = 0;
    desc.header.windowWidth = 640;
    desc.header.windowHeight = 480;
    desc.header.lastInstanceId = 100000 + kInstances;
    desc.sprites = {skeleton_test::SkeletonSprite()};
    datafile::ObjectDesc object;
    object.name = "o_skel";
    object.sprite = 0;
    desc.objects = {object};
    datafile::RoomDesc room;
    room.name = "r0";
    room.width = 640;
    room.height = 480;
    room.speed = 60;
    for (int i = 0; i < kInstances; ++i)
        room.instances.push_back({.x = 16 + 32 * (i % 20), .y = 16 + 40 * (i / 20), .object = 0,
                                  .id = 100001 + i, .imageIndex = i % 60});
    desc.rooms = {room};
    // One code entry with instructions, so the file runs as byte code.
    desc.code.push_back(datafile::CodeDesc{.name = "kwl_Room_r0_Create"});
    desc.rooms[0]->creationCode = 0;
    datafile::Asm_AssembleAll(desc, {datafile::AsmSource{0, "push.d 0\nconv.d.v\npopz.v\n", "r0"}},
                              [](const std::string&) { return -1; });
    return desc;
}

std::string Folder()
{
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder(self, size_t(length > 0 ? length : 0));
    return folder.substr(0, folder.find_last_of('/'));
}

// Seconds the runner takes for `frames` frames of the game file.
double RunFrames(const std::string& runner, const std::string& game, int frames)
{
    const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + runner + "' -game '" + game +
                                "' -noerrors --fixed-step --frames " + std::to_string(frames) + " >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const auto end = std::chrono::steady_clock::now();
    if (status != 0)
        return -1;
    return std::chrono::duration<double>(end - start).count();
}

void SkeletonRoom(benchmark::State& state)
{
    const std::string folder = Folder();
    const std::string runner = folder + "/../runner", game = folder + "/skeleton_room.win";
    const std::vector<uint8_t> bytes = datafile::DataFile_Build(BuildRoom());
    std::ofstream(game, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    double ms = 0;
    for (auto _ : state) {
        const double shortRun = RunFrames(runner, game, 60), longRun = RunFrames(runner, game, 660);
        if (shortRun < 0 || longRun < 0) {
            state.SkipWithError("the runner did not run the room");
            break;
        }
        ms = (longRun - shortRun) * 1000.0 / 600.0;
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["ms_per_frame"] = ms;
    state.counters["budget_share"] = ms / kFrameBudgetMs;
    unlink(game.c_str());
}
BENCHMARK(SkeletonRoom)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
