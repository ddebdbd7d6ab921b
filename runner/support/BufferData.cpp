// Buffers: whole-range operations (copies, fills, files, Base64, digests,
// compression and surfaces).
#include <zlib.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "runner/core/Base64.h"
#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/platform/QuitSignal.h"
#include "runner/support/Digest.h"
#include "runner/support/IBuffer.h"
#include "runner/support/LoadSave.h"
#include "runner/support/SaveSandbox.h"

namespace {

int64_t Least(int64_t a, int64_t b) { return a < b ? a : b; }
int64_t Most(int64_t a, int64_t b) { return a > b ? a : b; }

// C++ % keeps the sign of the dividend, so a negative remainder is shifted up by one size. For
// example, -3 with a size of 10 gives 7, and 23 gives 3. The size must be positive.
int64_t WrapInto(int64_t position, int64_t size)
{
    const int64_t rest = position % size;
    return rest < 0 ? rest + size : rest;
}

uint8_t* NewBlock(int64_t size, bool clear)
{
    // The size is narrowed to 32 bits for the allocator, and clear is passed through to it.
    return static_cast<uint8_t*>(MemoryManager_Alloc(uint32_t(size), __FILE__, __LINE__, clear));
}

// Feeds a range of the buffer's full size to a digest: on a wrap buffer the
// range runs around the end as often as it needs, elsewhere it is held
// inside the buffer.
template <typename Feed>
void FeedRange(const IBuffer& buffer, int64_t offset, int64_t count, Feed feed)
{
    const int64_t size = buffer.size;
    if (size <= 0)
        return;
    if (count < 0)
        count = size;
    if (buffer.kind == BUFFER_KIND_WRAP) {
        offset = WrapInto(offset, size);
    } else {
        // For a buffer that does not wrap, the offset is clamped into [0, size - 1] and the count
        // is cut at the end.
        offset = Least(Most(offset, 0), size - 1);
        count = Least(count, size - offset);
    }
    // On a wrap buffer the range is fed in pieces that break at the end of the buffer. For
    // example, with size 10, offset 8 and count 5, the pieces are bytes 8 to 9 and then bytes 0 to
    // 2.
    while (count > 0) {
        const int64_t piece = Least(count, size - offset);
        feed(buffer.data + offset, piece);
        count -= piece;
        offset = 0;
    }
}

void SetText(RValue* out, const char* text)
{
    // Whatever out held is released first, before it becomes a string.
    Value_Release(out);
    out->kind = VALUE_STRING;
    out->flags = 0;
    out->pString = nullptr;
    Value_InitString(out, text);
}


}  // namespace

