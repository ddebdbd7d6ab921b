/*
 * Reads the game info header chunk into the shared GameHeader record, each field at a fixed
 * payload offset chosen by the byte-code version in payload[1]. GEN8_ReadStartup, the first-pass
 * reader, takes the names, game id, Steam flag, window, flags and versioned words; GEN8_Load, in
 * the second pass, takes the ids, window, room order and, from version 14, the game speed. Both
 * start with CheckSize, which compares the payload with the minimum size for its version, so later
 * field reads stay inside it. GEN8_Load tests newObjectModel, which only GEN8_ReadStartup sets, so
 * the start-up read must come first. The configuration, project and display names are copied and
 * freed by GameHeader_Reset; the game name points into the image.
 */
#include "runner/data/GameHeader.h"

#include <cstring>

#include "runner/core/CodeLink.h"
#include "runner/core/MemoryManager.h"
#include "runner/data/WadImage.h"
#include "runner/core/CommandLineOptions.h"
#include "runner/core/GameSpeed.h"
#include "runner/core/MainState.h"

namespace {

// Where the room order's count sits, by byte-code version; the indexes
// follow it.
struct RoomOrderPlace {
    uint8_t fromVersion;
    uint32_t countAt;
};
// The first row whose fromVersion is at most the version wins; for example, version 9 takes {8,
// 100}, so the count is at 100 and the indexes start at 104, while version 7 takes {0, 36}.
constexpr RoomOrderPlace kRoomOrderPlaces[] = {
    {14, 128}, {13, 124}, {12, 120}, {11, 112}, {10, 104}, {8, 100}, {0, 36},
};

// The payload size each version's fields need, newest first.
struct VersionSize {
    uint8_t fromVersion;
    uint32_t size;
};
// Read like kRoomOrderPlaces; for example, version 9 needs 72 bytes and version 14 or later needs
// 132.
constexpr VersionSize kHeaderSizes[] = {
    {14, 132}, {13, 124}, {12, 120}, {11, 112}, {10, 104}, {8, 72}, {0, 48},
};

constexpr uint32_t kGameSpeedGap = 40;  // bytes between the room order and the game speed

uint32_t MinimumSize(uint8_t version)
{
    // The last row starts at version 0, so every version finds a row.
    for (const VersionSize& row : kHeaderSizes)
        if (version >= row.fromVersion)
            return row.size;
    return 48;
}

bool CheckSize(const WadChunk& chunk)
{
    // Two bytes are needed because payload[1] holds the version.
    if (chunk.size < 2)
        return Wad_Fail(chunk.tag, "the header is %u bytes long", chunk.size);
    uint8_t version = chunk.payload[1];
    uint32_t needed = MinimumSize(version);
    if (chunk.size < needed)
        return Wad_Fail(chunk.tag, "a version %u header needs %u bytes, the chunk holds %u", version, needed,
                        chunk.size);
    return true;
}

uint32_t Field(const WadChunk& chunk, uint32_t at)
{
    // Relies on CheckSize having passed for the chunk's version to keep `at` + 4 inside the
    // payload.
    return Wad_U32At(chunk.payload + at);
}

// A name at a string offset of the header: none for offset 0; a damaged
// offset fails the load.
bool ReadName(const WadChunk& chunk, uint32_t at, const char* what, const char** name)
{
    uint32_t offset = Field(chunk, at);
    *name = nullptr;
    // *name is cleared first, so a zero offset leaves the field null rather than holding an
    // earlier name.
    if (offset == 0)
        return true;
    *name = Wad_String(offset);
    if (*name == nullptr)
        return Wad_Fail(chunk.tag, "the %s (offset %u) lies outside the file", what, offset);
    return true;
}

bool CopyName(const WadChunk& chunk, uint32_t at, const char* what, char** copy)
{
    const char* name = nullptr;
    if (!ReadName(chunk, at, what, &name))
        return false;
    // The previous copy is freed first, so reading the header again does not keep the old text.
    MemoryManager_Free(*copy);
    *copy = VM_CopyString(name);
    return true;
}

uint64_t Compose64(const WadChunk& chunk, uint32_t at)
{
    // The low word is sign-extended before the high word is OR-ed in.
    uint64_t low = uint64_t(int64_t(int32_t(Field(chunk, at))));
    // For example, a low word of 0x80000000 with a high word of 1 gives 0xFFFFFFFF80000000: the
    // extended high half is all ones and the OR cannot clear it.
    return low | uint64_t(Field(chunk, at + 4)) << 32;
}

uint32_t WindowFlags(uint32_t flags)
{
    // Asking for a window on the command line removes the full-screen bit whatever the header
    // says.
    if (CommandLine_Options.inAWindow)
        flags &= ~HEADER_FLAG_FULL_SCREEN;
    return flags;
}

void ReadWindow(const WadChunk& chunk)
{
    // Offsets 60 to 71 lie inside the 72-byte minimum that CheckSize demands from version 8.
    GameHeader.windowWidth = Field(chunk, 60);
    GameHeader.windowHeight = Field(chunk, 64);
    GameHeader.infoFlags = WindowFlags(Field(chunk, 68));
}

void ReadVersionedFields(const WadChunk& chunk, uint8_t version)
{
    // Fields of versions the header lacks keep their current values, except the option bits.
    if (version >= 11)
        GameHeader.storedValue = Compose64(chunk, 104);
    // Before version 12 every option bit reads as set.
    GameHeader.optionBits = version >= 12 ? Compose64(chunk, 112) : ~uint64_t(0);
    if (version >= 13)
        GameHeader.steamAppId = Field(chunk, 120);
    if (version >= 14)
        GameHeader.storedWord124 = Field(chunk, 124);
}

}  // namespace

