#pragma once
// Sprites in the real sprite table for tests and benchmarks: each sprite is
// described for the data-file writer, and the table is loaded again from
// the SPRT chunk of a data file holding every sprite added so far, so the
// indexes already handed out stay valid. The plain record layout is used,
// which reads the same under either object model. The owner empties the
// table with `Clear` when done.

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runner/data/SpriteTable.h"
#include "runner/data/WadImage.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

enum TestSpriteKind : int32_t { SPRITE_KIND_BOX = 0, SPRITE_KIND_PRECISE = 1, SPRITE_KIND_ROTATED = 2 };

class TestSpriteTable {
public:
    TestSpriteTable() = default;
    TestSpriteTable(const TestSpriteTable&) = delete;
    TestSpriteTable& operator=(const TestSpriteTable&) = delete;

    // A sprite whose mask rows are '#' solid and '.' empty, with `frames`
    // frames sharing that one mask, origin (ox, oy) and the whole frame as
    // its bounding box. Its index.
    int32_t Add(const std::vector<std::string>& rows, TestSpriteKind kind, int32_t ox = 0, int32_t oy = 0,
                uint32_t frames = 1)
    {
        datafile::SpriteDesc desc;
        desc.name = "spr_" + std::to_string(descs_.size());
        desc.width = static_cast<int32_t>(rows[0].size());
        desc.height = static_cast<int32_t>(rows.size());
        desc.originX = ox;
        desc.originY = oy;
        desc.frameCount = frames;
        desc.bboxMode = 1;
        desc.collisionKind = kind;
        desc.extendedLayout = false;
        desc.masks = {rows};
        return Add(std::move(desc));
    }

    // A plain box sprite of the size, origin at the top left.
    int32_t AddBox(int32_t width, int32_t height, int32_t ox = 0, int32_t oy = 0)
    {
        return Add(Solid(width, height), SPRITE_KIND_BOX, ox, oy);
    }

    int32_t Add(datafile::SpriteDesc desc)
    {
        descs_.push_back(std::move(desc));
        Reload();
        return static_cast<int32_t>(descs_.size()) - 1;
    }

    // The last load succeeded.
    bool Loaded() const { return loaded_; }

    // The table empty again.
    void Clear()
    {
        Sprite_Init();
        descs_.clear();
        image_.clear();
    }

    static std::vector<std::string> Solid(int32_t width, int32_t height)
    {
        return std::vector<std::string>(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '#'));
    }

private:
    void Reload()
    {
        datafile::DataFileDesc file;
        for (const datafile::SpriteDesc& desc : descs_)
            file.sprites.push_back(desc);
        image_ = datafile::DataFile_Build(file);
        uint8_t* savedImage = Wad_Image;
        const uint32_t savedLength = Wad_Length;
        Wad_Image = image_.data();
        Wad_Length = static_cast<uint32_t>(image_.size());
        WadChunk chunk{};
        for (size_t at = 8; at + 8 <= image_.size();) {
            uint32_t size = 0;
            std::memcpy(&size, &image_[at + 4], 4);
            if (std::memcmp(&image_[at], "SPRT", 4) == 0) {
                std::memcpy(chunk.tag, "SPRT", 5);
                std::memcpy(&chunk.tagValue, &image_[at], 4);
                chunk.offset = static_cast<uint32_t>(at + 8);
                chunk.size = size;
                chunk.payload = image_.data() + at + 8;
                break;
            }
            at += 8 + size_t(size);
        }
        loaded_ = Sprite_Load(chunk);
        Wad_Image = savedImage;
        Wad_Length = savedLength;
    }

    bool loaded_ = false;
    std::vector<datafile::SpriteDesc> descs_;
    std::vector<uint8_t> image_;
};