// Returns the destination position just after the last byte written, or -1 on failure. On a wrap
// destination that reaches the end, the position comes back to 0.
int64_t IBuffer_CopyMemory(IBuffer* buffer, const void* source, int64_t sourceSize, int64_t sourceOffset,
                           int64_t length, int64_t destinationOffset, bool grow, bool destinationWrap,
                           bool sourceWrap)
{
    if (buffer == nullptr || source == nullptr || sourceSize < 1)
        return -1;
    int64_t count = length < 0 ? sourceSize : length;
    if (sourceWrap) {
        sourceOffset = WrapInto(sourceOffset, sourceSize);
    } else {
        sourceOffset = Least(Most(sourceOffset, 0), sourceSize - 1);
        count = Least(count, sourceSize - sourceOffset);
    }
    // In the growing path the destination is enlarged instead of the copy being clipped. For
    // example, a grow buffer of size 4 with destination 2 and count 6 is resized to 8.
    if (grow && buffer->kind == BUFFER_KIND_GROW) {
        destinationOffset = Most(destinationOffset, 0);
        if (destinationOffset + count > kBufferMaxSize)
            return -1;
        if (buffer->size < destinationOffset + count && !buffer->Resize(destinationOffset + count))
            return -1;
        // After the resize the whole range fits, so no wrapping is needed.
        destinationWrap = false;
    } else {
        if (buffer->size == 0)
            return -1;
        if (destinationWrap) {
            destinationOffset = WrapInto(destinationOffset, buffer->size);
        } else {
            destinationOffset = Most(destinationOffset, 0);
            if (destinationOffset >= buffer->size)
                return -1;
            // A destination that does not wrap clips the count to the room left after the offset.
            count = Least(count, buffer->size - destinationOffset);
        }
    }
    const uint8_t* from = static_cast<const uint8_t*>(source);
    const int64_t size = buffer->size;
    // Each piece stops at whichever wrap edge comes first. For example, with a wrapping source of
    // size 5, offset 3 and count 4, the copy runs from bytes 3 to 4 and then from bytes 0 to 1.
    while (count > 0) {
        int64_t piece = count;
        if (sourceWrap)
            piece = Least(piece, sourceSize - sourceOffset);
        if (destinationWrap)
            piece = Least(piece, size - destinationOffset);
        // memmove still copies correctly when the source and destination overlap.
        std::memmove(buffer->data + destinationOffset, from + sourceOffset, size_t(piece));
        destinationOffset += piece;
        sourceOffset += piece;
        count -= piece;
        // usedSize records the furthest byte written so far, never beyond size.
        buffer->usedSize = Least(Most(buffer->usedSize, destinationOffset), size);
        if (sourceWrap && sourceOffset >= sourceSize)
            sourceOffset = 0;
        if (destinationWrap && destinationOffset >= size)
            destinationOffset = 0;
    }
    return destinationOffset;
}

int32_t IBuffer::CopyFromMemory(const void* bytes, int64_t dataSize, int64_t sourceOffset, int64_t length,
                                int64_t destinationOffset)
{
    if (bytes == nullptr)
        return 0;
    // The result is 1 whenever bytes is not null, whatever the copy managed to place.
    IBuffer_CopyMemory(this, bytes, dataSize, sourceOffset, length, destinationOffset,
                       kind == BUFFER_KIND_GROW || size == 0, IsWrap(), false);
    return 1;
}

void IBuffer::Copy(int64_t sourceOffset, int64_t count, IBuffer* destination, int64_t destinationOffset)
{
    if (destination == nullptr || destination == this || data == nullptr)
        return;
    // A wrapping source follows this buffer's kind, and a wrapping destination follows the
    // destination's kind.
    IBuffer_CopyMemory(destination, data, size, sourceOffset, count, destinationOffset,
                       destination->kind == BUFFER_KIND_GROW || destination->size == 0,
                       destination->kind == BUFFER_KIND_WRAP, IsWrap());
}

// Reads only the used part. The offset is clamped into [0, usedSize - 1], and a negative count
// means up to the end. For example, with usedSize 10, offset 12 and count 5, the range becomes
// offset 9 and count 1. The block has one extra zero byte so it can be read as text, and the
// caller frees it with MemoryManager_Free.
uint8_t* IBuffer::CopyRange(int64_t offset, int64_t count, int64_t* outSize) const
{
    *outSize = 0;
    if (usedSize <= 0 || data == nullptr)
        return nullptr;
    offset = Least(Most(offset, 0), usedSize - 1);
    if (count < 0)
        count = usedSize;
    count = Least(count, usedSize - offset);
    if (count <= 0)
        return nullptr;
    uint8_t* block = NewBlock(count + 1, false);
    std::memcpy(block, data + offset, size_t(count));
    block[count] = 0;
    *outSize = count;
    return block;
}

void IBuffer::Fill(int64_t offset, int64_t count, int32_t type, const RValue& value, int64_t stride, bool pad)
{
    // A type outside the range BUFFER_U8 to BUFFER_TEXT, or an empty buffer, leaves the buffer
    // unchanged.
    if (type < BUFFER_U8 || type > BUFFER_TEXT || size <= 0)
        return;
    // The value's bytes, converted once; u16 and u32 go through the int32
    // getter.
    BufferItem item;
    if (!IBuffer_ItemBytes(type, value, &item, true))
        return;
    FillWith(offset, count, item.bytes, item.count, stride, pad);
}

