#pragma once
// The growable in-memory byte stream with one read/write position.
//
// The text forms of the data structures are written and read through it,
// and asset readers take their data through it. Multi-byte values are
// little-endian and assembled byte by byte, so the position needs no
// alignment. Reads never fail: past the end they give 0, a null text or a
// short count. A stream belongs to one user at a time.

#include <cstdint>

class CStream {
public:
    // A block of `capacity` bytes (none for 0, not cleared), position 0.
    explicit CStream(int64_t capacity = 0);
    ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    // Frees the block unless it is borrowed; capacity 0.
    void FreeBuffer();
    // Uses `block` of `size` bytes from position 0. The borrowed flag stays
    // as it was: the caller decides whether the stream frees the block.
    void SetBuffer(uint8_t* block, int64_t size);
    void SetBorrowed(bool borrowed) { m_borrowed = borrowed; }

    uint8_t* GetBuffer() const { return m_data; }
    int64_t GetSize() const { return m_capacity; }
    int64_t GetPosition() const { return m_position; }
    void SetPosition(int64_t position) { m_position = position; }
    // Origin 0 from the start, 1 from the position, 2 from the capacity;
    // any other origin changes nothing. Answers the position.
    int64_t Seek(int64_t offset, int origin);

    // Writes at the position and advances; the block grows to twice its
    // size, or exactly to what the write needs when that is more. Answers n,
    // or 0 for a null source, n of 0 or n of 2^31 and more, or a failed
    // growth.
    int64_t WriteBuffer(const void* data, int64_t n);
    void WriteInteger(int32_t value);
    void WriteInt64(int64_t value);
    void WriteDouble(double value);
    // A 32-bit byte length (0 for null), then the bytes.
    void WriteString(const char* text);

    // 0 (position unchanged) when fewer bytes than the value needs remain.
    int32_t ReadInteger();
    int64_t ReadInt64();
    double ReadDouble();
    // Copies min(n, capacity - position) bytes and advances by that many.
    int64_t ReadBuffer(void* destination, int64_t n);
    int64_t ReadBlock(void* destination, int64_t n) { return ReadBuffer(destination, n); }
    // The stored length, then at most that many of the bytes that remain,
    // into a new zero-terminated memory-manager block (`*text`, which the
    // caller frees); a length of 0, or fewer than four bytes left, gives null.
    // Answers the count of bytes read.
    int64_t ReadString(char** text);
    // Cuts an owned block back to `size` bytes (nothing when it is smaller).
    void Truncate(int64_t size);
    // Bytes left between the position and the capacity (never negative).
    int64_t Remaining() const;

    // Takes the next `size` bytes of `source` (all of it from its start for
    // 0): borrowed points into the source's block, else copies them in. The
    // source's position moves past them; this stream's ends after the data.
    void ReadStream(CStream* source, int64_t size, bool borrow);

    // A whole file from the save area when it is there, else through the
    // read rule, without its first `skip` bytes. A file in neither place
    // leaves the stream empty. The position is not changed.
    void LoadFromFile(const char* name, int64_t skip);

    // Two upper-case hex digits per byte from 0 up to the position, in a new
    // memory-manager block (`*text`, the caller frees it); null when the
    // position is 0.
    void ToHexString(char** text) const;
    // Pairs of hex digits (either case) from the start of `text`, up to the
    // first pair that is not two hex digits; the block becomes those bytes,
    // position 0. An empty text leaves the stream unchanged.
    void FromHexString(const char* text);

    // Replaces every byte from `start` (count 0 or less: up to the capacity)
    // by its entry in the inverse of the byte permutation built from `key`.
    void Unscramble(int32_t key, int64_t start, int64_t count);
    // The forward substitution, for data stored scrambled.
    void Scramble(int32_t key, int64_t start, int64_t count);

private:
    bool Reserve(int64_t needed);

    bool m_borrowed = false;
    int64_t m_capacity = 0;
    int64_t m_position = 0;
    uint8_t* m_data = nullptr;
};

// Inflates zlib data stored in `source`: a 32-bit length and that many bytes
// at its position, or (length 0, or nothing left) the whole source from its
// start. A new stream at position 0, or null on failure.
CStream* ZDecompressStream(CStream* source);
