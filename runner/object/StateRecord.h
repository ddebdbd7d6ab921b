#pragma once
// Typed items of the saved game state at a buffer's cursor. A writer
// remembers whether every item was taken; a reader whether every item was
// there. Once a read has failed every later read answers 0 (or no text)
// without touching the buffer, so a record can be read in full and judged
// once at its end.

#include <cstdint>
#include <string>

class IBuffer;

struct StateWriter {
    IBuffer* buffer;
    bool ok = true;

    void Put(int32_t type, double number);
    void S32(int32_t v);
    void U32(uint32_t v);
    void F32(float v);
    void Flag(bool v);  // an s32 of 1 or 0
    void Text(const char* text);  // null writes the empty text
};

struct StateReader {
    IBuffer* buffer;
    bool ok = true;

    int32_t S32();
    uint32_t U32();
    float F32();
    bool Flag();
    // A new memory-manager copy, or null (and the read failed).
    char* Text();
    // The same as an owned string, empty when the read failed.
    std::string TextString();
    // A count of items of at least `itemBytes` bytes each, refused when the
    // buffer cannot hold that many.
    int32_t Count(int64_t itemBytes);
};