void IBuffer::FillWith(int64_t offset, int64_t count, const uint8_t* bytes, int64_t n, int64_t stride, bool pad)
{
    // A negative count means the whole size. For a buffer that does not wrap, an offset outside
    // the buffer writes nothing.
    if (count < 0)
        count = size;
    if (IsWrap()) {
        offset = WrapInto(offset, size);
    } else {
        if (offset < 0 || offset >= size)
            return;
        count = Least(count, size - offset);
    }
    // Writes `length` bytes (or padding) at a position in the range.
    auto place = [&](int64_t position, const uint8_t* from, int64_t length) {
        while (length > 0) {
            const int64_t at = IsWrap() ? WrapInto(position, size) : position;
            const int64_t piece = Least(length, size - at);
            // With a null source, zeros are written only when pad is set; otherwise the old bytes
            // stay but still count as used.
            if (from != nullptr)
                std::memcpy(data + at, from, size_t(piece));
            else if (pad)
                std::memset(data + at, 0, size_t(piece));
            usedSize = Least(Most(usedSize, at + piece), size);
            if (from != nullptr)
                from += piece;
            position += piece;
            length -= piece;
        }
    };
    const int64_t end = offset + count;
    int64_t position = offset;
    if (n <= 0) {
        // An empty text has nothing to repeat: the whole range is padding.
        place(position, nullptr, count);
        return;
    }
    // In stride mode, each stride holds the value, cut to the stride, followed by padding, and a
    // tail shorter than the value is all padding. For example, with n = 4, stride 6 and count 15:
    // the value goes at 0 to 3, padding at 4 to 5, the value at 6 to 9, padding at 10 to 11, and
    // then the last 3 bytes are padded.
    if (stride > 0) {
        const int64_t valueBytes = Least(n, stride);
        while (position < end) {
            const int64_t left = end - position;
            if (left < valueBytes) {
                place(position, nullptr, left);
                break;
            }
            place(position, bytes, valueBytes);
            place(position + valueBytes, nullptr, Least(stride - valueBytes, left - valueBytes));
            position += stride;
        }
        return;
    }
    // Otherwise, each copy starts at the next multiple of the buffer's alignment, measured from
    // the wrapped position. For example, with alignment 4, n = 2 and offset 1: bytes 1 to 3 are
    // padded, the value goes at 4 to 5, bytes 6 to 7 are padded, and the value goes at 8 to 9.
    const int64_t a = alignment;
    while (position < end) {
        const int64_t at = IsWrap() ? WrapInto(position, size) : position;
        const int64_t gap = Least((a - at % a) % a, end - position);
        place(position, nullptr, gap);
        position += gap;
        const int64_t left = end - position;
        if (left <= 0)
            break;
        if (left < n) {
            place(position, nullptr, left);
            break;
        }
        place(position, bytes, n);
        position += n;
    }
}

bool IBuffer::Save(const char* name, int64_t offset, int64_t count)
{
    int64_t length = 0;
    // An empty range passes a null block with length 0 to the write.
    uint8_t* block = CopyRange(offset, count, &length);
    const bool written = LoadSave_WriteFile(name, block, uint64_t(length));
    if (block != nullptr)
        MemoryManager_Free(block);
    return written;
}

int32_t IBuffer::Load(const char* name, int64_t sourceOffset, int64_t length, int64_t destinationOffset)
{
    // Web addresses are refused. The save area is checked before the read area, so a saved file is
    // used in place of a bundled file of the same name. The result is 1 once the file has been
    // read.
    if (name == nullptr || std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0)
        return 0;
    uint32_t fileSize = 0;
    char* file = nullptr;
    if (File_ExistsSavePath(name))
        file = LoadSave_ReadSaveFile(name, &fileSize);
    else if (File_ExistsReadPath(name))
        file = LoadSave_ReadFile(name, &fileSize);
    if (file == nullptr)
        return 0;
    CopyFromMemory(file, fileSize, sourceOffset, length, destinationOffset);
    MemoryManager_Free(file);
    return 1;
}

