// sprite_add of a PNG: the whole per-call cost (read, decode, strip cut,
// textures and page entries, bounding box, masks) against libpng's own
// decode of the same file, and a small strip of frames. The files are made
// once in a temporary game folder.
#include <benchmark/benchmark.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "runner/core/MemoryManager.h"
#include "runner/data/GameHeader.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/TextureTable.h"
#include "runner/net/SpriteAdd.h"
#include "runner/run/CommandLine.h"
#include "runner/core/ProgramPaths.h"

namespace {

// Holds the temporary game folder. The constructor points the game file, the data home and the
// game name into it, recomputes the paths, and writes both PNGs; the destructor removes the
// folder.
struct Folder {
    Folder()
    {
        char pattern[] = "/tmp/sprite-add-bench-XXXXXX";
        // mkdtemp fills in the XXXXXX of the local array, and root copies the result before the
        // array goes out of scope.
        root = mkdtemp(pattern);
        CommandLine_Options.gameFile = root + "/data.win";
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        GameHeader.gameName = "SpriteAddBench";
        // Must run after the game file, data home and name are set, so the derived paths use the
        // new values.
        Main_ResetPaths();
        MakePng("big.png", 2048, 2048);
        // Sixteen 64 x 64 frames side by side make the strip that BM_SpriteAddStrip16 cuts.
        MakePng("strip.png", 64 * 16, 64);
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    void MakePng(const char* name, int w, int h)
    {
        std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
        uint32_t seed = 12345;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            seed = seed * 1103515245u + 12345u;
            // Columns 0 to 8 of every 64-column block are transparent. Column 70 gives 70 % 64 =
            // 6, which is transparent; column 73 gives 9, which is solid.
            const bool solid = ((i / 4) % size_t(w)) % 64 > 8;  // transparent margins, like sprite art
            rgba[i] = uint8_t(seed >> 8);
            rgba[i + 1] = uint8_t(seed >> 16);
            rgba[i + 2] = uint8_t(i / 4096);
            rgba[i + 3] = solid ? 255 : 0;
        }
        uint8_t* data = nullptr;
        uint32_t size = 0;
        Image_EncodePNG(rgba.data(), w, h, &data, &size);
        FILE* out = std::fopen((root + "/" + name).c_str(), "wb");
        std::fwrite(data, 1, size, out);
        std::fclose(out);
        // The encoded buffer comes from the runner's allocator and goes back to it.
        MemoryManager_Free(data);
    }
    std::string root;
};

Folder& TheFolder()
{
    // A function-local static, so the files are made on the first call from any benchmark and
    // removed at program exit.
    static Folder folder;
    return folder;
}

// Each iteration adds and then deletes the sprite, so the sprite table does not grow. Reading
// frameCount keeps the add from being optimised away.
void AddAndDelete(benchmark::State& state, const char* name, int frames)
{
    TheFolder();
    Sprite_Init();
    for (auto _ : state) {
        const int32_t index = Sprite_AddFile(name, frames, false, false, false, false, 0, 0);
        if (index < 0) {
            state.SkipWithError("sprite_add failed");
            break;
        }
        benchmark::DoNotOptimize(Sprite_Get(index)->frameCount);
        Sprite_Delete(index);
    }
    // Sprites and textures are freed so the next benchmark starts with empty tables.
    Sprite_FreeAll();
    Texture_FreeAll();
}

void BM_SpriteAdd2048(benchmark::State& state) { AddAndDelete(state, "big.png", 1); }
BENCHMARK(BM_SpriteAdd2048)->Unit(benchmark::kMillisecond);

void BM_SpriteAddStrip16(benchmark::State& state) { AddAndDelete(state, "strip.png", 16); }
BENCHMARK(BM_SpriteAddStrip16)->Unit(benchmark::kMillisecond);

// The anchor: libpng's simplified API reading the same 2,048 x 2,048 file
// into RGBA, nothing else.
void BM_LibpngDecode2048(benchmark::State& state)
{
    const std::string path = TheFolder().root + "/big.png";
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) {
            state.SkipWithError("libpng could not open the file");
            break;
        }
        image.format = PNG_FORMAT_RGBA;
        // The size is taken after the format is set to RGBA, so it is width times height times 4.
        // After the first round the resize keeps the same buffer.
        pixels.resize(PNG_IMAGE_SIZE(image));
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_LibpngDecode2048)->Unit(benchmark::kMillisecond);

}  // namespace
