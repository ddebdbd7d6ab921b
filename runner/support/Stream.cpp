/*
 * Implements CStream, a block from the memory manager with a capacity and one position that serves
 * both reads and writes. Writes grow the block through Reserve, and reads clip to what remains.
 * The borrowed flag decides whether FreeBuffer releases the block. ReadStream with borrow points
 * into another stream's block, so that source's block must outlive the view. Hex text, a
 * key-driven byte permutation and zlib inflation work on the same block. ZDecompressStream reads a
 * length prefix, inflates through Stream_Inflate into a new stream, then cuts that stream to its
 * data and rewinds it.
 */
#include "runner/support/Stream.h"

#include <zlib.h>

#include <cstring>

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/support/SupportAbsent.h"

namespace {

// The memory manager sizes blocks in 32 bits; no stream grows past this.
constexpr int64_t kStreamMaxBlock = 0x7FFFFFFF;
// Size of both each input slice and the stack output chunk in Stream_Inflate.
constexpr int64_t kStreamInflateChunk = 16384;

// Gives 0 to 15 for a hex digit of either case and -1 otherwise; FromHexString stops at the first
// -1.
int StreamHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A permutation of the 256 byte values made by a fixed run of swaps whose
// positions come from the key (a 32-bit linear congruential walk).
void StreamBuildScrambleTable(int32_t key, uint8_t forward[256], uint8_t inverse[256])
{
    for (int i = 0; i < 256; ++i)
        forward[i] = uint8_t(i);
    // The same key always gives the same table, which is what lets Scramble and Unscramble undo
    // each other; for key 0 the first state is 1013904223 (0x3C6EF35F), so the first swap
    // exchanges positions 239 and 110.
    uint32_t state = uint32_t(key);
    for (int round = 0; round < 1024; ++round) {
        state = state * 1664525u + 1013904223u;
        // a and b may be equal, making that round's swap a no-op; since only swaps are done, the
        // result stays a permutation.
        int a = int((state >> 8) & 0xFF);
        int b = int((state >> 16) & 0xFF);
        uint8_t t = forward[a];
        forward[a] = forward[b];
        forward[b] = t;
    }
    // Built so that inverse[forward[x]] == x for every byte x.
    for (int i = 0; i < 256; ++i)
        inverse[forward[i]] = uint8_t(i);
}

void StreamSubstitute(uint8_t* data, int64_t capacity, int64_t start, int64_t count, const uint8_t table[256])
{
    if (data == nullptr || start < 0 || start >= capacity)
        return;
    // A count of 0 or less, or one past the capacity, runs to the end: capacity 10, start 4, count
    // 100 gives end 10; count 3 gives end 7.
    int64_t end = count <= 0 || count > capacity - start ? capacity : start + count;
    for (int64_t i = start; i < end; ++i)
        data[i] = table[data[i]];
}

}  // namespace

CStream::CStream(int64_t capacity)
{
    // A capacity out of range leaves a null block of capacity 0; the allocation is not cleared.
    if (capacity > 0 && capacity <= kStreamMaxBlock) {
        m_data = static_cast<uint8_t*>(MemoryManager_Alloc(uint32_t(capacity), __FILE__, __LINE__, false));
        m_capacity = capacity;
    }
}

CStream::~CStream() { FreeBuffer(); }

void CStream::FreeBuffer()
{
    // A borrowed block belongs to another stream, so only the pointer is dropped.
    if (!m_borrowed)
        MemoryManager_Free(m_data);
    m_data = nullptr;
    m_capacity = 0;
}

void CStream::SetBuffer(uint8_t* block, int64_t size)
{
    m_data = block;
    // A null block or a size of 0 or less gives capacity 0, so reads find nothing.
    m_capacity = block != nullptr && size > 0 ? size : 0;
    m_position = 0;
}