void IBuffer::Base64Encode(RValue* out, int64_t offset, int64_t count)
{
    if (out == nullptr)
        return;
    int64_t length = 0;
    uint8_t* block = CopyRange(offset, count, &length);
    // The text gets 4 characters for every 3 bytes, rounded up, plus a terminator. For example, 10
    // bytes need 17.
    char* text = reinterpret_cast<char*>(NewBlock((length + 2) / 3 * 4 + 1, false));
    Base64_Encode(block, size_t(length), text);
    SetText(out, text);
    MemoryManager_Free(text);
    if (block != nullptr)
        MemoryManager_Free(block);
}

int32_t IBuffer::Base64Decode(const char* text, int64_t destinationOffset, int64_t length)
{
    if (text == nullptr)
        return 0;
    const int64_t n = int64_t(Base64_DecodedSize(text));
    if (n <= 0 || n > kBufferMaxSize)
        return 0;
    // The block is cleared, and only the byte count that Base64_Decode returns is copied into the
    // buffer.
    uint8_t* block = NewBlock(n, true);
    const int64_t decoded = int64_t(Base64_Decode(text, size_t(n), block, false));
    if (decoded > 0)
        CopyFromMemory(block, decoded, 0, length, destinationOffset);
    MemoryManager_Free(block);
    return decoded > 0 ? 1 : 0;
}

void IBuffer::MD5(RValue* out, int64_t offset, int64_t count)
{
    // An empty buffer leaves out untouched here, whereas SHA1 still writes the digest of no bytes.
    if (out == nullptr || size <= 0)
        return;
    MD5Context context;
    MD5_Init(&context);
    FeedRange(*this, offset, count, [&](const uint8_t* bytes, int64_t n) { MD5_Update(&context, bytes, uint64_t(n)); });
    MD5_Final(&context);
    SetText(out, MD5_Hex(context).c_str());
}

void IBuffer::SHA1(RValue* out, int64_t offset, int64_t count)
{
    if (out == nullptr)
        return;
    SHA1Context context;
    SHA1_Init(&context);
    FeedRange(*this, offset, count, [&](const uint8_t* bytes, int64_t n) { SHA1_Update(&context, bytes, uint64_t(n)); });
    SHA1_Final(&context);
    SetText(out, SHA1_Hex(context).c_str());
}

uint8_t* IBuffer::Compress(int64_t offset, int64_t count, int64_t* outSize)
{
    *outSize = 0;
    int64_t length = 0;
    uint8_t* range = CopyRange(offset, count, &length);
    if (range == nullptr)
        return nullptr;
    // compressBound gives the largest size the output can have, so compress cannot run out of
    // room. On success, packed is updated to the real size. The caller frees the returned block.
    uLongf packed = compressBound(uLong(length));
    uint8_t* block = NewBlock(int64_t(packed), false);
    const int result = compress(block, &packed, range, uLong(length));
    MemoryManager_Free(range);
    if (result != Z_OK) {
        MemoryManager_Free(block);
        return nullptr;
    }
    *outSize = int64_t(packed);
    return block;
}

