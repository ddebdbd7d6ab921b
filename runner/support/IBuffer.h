#pragma once
// The byte buffer: a block of raw bytes that scripts fill and read with
// typed values, save and load, hash, encode as Base64, compress, and
// exchange with surfaces. The engine's own serialisers (values, rooms,
// instances, the saved game state) and the text and binary file handles use
// it too.
//
// Kinds: fixed (writes stop at the end), grow (a write past the end doubles
// the size until the value fits; raw block writes grow to the exact need),
// wrap (positions continue at the start; values may be split across the
// end), fast (`Buffer_Fast`: bytes only, no alignment, reads give reals) and
// vbuffer (behaves as fixed). Multi-byte values are little-endian. Typed
// reads and writes first move the cursor to the next multiple of the
// alignment, measured in the stream: on a wrap buffer the phase carries how
// far past a multiple each wrap left the stream.
//
// Sizes are 64-bit and capped at `kBufferMaxSize`; a buffer of size 0 never
// loops (a wrap buffer of size 0 takes and gives nothing). Main thread only.

#include <cstdint>

#include "runner/core/Value.h"

// Item types, numbered as the script constants buffer_u8 ... buffer_text.
enum : int32_t {
    BUFFER_U8 = 1,
    BUFFER_S8 = 2,
    BUFFER_U16 = 3,
    BUFFER_S16 = 4,
    BUFFER_U32 = 5,
    BUFFER_S32 = 6,
    BUFFER_F16 = 7,
    BUFFER_F32 = 8,
    BUFFER_F64 = 9,
    BUFFER_BOOL = 10,
    BUFFER_STRING = 11,
    BUFFER_U64 = 12,
    BUFFER_TEXT = 13,
};

// Buffer kinds, numbered as the script constants buffer_fixed ...
// buffer_vbuffer.
enum : int32_t {
    BUFFER_KIND_FIXED = 0,
    BUFFER_KIND_GROW = 1,
    BUFFER_KIND_WRAP = 2,
    BUFFER_KIND_FAST = 3,
    BUFFER_KIND_VBUFFER = 4,
};

// Seek bases: buffer_seek_start, buffer_seek_relative, buffer_seek_end.
enum : int32_t { BUFFER_SEEK_START = 0, BUFFER_SEEK_RELATIVE = 1, BUFFER_SEEK_END = 2 };

// The largest buffer (and inflated output) the engine makes: the memory
// manager hands out blocks below 4 GiB, and no game needs more.
constexpr int64_t kBufferMaxSize = 0x7FFFF000;

// Bytes of a value type: 1, 2, 4 or 8; 0 for strings, texts and unknown
// numbers.
int32_t IBuffer_TypeSize(int32_t type);

class IBuffer {
public:
    // An empty grow buffer with alignment 1 and no block.
    IBuffer();
    // A zeroed buffer of `size` bytes (0 .. kBufferMaxSize, else empty); the
    // alignment is rounded up to a power of two, at most 1,024.
    IBuffer(int64_t size, int32_t kind, int32_t alignment);
    virtual ~IBuffer();
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    // Takes over an existing block (the memory manager's when `owns`) as the
    // buffer's bytes, without copying; used size 0.
    void WrapMemory(void* memory, int64_t size, int32_t kind, int32_t alignment, bool owns);

    // Writes the value as one item of the type at the aligned cursor and
    // advances it. 0; -1 for an unknown type or a string value without
    // text; -2 when the item does not fit (fast buffers: -4 for another type
    // than buffer_u8).
    virtual int32_t Write(int32_t type, const RValue& value);
    // Copies `count` bytes at the cursor (no alignment); only buffer_u8
    // (else -4); -2 when they do not fit a buffer that cannot grow.
    virtual int32_t WriteArray(int32_t type, const void* data, int64_t count);
    // Reads one item of the type at the aligned cursor into `out`. 0; -1
    // with `out` the number -3.0 when the item would pass the end, or -1
    // with `out` the number 0 for an unknown type. u8, s8, u16, s16, s32
    // and bool read as int32; u32 and u64 as int64; f16, f32 and f64 as
    // numbers; strings and texts as strings (up to a zero byte or the end).
    virtual int32_t Read(int32_t type, RValue& out);
    // Moves the cursor (start, relative, end); answers the new cursor.
    virtual int64_t Seek(int32_t base, int64_t offset);
    // Reads or writes at an offset, without alignment or cursor movement;
    // nothing outside the buffer (Peek then leaves `out` as it was).
    virtual void Peek(int64_t offset, int32_t type, RValue& out);
    virtual void Poke(int64_t offset, int32_t type, const RValue& value);