bool GEN8_ReadStartup(const WadChunk& chunk)
{
    if (!CheckSize(chunk))
        return false;
    GameHeader.payload = chunk.payload;
    GameHeader.payloadSize = chunk.size;
    // The debug byte at payload[0] is stored twice, in both fields.
    GameHeader.debugByte = GameHeader.debugByteCopy = chunk.payload[0];
    uint8_t version = chunk.payload[1];
    GameHeader.bytecodeVersion = version;
    if (!CopyName(chunk, 8, "configuration name", &GameHeader.configName) ||
        !CopyName(chunk, 40, "project name", &GameHeader.projectName))
        return false;
    // The save area is named after the game: the files that built-in
    // registration reads from it (high scores, the achievement cache) need
    // it before the header is read in full.
    if (!ReadName(chunk, 4, "game name", &GameHeader.gameName))
        return false;
    GameHeader.gameId = Field(chunk, 20);
    // Headers before version 8 end before the info flags.
    bool steamGame = version >= 8 && (Field(chunk, 68) & HEADER_FLAG_STEAM) != 0;
    // Only ever set here, never cleared, so an earlier true survives a later header without the
    // flag.
    if (steamGame || Run_LaunchedByGame)
        GameHeader.steam = true;
    if (version >= 10 && Field(chunk, 100) != 0 &&
        !CopyName(chunk, 100, "display name", &GameHeader.displayName))
        return false;
    ReadVersionedFields(chunk, version);
    if (version >= 8) {
        ReadWindow(chunk);
        GameHeader.scriptObjects = (GameHeader.infoFlags & HEADER_FLAG_SCRIPT_OBJECTS) != 0;
        // The display size starts out equal to the window size.
        GameHeader.displayWidth = GameHeader.windowWidth;
        GameHeader.displayHeight = GameHeader.windowHeight;
    }
    GameHeader.formatNumber = HEADER_FORMAT_GEN8;
    GameHeader.bytecode15 = version >= 15;
    // The word at 44 is read as signed, so a value with the top bit set counts as below 2.
    GameHeader.newObjectModel = int32_t(Field(chunk, 44)) >= 2;
    return true;
}

