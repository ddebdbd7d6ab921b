#pragma once
// The --screenshot file of a runner test: a path beside the test program
// (so parallel test programs never share one) and its pixels read back.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/graphics/Image.h"

// RGBA rows, top first; width and height -1 when no picture was read.
struct ScreenshotPixels {
    int32_t width = -1, height = -1;
    std::vector<uint8_t> pixels;
    const uint8_t* Rgba(int x, int y) const { return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
};

// NAME.png beside the test program, with any file a previous run left
// removed, so a run that saves nothing is not read as a picture.
inline std::string Screenshot_Path(const std::string& name)
{
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string program(self, size_t(length > 0 ? length : 0));
    const std::string path = program.substr(0, program.find_last_of('/')) + "/" + name + ".png";
    std::remove(path.c_str());
    return path;
}

// Decodes the PNG at `path`, then deletes the file.
inline ScreenshotPixels Screenshot_Read(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ScreenshotPixels shot;
    if (const uint8_t* pixels = Image_DecodePNG(png.data(), uint32_t(png.size()), &shot.width, &shot.height, false))
        shot.pixels.assign(pixels, pixels + size_t(shot.width) * size_t(shot.height) * 4);
    Image_FreeDecoded();
    unlink(path.c_str());
    return shot;
}
