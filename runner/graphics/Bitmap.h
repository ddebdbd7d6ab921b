#pragma once
// Bitmap-file style images: `TBitmap` behind `IBitmap`, and `BitmapLoader`
// behind `IBitmapLoader`.
//
// A `TBitmap` keeps a bitmap file without its two "BM" bytes as one block:
// a 52-byte header (file size, reserved word, pixel-data offset, then the
// 40-byte information header) followed by the pixels. Rows are kept top to
// bottom. 32-bit pixels are the word 0xAARRGGBB (bytes B, G, R, A).

#include <cstdint>

// Pixel formats.
enum : int32_t {
    BitmapFormat_1Bit = 1,
    BitmapFormat_4Bit = 2,
    BitmapFormat_8Bit = 3,
    BitmapFormat_15Bit = 4,
    BitmapFormat_16Bit = 5,
    BitmapFormat_24Bit = 6,
    BitmapFormat_32Bit = 7,
};

inline constexpr uint32_t Bitmap_HeaderSize = 52;

// Bits per pixel to a pixel format; anything unknown is 32 bits.
int32_t TBitmap_FormatFromBits(int32_t bits);

class IBitmap {
public:
    virtual ~IBitmap() = default;
    // Replaces the image with a bitmap file read from memory (starting with
    // "BM"). False, leaving the bitmap empty, for data that is not a bitmap
    // file or is damaged.
    virtual bool LoadFromStream(const uint8_t* data, uint32_t size) = 0;
    virtual void SetWidth(int32_t width) = 0;
    virtual int32_t GetWidth() const = 0;
    virtual void SetHeight(int32_t height) = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void SetFormat(int32_t format) = 0;
    virtual int32_t GetFormat() const = 0;
    // The pixels (allocated on first use), the address of `row` and the row
    // pitch in bytes. Null when the size cannot be allocated.
    virtual uint8_t* Lock(int32_t row, uint8_t** rowAddress, int32_t* pitch) = 0;
    virtual void Unlock() = 0;
    virtual void CopyFrom(const IBitmap& other) = 0;
    virtual void Free() = 0;
    virtual int32_t GetFlag() const = 0;
    // Takes ownership of a memory-manager block laid out as above.
    virtual bool Attach(uint8_t* block, uint32_t size) = 0;
};

class TBitmap final : public IBitmap {
public:
    TBitmap() = default;
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    bool LoadFromStream(const uint8_t* data, uint32_t size) override;
    void SetWidth(int32_t width) override;
    int32_t GetWidth() const override { return m_width; }
    void SetHeight(int32_t height) override;
    int32_t GetHeight() const override { return m_height; }
    void SetFormat(int32_t format) override;
    int32_t GetFormat() const override { return m_format; }
    uint8_t* Lock(int32_t row, uint8_t** rowAddress, int32_t* pitch) override;
    void Unlock() override {}
    void CopyFrom(const IBitmap& other) override;
    void Free() override;
    int32_t GetFlag() const override { return m_flag; }
    bool Attach(uint8_t* block, uint32_t size) override;

    // Counts changes of size, format and data; starts at -1.
    int32_t ChangeCount() const { return m_changes; }
    int32_t Pitch() const { return m_pitch; }

    // Reads a whole bitmap file of 1, 4, 8, 24 or 32 bits (uncompressed),
    // given without its "BM" bytes, into a 32-bit bitmap with rows top to
    // bottom: palette and 24-bit images get alpha 0xFF, 32-bit images keep
    // their alpha. Every size and offset is checked against the data.
    bool ReadBMP(const uint8_t* data, uint32_t size);

private:
    void UpdatePitch();
    void Changed() { ++m_changes; }

    uint8_t* m_data = nullptr;    // memory-manager block
    uint8_t* m_pixels = nullptr;  // inside m_data
    uint32_t m_dataSize = 0;
    int32_t m_format = BitmapFormat_32Bit;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_pitch = 0;
    int32_t m_flag = 0;
    int32_t m_changes = -1;
};

TBitmap* TBitmap_Create();

class IBitmapLoader {
public:
    virtual ~IBitmapLoader() = default;
    virtual bool Query() const = 0;
    virtual int32_t GetCount() const = 0;
    // A new bitmap the caller deletes; null for an index past the count.
    virtual TBitmap* CreateBitmap(int32_t index) const = 0;
};

// Holds one 32-bit image made from a block of 4-byte pixels (copied as they
// are).
class BitmapLoader final : public IBitmapLoader {
public:
    ~BitmapLoader() override;
    bool Query() const override { return false; }
    int32_t GetCount() const override { return m_count; }
    TBitmap* CreateBitmap(int32_t index) const override;

private:
    friend BitmapLoader* BitmapLoader_Create(const uint8_t* pixels, int32_t width, int32_t height);
    BitmapLoader() = default;

    uint8_t* m_block = nullptr;  // header + pixels, memory-manager block
    uint32_t m_blockSize = 0;
    int32_t m_count = 0;
};

// Null when the size is not sane or there are no pixels.
BitmapLoader* BitmapLoader_Create(const uint8_t* pixels, int32_t width, int32_t height);

// Writes the 52-byte header of a bitmap whose pixels follow at byte 52.
void Bitmap_WriteHeader(uint8_t* block, int32_t width, int32_t height, int32_t bitsPerPixel);
