#pragma once
// The game's settings as the data file's header gives them: the byte-code
// version, names, window size, behaviour flags and option bits, the room
// order and the game speed. The data file's loader fills the record
// (runner/data/GameHeader.h); every layer, the core's console and text
// helpers included, reads it here.

#include <cstdint>
#include <vector>

// Info flag bits (+68).
constexpr uint32_t HEADER_FLAG_FULL_SCREEN = 0x1;
constexpr uint32_t HEADER_FLAG_STEAM = 0x1000;
constexpr uint32_t HEADER_FLAG_ROAMING_SAVES = 0x2000;
constexpr uint32_t HEADER_FLAG_SCRIPT_OBJECTS = 0x8000;

// Option bits (+112, 64 bits): the collision pair list is built for every
// object, not only where the collision tree cannot serve.
constexpr uint64_t HEADER_OPTION_COLLISION_PAIRS_ALWAYS = uint64_t(1) << 57;

// Header format numbers: GEN8 files, and GEN7 and GENL files.
constexpr int32_t HEADER_FORMAT_GEN8 = 800;
constexpr int32_t HEADER_FORMAT_GEN7 = 700;

struct GameHeaderInfo {
    const uint8_t* payload = nullptr;  // in the data image
    uint32_t payloadSize = 0;
    uint8_t debugByte = 0;
    uint8_t debugByteCopy = 0;
    uint8_t bytecodeVersion = 0;
    const char* gameName = nullptr;  // in the image
    char* configName = nullptr;      // owned copies
    char* projectName = nullptr;
    char* displayName = nullptr;
    uint32_t lastInstanceId = 0;
    uint32_t lastTileId = 0;
    uint32_t gameId = 0;
    uint32_t storedWords[4] = {};
    bool newObjectModel = false;  // +44 is 2 or more
    uint32_t windowWidth = 0;
    uint32_t windowHeight = 0;
    uint32_t infoFlags = 0;
    bool scriptObjects = false;  // info flag bit 15
    bool steam = false;
    uint64_t storedValue = 0;    // the +104 value
    uint64_t optionBits = ~uint64_t(0);
    uint32_t steamAppId = 0;
    uint32_t storedWord124 = 0;
    bool bytecode15 = false;     // version 15 or later: the newer code layouts
    int32_t formatNumber = 0;
    double gameSpeed = 0.0;
    const uint8_t* gameSpeedField = nullptr;  // in the image
    // The size the drawing code starts from.
    uint32_t displayWidth = 0;
    uint32_t displayHeight = 0;
    std::vector<int32_t> roomOrder;  // room indexes in play order
};

extern GameHeaderInfo GameHeader;

// The header's object-model flag: the newer object model is in use.
inline bool Game_NewObjectModel() { return GameHeader.newObjectModel; }

// The game's options from the data file's options chunk, read by
// runner/run/Options.h.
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