int64_t CStream::Seek(int64_t offset, int origin)
{
    // No clamping is done: the position may go negative or past the capacity, where Remaining
    // answers 0 and Reserve refuses.
    if (origin == 0)
        m_position = offset;
    else if (origin == 1)
        m_position += offset;
    else if (origin == 2)
        m_position = m_capacity + offset;
    return m_position;
}

void CStream::Truncate(int64_t size)
{
    // Borrowed blocks and sizes that are not smaller are left alone; a size of 0 frees the block
    // instead of reallocating.
    if (m_borrowed || size < 0 || size >= m_capacity)
        return;
    if (size == 0) {
        FreeBuffer();
        return;
    }
    m_data = static_cast<uint8_t*>(MemoryManager_Realloc(m_data, uint32_t(size), __FILE__, __LINE__));
    m_capacity = size;
    // Pulled back so the position cannot point past the shortened block.
    if (m_position > size)
        m_position = size;
}

int64_t CStream::Remaining() const
{
    if (m_position < 0 || m_position >= m_capacity)
        return 0;
    return m_capacity - m_position;
}

bool CStream::Reserve(int64_t needed)
{
    // Written as a subtraction so that position plus needed cannot overflow while checking the
    // 32-bit limit.
    if (m_position < 0 || needed > kStreamMaxBlock - m_position)
        return false;
    if (m_capacity - m_position >= needed)
        return true;
    // Capacity 100 at position 90 needing 30 grows to 200; an empty stream needing 4 gets exactly
    // 4, because doubling 0 gives 0.
    int64_t capacity = m_capacity * 2;
    if (m_position + needed > capacity)
        capacity = m_position + needed;
    if (capacity > kStreamMaxBlock)
        capacity = kStreamMaxBlock;
    void* grown = MemoryManager_Realloc(m_data, uint32_t(capacity), __FILE__, __LINE__);
    // When growth fails, the old block and capacity stay as they were.
    if (grown == nullptr)
        return false;
    m_data = static_cast<uint8_t*>(grown);
    m_capacity = capacity;
    return true;
}

int64_t CStream::WriteBuffer(const void* data, int64_t n)
{
    // Sizes of 2^31 and more are refused because block sizes pass through 32 bits.
    if (data == nullptr || n <= 0 || n >= (int64_t(1) << 31) || !Reserve(n))
        return 0;
    std::memcpy(m_data + m_position, data, size_t(n));
    m_position += n;
    return n;
}

void CStream::WriteInteger(int32_t value)
{
    uint8_t bytes[4];
    // Least significant byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(uint32_t(value) >> (8 * i));
    WriteBuffer(bytes, 4);
}

void CStream::WriteInt64(int64_t value)
{
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = uint8_t(uint64_t(value) >> (8 * i));
    WriteBuffer(bytes, 8);
}

void CStream::WriteDouble(double value)
{
    int64_t bits;
    // The raw IEEE bits are copied, not converted, so the value round-trips exactly.
    std::memcpy(&bits, &value, 8);
    WriteInt64(bits);
}

void CStream::WriteString(const char* text)
{
    size_t length = text != nullptr ? std::strlen(text) : 0;
    // The length always comes first; a null text writes only a length of 0.
    WriteInteger(int32_t(length));
    WriteBuffer(text, int64_t(length));
}

int32_t CStream::ReadInteger()
{
    if (Remaining() < 4)
        return 0;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(m_data[m_position + i]) << (8 * i);
    m_position += 4;
    return int32_t(value);
}

int64_t CStream::ReadInt64()
{
    if (Remaining() < 8)
        return 0;
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value |= uint64_t(m_data[m_position + i]) << (8 * i);
    m_position += 8;
    return int64_t(value);
}