namespace {

// Output inflated between two looks at the stop request: a few
// milliseconds of work.
constexpr uInt kInflateSlice = 16u << 20;
// The output is gathered in pieces that double up to this size, then
// copied once into a block of its exact size, each piece freed as it is
// copied: the work is one inflate and one copy, and the memory held the
// output and one piece. (A block grown and cleared as it fills touches
// twice the output.)
constexpr int64_t kLargestInflatePiece = int64_t(64) << 20;

void InflateFailed(int result, const char* why) { MainConsole->Output("inflate failed with error:%d %s\n", result, why); }

// used never exceeds size; only the first used bytes are output.
struct InflatePiece {
    std::unique_ptr<uint8_t[]> bytes;
    int64_t size = 0;
    int64_t used = 0;
};

// The stream's output in pieces; the zlib result that ended it (Z_STREAM_END
// when it ended cleanly), failures reported.
int InflateToPieces(z_stream& stream, int64_t firstPiece, std::vector<InflatePiece>* pieces, int64_t* total)
{
    int64_t nextPiece = firstPiece;
    for (;;) {
        if (pieces->empty() || pieces->back().used == pieces->back().size) {
            // At the cap, one spare byte checks whether the stream ends without giving more
            // output: ending with that byte unused means the output was exactly the cap.
            if (*total >= kBufferMaxSize) {
                // At the cap the stream may still end without more output.
                uint8_t spare = 0;
                stream.next_out = &spare;
                stream.avail_out = 1;
                const int result = inflate(&stream, Z_NO_FLUSH);
                if (result == Z_STREAM_END && stream.avail_out == 1)
                    return result;
                InflateFailed(Z_BUF_ERROR, "output too large");
                return Z_BUF_ERROR;
            }
            InflatePiece piece;
            piece.size = Least(nextPiece, kBufferMaxSize - *total);
            piece.bytes.reset(new (std::nothrow) uint8_t[size_t(piece.size)]);
            if (piece.bytes == nullptr) {
                InflateFailed(Z_MEM_ERROR, "out of memory");
                return Z_MEM_ERROR;
            }
            pieces->push_back(std::move(piece));
            nextPiece = Least(nextPiece * 2, kLargestInflatePiece);
        }
        InflatePiece& piece = pieces->back();
        // Each inflate call is limited to one slice, so the stop request is checked between
        // slices.
        const uInt room = uInt(Least(piece.size - piece.used, int64_t(kInflateSlice)));
        stream.next_out = piece.bytes.get() + piece.used;
        stream.avail_out = room;
        const int result = inflate(&stream, Z_NO_FLUSH);
        piece.used += int64_t(room - stream.avail_out);
        *total += int64_t(room - stream.avail_out);
        if (result == Z_STREAM_END)
            return result;
        if (result != Z_OK) {
            InflateFailed(result, stream.msg != nullptr ? stream.msg : "");
            return result;
        }
        // Room left over with no input remaining means the stream was cut short.
        if (stream.avail_out != 0 && stream.avail_in == 0) {
            InflateFailed(Z_DATA_ERROR, "unexpected end of data");
            return Z_DATA_ERROR;
        }
        if (QuitSignal_Pending()) {
            InflateFailed(Z_BUF_ERROR, "stopped: the run is ending");
            return Z_BUF_ERROR;
        }
    }
}

}  // namespace

uint8_t* IBuffer::Decompress(int64_t* outSize)
{
    *outSize = 0;
    if (data == nullptr || usedSize <= 0)
        return nullptr;
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    const int started = inflateInit(&stream);
    if (started != Z_OK) {
        MainConsole->Output("inflateInit failed with error:%d\n", started);
        return nullptr;
    }
    // The output may be any size up to the cap, whatever the input's: the
    // pieces start at twice the input and grow; a quit asked for meanwhile
    // (a termination signal) ends a long inflate early.
    stream.next_in = data;
    // Only the used part is inflated, and its length is narrowed to 32 bits for zlib.
    stream.avail_in = uInt(usedSize);
    std::vector<InflatePiece> pieces;
    int64_t total = 0;
    const int result = InflateToPieces(stream, Least(Most(usedSize * 2, 8192), kLargestInflatePiece), &pieces, &total);
    inflateEnd(&stream);
    // Empty output counts as a failure, the same as a stream that did not end cleanly.
    if (result != Z_STREAM_END || total == 0)
        return nullptr;
    uint8_t* block = NewBlock(total, false);
    int64_t at = 0;
    for (InflatePiece& piece : pieces) {
        std::memcpy(block + at, piece.bytes.get(), size_t(piece.used));
        at += piece.used;
        piece.bytes.reset();
    }
    *outSize = total;
    return block;
}
