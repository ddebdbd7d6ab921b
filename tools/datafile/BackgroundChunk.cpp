// Backgrounds: the flags, the page entry of the picture (filled in by the
// TPAG writer, which packs it with the sprite frames) and the tile set.
#include "tools/datafile/ChunkWriters.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataImage.h"

namespace datafile {

namespace {

// The picture is opaque: alpha is always 255. The low byte of a colour goes to the first channel,
// then the next two bytes.
ArtImage Picture(const BackgroundDesc& b)
{
    ArtImage art;
    art.width = b.width;
    art.height = b.height;
    art.rgba.resize(size_t(b.width) * size_t(b.height) * 4);
    // Pixels are used only when there is exactly one per cell; a 4x2 background with 5 pixels
    // falls back to the single colour.
    const bool painted = b.pixels.size() == size_t(b.width) * size_t(b.height);
    for (size_t i = 0; i < art.rgba.size(); i += 4) {
        const uint32_t colour = painted ? b.pixels[i / 4] : b.colour;
        art.rgba[i] = uint8_t(colour);
        art.rgba[i + 1] = uint8_t(colour >> 8);
        art.rgba[i + 2] = uint8_t(colour >> 16);
        art.rgba[i + 3] = 255;
    }
    return art;
}

void WriteBackground(CDataImage& image, const BackgroundDesc& b, BuildState& state)
{
    image.TextRef(b.name);
    image.U32(b.transparent);
    image.U32(b.smooth);
    image.U32(b.preload);
    if (b.pageEntry) {
        // Records where the following zero word sits, so the TPAG writer can patch in the page
        // entry's offset. The queued picture shares the slot's index. Without pageEntry the word
        // stays 0.
        state.frameSlots.push_back(image.Pos());
        state.frames.push_back(Picture(b));
    }
    image.U32(0);
    image.U32(b.tileSetVersion);
    image.S32(b.tileWidth);
    image.S32(b.tileHeight);
    image.S32(b.borderX);
    image.S32(b.borderY);
    image.S32(b.columns);
    image.S32(b.framesPerTile);
    image.S32(b.tileCount);
    image.U32(0);  // not read
    // The 64-bit frame time is written low word first.
    image.U32(uint32_t(b.frameTime));
    image.U32(uint32_t(b.frameTime >> 32));
    for (uint32_t id : b.tileIds)
        image.U32(id);
}

}  // namespace

void Chunk_WriteBackgrounds(CDataImage& image, const DataFileDesc& desc, BuildState& state)
{
    const size_t table = image.BeginTable(static_cast<uint32_t>(desc.backgrounds.size()));
    for (uint32_t i = 0; i < desc.backgrounds.size(); ++i) {
        // A null background is skipped, so SetEntry is never called for its table index.
        if (!desc.backgrounds[i])
            continue;
        image.SetEntry(table, i);
        WriteBackground(image, *desc.backgrounds[i], state);
    }
}

}  // namespace datafile
