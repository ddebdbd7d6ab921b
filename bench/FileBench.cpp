// Digests, zlib, typed buffer writes, the save file's ini round trip and
// small files written and read by name in the save area.
// bench/files/compare.sh runs the digests against md5sum and sha1sum and
// zlib against python3 on the same data.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runner/core/MemoryManager.h"
#include "runner/data/GameHeader.h"
#include "runner/run/CommandLine.h"
#include "runner/core/ProgramPaths.h"
#include "runner/support/Digest.h"
#include "runner/support/IBuffer.h"
#include "runner/support/IniFile.h"
#include "runner/support/LoadSave.h"

namespace {

// The bytes come from a fixed-seed linear congruential sequence, each byte the state's bits 16 to
// 23, so every run digests and writes the same data. The one static vector is rebuilt only when
// the size changes, so a call with another size overwrites what an earlier caller's reference
// sees.
const std::vector<uint8_t>& Data(size_t size)
{
    static std::vector<uint8_t> data;
    if (data.size() != size) {
        data.resize(size);
        uint32_t x = 12345;
        for (uint8_t& byte : data) {
            x = x * 1103515245u + 12345u;
            byte = uint8_t(x >> 16);
        }
    }
    return data;
}

void BM_MD5(benchmark::State& state)
{
    const std::vector<uint8_t>& data = Data(size_t(state.range(0)));
    for (auto _ : state) {
        // A fresh context each pass digests the whole buffer from the initial state, and reading
        // the digest after Final keeps the work from being optimised away.
        MD5Context context;
        MD5_Init(&context);
        MD5_Update(&context, data.data(), data.size());
        MD5_Final(&context);
        benchmark::DoNotOptimize(context.digest);
    }
    // Bytes per pass times passes gives the throughput: at 100 << 20 that is 104857600 bytes a
    // pass.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_MD5)->Arg(100 << 20)->Unit(benchmark::kMillisecond);

void BM_SHA1(benchmark::State& state)
{
    const std::vector<uint8_t>& data = Data(size_t(state.range(0)));
    for (auto _ : state) {
        SHA1Context context;
        SHA1_Init(&context);
        SHA1_Update(&context, data.data(), data.size());
        SHA1_Final(&context);
        benchmark::DoNotOptimize(context.hash);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SHA1)->Arg(100 << 20)->Unit(benchmark::kMillisecond);

// Text-like data (the save file's kind of content) of `size` bytes.
Buffer_Standard* TextBuffer(int64_t size)
{
    // The line repeats every line.size() bytes, and each byte is raised by 0, 1 or 2 in turn every
    // 977 bytes (for i = 1954, (1954 / 977) % 3 = 2), so the text is not one exact repetition. The
    // caller owns the returned buffer and deletes it.
    auto* buffer = new Buffer_Standard(size, BUFFER_KIND_FIXED, 1);
    const std::string line = "key42=\"UGxheWVyIHByb2dyZXNzIDEyMzQ1Njc4OQ==\"\r\n";
    for (int64_t i = 0; i < size; ++i)
        buffer->data[i] = uint8_t(line[size_t(i) % line.size()] + (i / 977) % 3);
    buffer->usedSize = size;
    return buffer;
}

void BM_BufferCompress(benchmark::State& state)
{
    Buffer_Standard* buffer = TextBuffer(state.range(0));
    for (auto _ : state) {
        int64_t size = 0;
        // The packed block comes back from the memory manager and is freed each pass, so blocks do
        // not pile up over the iterations.
        uint8_t* packed = buffer->Compress(0, -1, &size);
        MemoryManager_Free(packed);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    delete buffer;
}
BENCHMARK(BM_BufferCompress)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

void BM_BufferDecompress(benchmark::State& state)
{
    Buffer_Standard* buffer = TextBuffer(state.range(0));
    int64_t size = 0;
    // The data is packed once outside the loop, so only Decompress is timed; usedSize is set to
    // the packed length after wrapping.
    uint8_t* packed = buffer->Compress(0, -1, &size);
    Buffer_Standard compressed;
    compressed.WrapMemory(packed, size, BUFFER_KIND_FIXED, 1, true);
    compressed.usedSize = size;
    for (auto _ : state) {
        int64_t inflated = 0;
        uint8_t* out = compressed.Decompress(&inflated);
        MemoryManager_Free(out);
    }
    // Throughput counts the unpacked size, state.range(0), as the compress bench does, so the two
    // rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    delete buffer;
}
BENCHMARK(BM_BufferDecompress)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

RValue Number(double x)
{
    RValue v;
    v.val = x;
    v.flags = 0;
    v.kind = VALUE_NUMBER;
    return v;
}

template <int32_t Type>
void BM_GrowBufferWrite(benchmark::State& state)
{
    // Every write stores the same number 7; Type picks its encoding, one byte for BUFFER_U8 or
    // eight for BUFFER_F64.
    const RValue value = Number(7);
    for (auto _ : state) {
        // Each pass starts from a one-byte grow buffer, so every enlargement up to 1 << 20 writes
        // is inside the timing.
        Buffer_Standard buffer(1, BUFFER_KIND_GROW, 1);
        for (int64_t i = 0; i < state.range(0); ++i)
            buffer.Write(Type, value);
        benchmark::DoNotOptimize(buffer.data);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK_TEMPLATE(BM_GrowBufferWrite, BUFFER_U8)->Arg(1 << 20);
BENCHMARK_TEMPLATE(BM_GrowBufferWrite, BUFFER_F64)->Arg(1 << 20);

template <typename T>
void BM_VectorPushBack(benchmark::State& state)
{
    // A std::vector without reserve is the baseline for the grow-buffer writes, with the same
    // counts and element sizes.
    for (auto _ : state) {
        std::vector<T> vector;
        for (int64_t i = 0; i < state.range(0); ++i)
            vector.push_back(T(7));
        benchmark::DoNotOptimize(vector.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK_TEMPLATE(BM_VectorPushBack, uint8_t)->Arg(1 << 20);
BENCHMARK_TEMPLATE(BM_VectorPushBack, double)->Arg(1 << 20);

// A game in a temporary folder with a save area of its own, entered for
// the life of the object.
class BenchSaveArea {
public:
    BenchSaveArea()
    {
        char pattern[] = "/tmp/file-bench-XXXXXX";
        // mkdtemp replaces the XXXXXX in place, and root_ takes the made path.
        root_ = mkdtemp(pattern);
        std::filesystem::create_directories(root_ + "/game");
        setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
        CommandLine_Options.gameFile = root_ + "/game/data.win";
        GameHeader.gameName = "FileBench";
        // Main_ResetPaths runs after the environment, the game file and the name are set, so it
        // works from the new values.
        Main_ResetPaths();
        cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(root_ + "/game");
    }
    ~BenchSaveArea()
    {
        // The working folder is restored before the tree is removed. The name is then cleared and
        // the paths reset again, so later benches do not keep the deleted folder.
        std::filesystem::current_path(cwd_);
        std::filesystem::remove_all(root_);
        GameHeader.gameName = nullptr;
        Main_ResetPaths();
    }

private:
    std::string root_;
    std::string cwd_;
};

// ini_open / ini_close of a 200-key save.sav.
void BM_IniRoundTrip(benchmark::State& state)
{
    // The 200 keys are written once before timing. Each pass then opens the file, changes key7 and
    // saves it, switching between two values, so every save writes a changed file.
    const BenchSaveArea area;
    {
        CIniFile* ini = CIniFile::OpenSaved("save.sav");
        for (int k = 0; k < 200; ++k)
            ini->SetValue("save", ("key" + std::to_string(k)).c_str(), "UGxheWVyIHByb2dyZXNzIDEyMzQ1Njc4OQ==");
        ini->Save();
        delete ini;
    }
    int round = 0;
    for (auto _ : state) {
        CIniFile* ini = CIniFile::OpenSaved("save.sav");
        ini->SetValue("save", "key7", (round++ % 2) != 0 ? "MQ==" : "Mg==");
        ini->Save();
        delete ini;
    }
}
BENCHMARK(BM_IniRoundTrip)->Unit(benchmark::kMicrosecond);

// A small save written by name into a folder of the save area, as
// buffer_save and ini_close write it: the name resolved, the folder opened,
// a temporary file written, flushed and renamed over the old one.
void BM_SmallFileWrite(benchmark::State& state)
{
    const BenchSaveArea area;
    const std::vector<uint8_t>& data = Data(size_t(state.range(0)));
    for (auto _ : state) {
        // The same name is written on every pass, so each write after the first replaces the file.
        if (!LoadSave_WriteFile("slot/sub/f.bin", data.data(), data.size()))
            state.SkipWithError("the write failed");
    }
    // One item per call, so items per second is writes per second.
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SmallFileWrite)->Arg(256)->Unit(benchmark::kMicrosecond);

// The same file read back by name from the save area.
void BM_SmallFileRead(benchmark::State& state)
{
    const BenchSaveArea area;
    const std::vector<uint8_t>& data = Data(size_t(state.range(0)));
    // The file is written once before timing, and every read must answer exactly that many bytes.
    LoadSave_WriteFile("slot/sub/f.bin", data.data(), data.size());
    for (auto _ : state) {
        uint32_t size = 0;
        char* bytes = LoadSave_ReadSaveFile("slot/sub/f.bin", &size);
        if (bytes == nullptr || size != data.size())
            state.SkipWithError("the read failed");
        MemoryManager_Free(bytes);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SmallFileRead)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
