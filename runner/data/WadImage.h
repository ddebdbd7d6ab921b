#pragma once
// The data image: the whole game file in one writable block that lives for
// the run, and the checked access every chunk reader goes through.
//
// Offsets inside the file are u32 counted from the image start (0 means
// none). A reader never touches a byte before asking one of the checks
// below, so a damaged file ends the load with a message that names the
// chunk, never with a read or a write outside the image.

#include <cstddef>
#include <cstdint>

// Base and length of the image being loaded; null and 0 when none.
extern uint8_t* Wad_Image;
extern uint32_t Wad_Length;

// True when `pointer` lies in the data image (its terminating byte
// included); owners test this before freeing data that may lie there.
bool Wad_Contains(const void* pointer);

// One chunk of the container.
struct WadChunk {
    char tag[5];        // the four tag bytes, printable, NUL-terminated
    uint32_t tagValue;  // the tag bytes read as a little-endian u32
    uint32_t offset;    // file offset of the payload
    uint32_t size;      // payload size
    uint8_t* payload;   // Wad_Image + offset
};

// The container test: its size field plus 8 equal to `length`, and
// every chunk header and payload inside the file. On failure the load
// error names what is wrong.
bool Wad_CheckContainer(const uint8_t* image, uint32_t length);

// Calls `visit` for every chunk of a checked container in file order; stops
// and answers false when `visit` does.
bool Wad_ForEachChunk(const uint8_t* image, uint32_t length, bool (*visit)(const WadChunk& chunk, void* context),
                      void* context);

// Checked reads at file offsets of the current image. False (nothing
// read) when any byte lies outside it.
bool Wad_ReadU32(uint32_t offset, uint32_t* value);
bool Wad_ReadS32(uint32_t offset, int32_t* value);
// Whether [offset, offset + size) lies inside the image.
bool Wad_RangeInside(uint64_t offset, uint64_t size);
// The terminated text at `offset`, or null when the offset is 0, lies
// outside the image, or the text runs past its end.
const char* Wad_String(uint32_t offset);

// Little-endian reads of a payload already checked to hold them.
uint32_t Wad_U32At(const uint8_t* at);
int32_t Wad_S32At(const uint8_t* at);
void Wad_PutU32At(uint8_t* at, uint32_t value);

// The reason the last load failed; "" when it did not.
const char* Wad_LoadError();
bool Wad_LoadFailed();
void Wad_ClearLoadError();
// Records the failure of chunk `tag` (the first one recorded wins) and
// answers false, so that readers can `return Wad_Fail(...)`.
[[gnu::format(printf, 2, 3)]] bool Wad_Fail(const char* tag, const char* format, ...);
// Records a failure whose text is given as it stands.
bool Wad_FailText(const char* text);