    // Writes the range of the written part into the named file through the
    // save sandbox; false when it could not be written.
    virtual bool Save(const char* name, int64_t offset, int64_t size);
    // Places part of the named file (the save area's copy first) at the
    // destination offset; 1 when the file was read, else 0.
    virtual int32_t Load(const char* name, int64_t sourceOffset, int64_t length, int64_t destinationOffset);
    // `out` becomes the Base64 text of the range of the written part.
    virtual void Base64Encode(RValue* out, int64_t offset, int64_t size);
    // Decodes the text into the buffer at the offset; 0 for no text or no
    // bytes.
    virtual int32_t Base64Decode(const char* text, int64_t destinationOffset, int64_t length);
    // `out` becomes the digest of a range of the whole buffer (not only the
    // written part) as lower-case hexadecimal text.
    virtual void MD5(RValue* out, int64_t offset, int64_t size);
    virtual void SHA1(RValue* out, int64_t offset, int64_t size);
    // Changes the size, keeping the bytes that fit and zeroing new ones.
    // False, nothing changed, for a negative size or one past the cap.
    virtual bool Resize(int64_t newSize);
    // Copies a range into another buffer (growing a grow buffer to fit).
    virtual void Copy(int64_t sourceOffset, int64_t size, IBuffer* destination, int64_t destinationOffset);
    // Repeats one value over a range: with stride <= 0 each value starts at
    // the next multiple of the alignment, else at the start of every
    // stride-long element; the gaps are zeroed when `pad`.
    virtual void Fill(int64_t offset, int64_t size, int32_t type, const RValue& value, int64_t stride, bool pad);
    // A new memory-manager block with the zlib stream of the range of the
    // written part, or null (an empty range, a zlib failure).
    virtual uint8_t* Compress(int64_t offset, int64_t size, int64_t* outSize);
    // A new memory-manager block with the written part inflated, or null
    // (logged) for anything but a clean stream end: output past
    // `kBufferMaxSize`, or a quit of the run asked for while it inflates
    // (`QuitSignal_Pending`). The block doubles as it fills.
    virtual uint8_t* Decompress(int64_t* outSize);

    // The buffer_string form: the text and its terminating zero. -1 and
    // nothing written for a null text.
    virtual int32_t WriteString(const char* text);
    // A buffer_string item: a new memory-manager copy of its text that the
    // caller frees, or null when nothing could be read.
    virtual char* ReadString();
    // Bytes a reader can still take from the cursor before the end (a wrap
    // buffer answers its whole size). Readers of outside data bound every
    // count they read by it, so a corrupt count never drives a large
    // allocation or a long loop.
    virtual int64_t BytesLeft() const;

    // File-like raw access at the cursor, no alignment: bytes read or
    // written.
    int64_t ReadBlock(void* destination, int64_t elementSize, int64_t count);
    int64_t WriteBlock(const void* source, int64_t elementSize, int64_t count);
    // Copies part of a block into the buffer (growing a grow buffer or an
    // empty one). 1, or 0 for no data.
    int32_t CopyFromMemory(const void* data, int64_t dataSize, int64_t sourceOffset, int64_t length,
                           int64_t destinationOffset);
    // A new memory-manager block with a range of the written part (offset
    // held inside it, a negative size meaning all of it), or null with
    // `*outSize` 0 for an empty range.
    uint8_t* CopyRange(int64_t offset, int64_t size, int64_t* outSize) const;

    // The used size becomes at least `end` (never past the size).
    void RaiseUsed(int64_t end);

    uint8_t* rawBlock = nullptr;
    int64_t allocatedSize = 0;
    uint8_t* data = nullptr;
    int64_t size = 0;
    int32_t alignment = 1;
    int32_t kind = BUFFER_KIND_GROW;
    int64_t cursor = 0;
    int64_t usedSize = 0;
    int64_t alignmentPhase = 0;
    bool ownsBlock = true;
    // Pending asynchronous loads and saved-state loads into this buffer; a
    // buffer in use cannot be deleted.
    int32_t referenceCount = 0;

protected:
    // Moves the cursor to the next aligned position in the stream (and, on
    // a wrap buffer, back below the size).
    void AlignCursor();
    // Brings the cursor of a wrap buffer back below the size.
    void WrapCursor();
    // Copies bytes at a position, continuing at 0 past the end of a wrap
    // buffer; the caller has checked that a non-wrap range fits.
    void PutBytes(int64_t position, const void* bytes, int64_t count);
    void GetBytes(int64_t position, void* bytes, int64_t count) const;
    bool IsWrap() const { return kind == BUFFER_KIND_WRAP; }
    // Repeats `n` bytes over the range (Fill after the value's conversion).
    void FillWith(int64_t offset, int64_t count, const uint8_t* bytes, int64_t n, int64_t stride, bool pad);
    void FreeBlock();
};

class Buffer_Standard : public IBuffer {
public:
    using IBuffer::IBuffer;
};

// Byte-at-a-time access: only buffer_u8, no alignment, values read as reals.
class Buffer_Fast : public IBuffer {
public:
    using IBuffer::IBuffer;
    int32_t Write(int32_t type, const RValue& value) override;
    int32_t Read(int32_t type, RValue& out) override;
    void Peek(int64_t offset, int32_t type, RValue& out) override;
    void Poke(int64_t offset, int32_t type, const RValue& value) override;
};

// A value's bytes as one item of a type: fixed-size items in `small`,
// texts pointing at the value's own text.
struct BufferItem {
    uint8_t small[8];
    const uint8_t* bytes = small;
    int64_t count = 0;
};
// Converts the value as the argument getters read it; `wideAsInt32` takes
// u16 and u32 through the int32 getter (as fills do). False for an unknown
// type or a string value without text.
bool IBuffer_ItemBytes(int32_t type, const RValue& value, BufferItem* item, bool wideAsInt32);

// The copy engine behind loads, buffer copies and Base64 decoding: copies
// `length` bytes (all of the source when negative) from the source at its
// offset into the buffer at the destination offset. With `grow` a grow
// buffer is enlarged to fit; with the wrap flags either side continues at
// its start. The destination position after the last byte, or -1.
int64_t IBuffer_CopyMemory(IBuffer* buffer, const void* source, int64_t sourceSize, int64_t sourceOffset,
                           int64_t length, int64_t destinationOffset, bool grow, bool destinationWrap,
                           bool sourceWrap);
