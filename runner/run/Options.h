#pragma once
// The game's options from the data file's options chunk ("OPTN"), in
// either of its two layouts, with the constants it carries.
//
// `Options_Defaults` gives every option its start value when the data
// file's chunks are processed; `Options_Load` then reads the chunk. Every
// offset in the chunk is checked against the data image: a damaged chunk
// ends the load with a message, never a read outside the image. Main
// thread only.

#include <cstdint>

struct WadChunk;

struct GameOptions {
    bool fullScreen = false;  // forced off by "-inawindow"
    bool flag1 = false;
    int32_t audioSetting = 0;
    bool flag3 = false;
    bool showCursor = true;
    int32_t scale = 100;
    bool flag5 = false;
    bool flag6 = false;
    uint32_t windowColour = 0xFFFFFF;
    bool changeDisplayMode = false;
    int32_t colourDepth = 0;  // 1 16 bits, 2 32 bits
    int32_t resolution = 0;   // 1 320x240 ... 6 1600x1200
    int32_t frequency = 0;    // 1 60 Hz ... 5 120 Hz
    bool flag8 = false;
    int32_t vertexSync = 0;
    bool altEnterFullScreen = true;
    bool keyFlags[5] = {true, true, true, true, true};
    int32_t priority = 0;
    bool freezeWhenInactive = false;
    bool progressFlag = true;
    const uint8_t* loadingImage = nullptr;  // in the data image, or null
    bool flag17 = false;
    int32_t loadingValue = 1;
    int32_t loadingAlpha = 255;
    bool flag18 = false;
    bool flag20 = false;
    bool everyErrorFatal = false;
    bool flag22 = false;
    bool flag23 = false;
    bool flag24 = false;
    bool flag25 = false;
    bool collisionTree = false;
    bool collisionSecond = false;
    bool fileAccess = false;
    // Set by the constants "VersionMajor" and "VersionMinor".
    int32_t versionMajor = 0;
    int32_t versionMinor = 0;
    // "@@DrawColour": the configured default draw colour; false until set.
    bool drawColourGiven = false;
    uint32_t drawColour = 0xFFFFFFFF;
};

extern GameOptions Options_Game;

// Every option to its start value; no constants; error dialogs allowed
// again.
void Options_Defaults();

// The options chunk reader. False, with the load error set, for a flagged
// layout of another version, a payload too short for its layout or its
// constants, or a text offset outside the image.
bool Options_Load(const WadChunk& chunk);

// The constants the chunk carries for the game (the runner's own "@@"
// settings excluded), in order: names and value texts, in the image.
int32_t Options_ConstantCount();
const char* Options_ConstantName(int32_t index);
const char* Options_ConstantValue(int32_t index);
// Defines every constant name in order; false at the first failure.
bool Options_PrepareConstants();

// The display mode the options ask to test: false when none.
bool Options_DisplayModeRequest(int32_t* resolution, int32_t* frequency, int32_t* depth);


