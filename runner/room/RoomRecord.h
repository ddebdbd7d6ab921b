#pragma once
// The room record of the data file and the stored records a room resource
// keeps: the record itself, and its instance and tile entries (48 bytes
// each, little-endian). A record loaded from the data file stays in the
// image; `room_add` and `room_duplicate` make owned records, whose list
// offsets are 0 (the lists live beside them, in the store).

#include <cstdint>
#include <vector>

// Byte offsets of the room record.
constexpr uint32_t ROOM_RECORD_NAME = 0;
constexpr uint32_t ROOM_RECORD_CAPTION = 4;
constexpr uint32_t ROOM_RECORD_WIDTH = 8;
constexpr uint32_t ROOM_RECORD_HEIGHT = 12;
constexpr uint32_t ROOM_RECORD_SPEED = 16;
constexpr uint32_t ROOM_RECORD_PERSISTENT = 20;
constexpr uint32_t ROOM_RECORD_COLOUR = 24;
constexpr uint32_t ROOM_RECORD_SHOW_COLOUR = 28;
constexpr uint32_t ROOM_RECORD_CREATION_CODE = 32;
constexpr uint32_t ROOM_RECORD_FLAGS = 36;    // u16
constexpr uint32_t ROOM_RECORD_VERSION = 38;  // i16
constexpr uint32_t ROOM_RECORD_BACKGROUNDS = 40;
constexpr uint32_t ROOM_RECORD_VIEWS = 44;
constexpr uint32_t ROOM_RECORD_INSTANCES = 48;
constexpr uint32_t ROOM_RECORD_TILES = 52;
constexpr uint32_t ROOM_RECORD_PHYSICS = 56;
constexpr uint32_t ROOM_RECORD_GRAVITY_X = 76;
constexpr uint32_t ROOM_RECORD_GRAVITY_Y = 80;
constexpr uint32_t ROOM_RECORD_PIXELS_TO_METRES = 84;
constexpr uint32_t ROOM_RECORD_LAYERS = 88;
// The fixed part without the layer list offset: an owned record's size.
constexpr uint32_t ROOM_RECORD_OWNED_SIZE = 88;
constexpr uint32_t ROOM_RECORD_SIZE = 92;

constexpr uint32_t ROOM_BACKGROUND_ENTRY_SIZE = 40;
constexpr uint32_t ROOM_VIEW_ENTRY_SIZE = 56;
constexpr uint32_t ROOM_ENTRY_SIZE = 48;  // instance and tile entries

// Flags of the record's u16 at +36.
constexpr uint16_t ROOM_FLAG_VIEWS_ENABLED = 0x1;
constexpr uint16_t ROOM_FLAG_VIEWS_CLEAR = 0x2;
constexpr uint16_t ROOM_FLAG_NO_CLEAR_DISPLAY = 0x4;

// An instance entry, decoded.
struct RoomInstanceEntry {
    int32_t x = 0;
    int32_t y = 0;
    int32_t objectIndex = -1;
    int32_t id = 0;
    int32_t creationCode = -1;  // after loading: an index of the code table
    float xscale = 1.0f;
    float yscale = 1.0f;
    float imageSpeed = 1.0f;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFF;  // blend in the low 24 bits, alpha x 255 on top
    float rotation = 0.0f;
    int32_t preCreateCode = -1;
};

// A tile entry, decoded.
struct RoomTileEntry {
    int32_t x = 0;
    int32_t y = 0;
    int32_t background = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t id = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
};

RoomInstanceEntry RoomRecord_ReadInstance(const uint8_t* entry);
void RoomRecord_WriteInstance(uint8_t* entry, const RoomInstanceEntry& value);
RoomTileEntry RoomRecord_ReadTile(const uint8_t* entry);
void RoomRecord_WriteTile(uint8_t* entry, const RoomTileEntry& value);

// The stored records of a room resource, shared by the run-time copies made
// from it (reference-counted, so that a copy never outlives what it reads).
struct CRoomStore {
    int32_t refs = 1;
    uint8_t* record = nullptr;            // the room record, or null
    const uint8_t* recordBase = nullptr;  // what the record's offsets are counted from
    std::vector<uint8_t> ownedRecord;     // the record when it is owned
    std::vector<uint8_t*> instances;      // 48-byte instance entries
    std::vector<uint8_t*> tiles;          // 48-byte tile entries
    std::vector<uint8_t> instanceBlock;   // the entries when they are owned
    std::vector<uint8_t> tileBlock;
};

CRoomStore* RoomStore_Retain(CRoomStore* store);
void RoomStore_Release(CRoomStore* store);
// An owned record of 88 zero bytes with the speed word, and owned copies of
// the given entries.
CRoomStore* RoomStore_MakeOwned(int32_t speed, const std::vector<uint8_t*>& instances,
                                const std::vector<uint8_t*>& tiles);
// Appends an entry to a list, rebuilding the list as one owned block.
void RoomStore_Append(std::vector<uint8_t*>* list, std::vector<uint8_t>* block, const uint8_t* entry);
