// The game info header. Later byte-code versions appended fields; the room
// order list always follows the last field the version has, and from
// version 14 on 40 bytes and the game speed follow the list.
#include "tools/datafile/ChunkWriters.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataImage.h"

namespace datafile {

namespace {

struct RoomOrderPlace {
    int minVersion;
    uint32_t countAt;
};

// Newest first: the first row whose version the header reaches gives the
// payload offset of the room order count.
constexpr RoomOrderPlace kRoomOrderPlaces[] = {
    {14, 128}, {13, 124}, {12, 120}, {11, 112}, {10, 104}, {8, 100}, {0, 36},
};

uint32_t RoomOrderOffset(int version)
{
    for (const RoomOrderPlace& place : kRoomOrderPlaces)
        if (version >= place.minVersion)
            return place.countAt;
    return 36;
}

// The fields up to the room order, at their payload offsets.
void WriteFixedFields(CDataImage& image, const HeaderDesc& h, uint32_t end)
{
    const int v = h.bytecodeVersion;
    const size_t start = image.Pos();
    image.U8(h.debugByte);
    image.U8(h.bytecodeVersion);
    image.U16(0);
    image.TextRef(h.gameName);
    image.TextRef(h.configName);
    image.U32(h.lastInstanceId);
    image.U32(h.lastTileId);
    image.U32(h.gameId);
    // The oldest headers put the room order over the last stored word and
    // the fields after it.
    for (size_t i = 0; i < h.storedWords.size() && image.Pos() - start < end; ++i)
        image.U32(h.storedWords[i]);
    if (image.Pos() - start == end)
        return;
    image.TextRef(h.projectName);
    image.S32(h.objectModel);
    image.Zero(12);
    image.U32(h.windowWidth);
    image.U32(h.windowHeight);
    image.U32(h.infoFlags);
    image.Zero(28);
    if (v >= 10)
        image.TextRef(h.displayName);
    if (v >= 11) {
        image.U32(static_cast<uint32_t>(h.storedValue));
        image.U32(static_cast<uint32_t>(h.storedValue >> 32));
    }
    if (v >= 12) {
        image.U32(h.optionLow);
        image.U32(h.optionHigh);
    }
    if (v >= 13)
        image.U32(h.steamAppId);
    if (v >= 14)
        image.U32(h.storedWord124);
}

}  // namespace

void Chunk_WriteHeader(CDataImage& image, const DataFileDesc& desc, BuildState&)
{
    const HeaderDesc& h = desc.header;
    const uint32_t orderAt = RoomOrderOffset(h.bytecodeVersion);
    WriteFixedFields(image, h, orderAt);
    image.U32(static_cast<uint32_t>(h.roomOrder.size()));
    for (uint32_t room : h.roomOrder)
        image.U32(room);
    if (h.bytecodeVersion >= 14) {
        image.Zero(40);
        image.F32(h.gameSpeed);
    }
}

}  // namespace datafile