double CStream::ReadDouble()
{
    if (Remaining() < 8)
        return 0.0;
    int64_t bits = ReadInt64();
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

int64_t CStream::ReadBuffer(void* destination, int64_t n)
{
    if (destination == nullptr || n <= 0)
        return 0;
    int64_t count = n < Remaining() ? n : Remaining();
    if (count > 0)
        std::memcpy(destination, m_data + m_position, size_t(count));
    m_position += count;
    return count;
}

int64_t CStream::ReadString(char** text)
{
    *text = nullptr;
    if (Remaining() < 4)
        return 0;
    int32_t length = ReadInteger();
    if (length <= 0)
        return 0;
    // The stored length is outside input: only what is really there is read.
    int64_t count = int64_t(length) < Remaining() ? int64_t(length) : Remaining();
    // The block is allocated cleared, so the one extra byte terminates the text.
    char* block = static_cast<char*>(MemoryManager_Alloc(uint32_t(count + 1), __FILE__, __LINE__, true));
    ReadBuffer(block, count);
    *text = block;
    return count;
}

void CStream::ReadStream(CStream* source, int64_t size, bool borrow)
{
    // A size of 0 or less rewinds the source and takes the whole of it.
    if (size <= 0) {
        source->m_position = 0;
        size = source->m_capacity;
    }
    if (size > source->Remaining())
        size = source->Remaining();
    if (borrow) {
        // The current block is released before the view is taken; the position is left at the end
        // of the view, so a reader must call SetPosition(0) first.
        FreeBuffer();
        m_borrowed = true;
        m_data = source->m_data + source->m_position;
        m_capacity = size;
        m_position = size;
    } else {
        // The copy goes in at this stream's position and grows its block as needed.
        WriteBuffer(source->m_data + source->m_position, size);
    }
    source->m_position += size;
}

void CStream::LoadFromFile(const char* name, int64_t skip)
{
    FreeBuffer();
    m_borrowed = false;
    uint32_t size = 0;
    // The save area is tried first, and the general read rule only when the file is not there.
    char* file = LoadSave_ReadSaveFile(name, &size);
    if (file == nullptr)
        file = LoadSave_ReadFile(name, &size);
    if (file == nullptr)
        return;
    if (skip < 0)
        skip = 0;
    // A skip at or past the end frees the file and leaves the stream empty.
    if (skip >= int64_t(size)) {
        MemoryManager_Free(file);
        return;
    }
    int64_t length = int64_t(size) - skip;
    m_data = static_cast<uint8_t*>(MemoryManager_Alloc(uint32_t(length), __FILE__, __LINE__, false));
    std::memcpy(m_data, file + skip, size_t(length));
    m_capacity = length;
    MemoryManager_Free(file);
}

void CStream::ToHexString(char** text) const
{
    *text = nullptr;
    // Only bytes up to the position, the written part, are converted.
    int64_t count = m_position < m_capacity ? m_position : m_capacity;
    if (count <= 0)
        return;
    static const char kDigits[] = "0123456789ABCDEF";
    char* out = static_cast<char*>(MemoryManager_Alloc(uint32_t(count * 2 + 1), __FILE__, __LINE__, false));
    for (int64_t i = 0; i < count; ++i) {
        // Bytes 0x3A and 0x05 become "3A05".
        out[2 * i] = kDigits[m_data[i] >> 4];
        out[2 * i + 1] = kDigits[m_data[i] & 0xF];
    }
    out[count * 2] = 0;
    *text = out;
}

void CStream::FromHexString(const char* text)
{
    if (text == nullptr || text[0] == 0)
        return;
    int64_t pairs = 0;
    // "0aFz12" stops at "Fz" and gives one pair; a lone trailing digit is not counted.
    while (text[2 * pairs] != 0 && text[2 * pairs + 1] != 0 && StreamHexDigit(text[2 * pairs]) >= 0
           && StreamHexDigit(text[2 * pairs + 1]) >= 0)
        ++pairs;
    // Text with no valid pair, such as "zz", still empties the stream.
    FreeBuffer();
    m_borrowed = false;
    m_position = 0;
    if (pairs == 0)
        return;
    m_data = static_cast<uint8_t*>(MemoryManager_Alloc(uint32_t(pairs), __FILE__, __LINE__, false));
    for (int64_t i = 0; i < pairs; ++i)
        m_data[i] = uint8_t(StreamHexDigit(text[2 * i]) << 4 | StreamHexDigit(text[2 * i + 1]));
    m_capacity = pairs;
}

void CStream::Unscramble(int32_t key, int64_t start, int64_t count)
{
    uint8_t forward[256], inverse[256];
    StreamBuildScrambleTable(key, forward, inverse);
    StreamSubstitute(m_data, m_capacity, start, count, inverse);
}

void CStream::Scramble(int32_t key, int64_t start, int64_t count)
{
    uint8_t forward[256], inverse[256];
    StreamBuildScrambleTable(key, forward, inverse);
    StreamSubstitute(m_data, m_capacity, start, count, forward);
}

namespace {

// Inflates `size` bytes at `data` into `out`: 0 when zlib reached the end of
// the data, a zlib error code, or -1 when a write did not take every byte.
int Stream_Inflate(const uint8_t* data, int64_t size, CStream* out)
{
    // Zero-initialised, so the allocator fields are null and zlib uses its default allocator.
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return Z_MEM_ERROR;
    uint8_t chunk[kStreamInflateChunk];
    int status = Z_OK;
    int64_t offset = 0;
    while (status != Z_STREAM_END && offset < size) {
        int64_t n = size - offset < kStreamInflateChunk ? size - offset : kStreamInflateChunk;
        zs.next_in = const_cast<Bytef*>(data + offset);
        zs.avail_in = uInt(n);
        offset += n;
        // The output is drained while each call fills the whole chunk, because a full chunk means
        // inflate may have more to give.
        do {
            zs.next_out = chunk;
            zs.avail_out = uInt(kStreamInflateChunk);
            status = inflate(&zs, Z_NO_FLUSH);
            // Preset dictionaries are not supported and are reported as a data error.
            if (status == Z_NEED_DICT)
                status = Z_DATA_ERROR;
            if (status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR) {
                inflateEnd(&zs);
                return status;
            }
            int64_t produced = kStreamInflateChunk - int64_t(zs.avail_out);
            if (produced > 0 && out->WriteBuffer(chunk, produced) != produced) {
                inflateEnd(&zs);
                return -1;
            }
        } while (zs.avail_out == 0 && status != Z_STREAM_END);
    }
    inflateEnd(&zs);
    // Input that ran out before the end of the zlib stream counts as damaged data.
    return status == Z_STREAM_END ? 0 : Z_DATA_ERROR;
}

}  // namespace

CStream* ZDecompressStream(CStream* source)
{
    // For a source of 100 bytes at position 0 whose first word is 20, the remaining 96 cover it,
    // so 20 bytes at offset 4 are inflated and the source ends at position 24.
    int32_t length = 0;
    const uint8_t* data = source->GetBuffer();
    int64_t size = source->GetSize();
    if (source->Remaining() > 0)
        length = source->ReadInteger();
    if (length != 0 && int64_t(uint32_t(length)) <= source->Remaining()) {
        data = source->GetBuffer() + source->GetPosition();
        size = int64_t(uint32_t(length));
        source->Seek(size, 1);
    } else if (length != 0) {
        // A length beyond the data is damaged input.
        return nullptr;
    }
    DebugConsole->Output("ZDecompressStream %d\n", length);
    // The new stream starts with no block and grows through WriteBuffer; the caller owns it and
    // deletes it.
    auto* out = new CStream(0);
    if (data == nullptr || Stream_Inflate(data, size, out) != 0) {
        delete out;
        return nullptr;
    }
    DebugConsole->Output("Done ZDecompressStream\n");
    // The block grew by doubling: its end is cut back to the inflated data,
    // so that readers stop where the data stops.
    out->Truncate(out->GetPosition());
    // Rewound so that the caller reads the inflated data from its start.
    out->SetPosition(0);
    return out;
}