bool Room_LoadOrder(const uint8_t* payload, uint32_t size, uint8_t version)
{
    GameHeader.roomOrder.clear();
    uint32_t countAt = 36;
    for (const RoomOrderPlace& row : kRoomOrderPlaces) {
        if (version >= row.fromVersion) {
            countAt = row.countAt;
            break;
        }
    }
    // For example, version 14 puts the count at 128, so the payload needs at least 132 bytes.
    if (size < countAt + 4)
        return Wad_Fail("GEN8", "the room order count lies past the header's end");
    uint32_t count = Wad_U32At(payload + countAt);
    // Written as a division so 4 * count cannot overflow; with a 132-byte version 14 header, (132
    // - 128 - 4) / 4 is 0, so any non-zero count fails.
    if (count > (size - countAt - 4) / 4)
        return Wad_Fail("GEN8", "the room order of %u rooms runs past the header's end", count);
    GameHeader.roomOrder.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        GameHeader.roomOrder[i] = Wad_S32At(payload + countAt + 4 + 4 * i);
    return true;
}

bool GEN8_Load(const WadChunk& chunk)
{
    if (!CheckSize(chunk))
        return false;
    // Any tag other than "GEN8" is taken as the older format.
    bool older = strcmp(chunk.tag, "GEN8") != 0;
    GameHeader.formatNumber = older ? HEADER_FORMAT_GEN7 : HEADER_FORMAT_GEN8;
    GameHeader.payload = chunk.payload;
    GameHeader.payloadSize = chunk.size;
    uint8_t version = chunk.payload[1];
    GameHeader.bytecodeVersion = version;
    if (!ReadName(chunk, 4, "game name", &GameHeader.gameName))
        return false;
    GameHeader.gameId = Field(chunk, 20);
    for (int i = 0; i < 4; ++i)
        GameHeader.storedWords[i] = Field(chunk, 24 + 4 * i);
    GameHeader.lastInstanceId = Field(chunk, 12);
    GameHeader.lastTileId = Field(chunk, 16);
    if (version >= 8)
        ReadWindow(chunk);
    if (!Room_LoadOrder(chunk.payload, chunk.size, version))
        return false;
    if (version >= 14 && GameHeader.newObjectModel) {
        // The speed follows the room indexes and a 40-byte gap; for example, 3 rooms put it at 132
        // + 12 + 40 = 184, so 188 bytes are needed.
        uint64_t at = 132 + 4 * uint64_t(GameHeader.roomOrder.size()) + kGameSpeedGap;
        if (at + 4 > chunk.size)
            return Wad_Fail(chunk.tag, "the game speed lies past the header's end");
        float fps = 0.0f;
        // memcpy reads the float wherever it sits, aligned or not; gameSpeedField keeps its place
        // in the payload.
        memcpy(&fps, chunk.payload + at, sizeof fps);
        GameHeader.gameSpeed = double(fps);
        GameHeader.gameSpeedField = chunk.payload + at;
        GameSpeed.SetFPS(GameHeader.gameSpeed);
    }
    return true;
}

bool GameHeader_CheckWindowSize()
{
    if (GameHeader.bytecodeVersion < 8)
        return Wad_Fail("GEN8", "a version %u header holds no window size (the window width and height come with "
                        "version 8)", GameHeader.bytecodeVersion);
    const struct {
        const char* field;
        // Read as signed, so a stored side of 2^31 or more turns negative and fails the lower
        // bound.
        int32_t value;
    } sides[] = {{"window width (+60)", int32_t(GameHeader.windowWidth)},
                 {"window height (+64)", int32_t(GameHeader.windowHeight)}};
    for (const auto& side : sides)
        if (side.value < 1 || side.value > HEADER_WINDOW_MAX_SIDE)
            return Wad_Fail("GEN8", "the %s is %d; a window side is 1 to %d pixels", side.field, side.value,
                            HEADER_WINDOW_MAX_SIDE);
    return true;
}

void GameHeader_Reset()
{
    MemoryManager_Free(GameHeader.configName);
    MemoryManager_Free(GameHeader.projectName);
    MemoryManager_Free(GameHeader.displayName);
    // The whole record goes back to its defaults; the game name is not freed since it points into
    // the image.
    GameHeader = GameHeaderInfo{};
}
