// Texture pages: every sprite frame is cropped to its opaque pixels and
// packed onto pages in shelves, in file order; TPAG holds one entry per
// frame (the crop's place on its page, its offset in the frame and the
// frame's size), TXTR one record per page with the page as PNG data.
// Frames keep a transparent pixel between them: a frame drawn scaled with
// interpolation on samples half a texel past its edge, which would
// otherwise pick up its neighbour on the page.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "tools/datafile/ChunkWriters.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataImage.h"

namespace datafile {

namespace {

struct Placement {
    uint32_t page;
    int32_t x, y;  // on the page
    ArtRect crop;  // in the frame
};

// A frame without opaque pixels keeps one transparent pixel, so that its
// entry still names a rectangle of its page.
ArtRect Crop(const ArtImage& frame)
{
    if (frame.whole && frame.width > 0 && frame.height > 0)
        return ArtRect{0, 0, frame.width - 1, frame.height - 1};
    ArtRect r = PlaceholderArt_OpaqueBounds(frame);
    return r.Empty() ? ArtRect{0, 0, 0, 0} : r;
}

constexpr int32_t kGap = 1;

class CShelfPacker {
public:
    explicit CShelfPacker(int32_t side) : m_side(side) {}

    Placement Place(int32_t width, int32_t height)
    {
        if (width > m_side || height > m_side)
            throw std::invalid_argument("a sprite frame of " + std::to_string(width) + " x " + std::to_string(height) +
                                        " pixels does not fit a texture page of " + std::to_string(m_side));
        if (m_x + width > m_side) {
            m_x = 0;
            m_y += m_shelf;
            m_shelf = 0;
        }
        if (m_pages == 0 || m_y + height > m_side) {
            ++m_pages;
            m_x = m_y = m_shelf = 0;
            m_used.push_back({0, 0});
        }
        Placement p{m_pages - 1, m_x, m_y, {}};
        m_x += width + kGap;
        m_shelf = std::max(m_shelf, height + kGap);
        m_used.back() = {std::max(m_used.back().first, p.x + width), std::max(m_used.back().second, m_y + height)};
        return p;
    }

    // The used width and height of each page.
    const std::vector<std::pair<int32_t, int32_t>>& Used() const { return m_used; }

private:
    int32_t m_side;
    uint32_t m_pages = 0;
    int32_t m_x = 0, m_y = 0, m_shelf = 0;
    std::vector<std::pair<int32_t, int32_t>> m_used;
};

std::vector<Placement> PackFrames(BuildState& state, int32_t side)
{
    if (side <= 0 || side > 32767)
        throw std::invalid_argument("texture page size " + std::to_string(side) + " is not 1 to 32767");
    CShelfPacker packer(side);
    std::vector<Placement> placements;
    for (const ArtImage& frame : state.frames) {
        const ArtRect crop = Crop(frame);
        Placement p = packer.Place(crop.right - crop.left + 1, crop.bottom - crop.top + 1);
        p.crop = crop;
        placements.push_back(p);
    }
    for (const auto& [width, height] : packer.Used())
        state.pages.push_back({width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 0)});
    for (size_t i = 0; i < placements.size(); ++i) {
        const Placement& p = placements[i];
        const ArtImage& frame = state.frames[i];
        ArtImage& page = state.pages[p.page];
        for (int32_t y = p.crop.top; y <= p.crop.bottom; ++y)
            for (int32_t x = p.crop.left; x <= p.crop.right && frame.width > 0; ++x) {
                if (y >= frame.height)
                    continue;
                const uint8_t* from = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
                uint8_t* to = &page.rgba[(size_t(p.y + y - p.crop.top) * size_t(page.width) +
                                          size_t(p.x + x - p.crop.left)) * 4];
                std::copy(from, from + 4, to);
            }
    }
    return placements;
}

void WriteEntry(CDataImage& image, const Placement& p, const ArtImage& frame)
{
    const int32_t width = p.crop.right - p.crop.left + 1;
    const int32_t height = p.crop.bottom - p.crop.top + 1;
    const int32_t fields[11] = {p.x,   p.y,    width,       height,       p.crop.left,      p.crop.top,
                                width, height, frame.width, frame.height, int32_t(p.page)};
    for (int32_t field : fields)
        image.U16(static_cast<uint16_t>(field));
}

}  // namespace

void Chunk_WriteTexturePages(CDataImage& image, const DataFileDesc& desc, BuildState& state)
{
    const std::vector<Placement> placements = PackFrames(state, desc.texturePageSize);
    const size_t table = image.BeginTable(static_cast<uint32_t>(placements.size()));
    for (uint32_t i = 0; i < placements.size(); ++i) {
        image.Align4();
        image.SetEntry(table, i);
        image.Patch32(state.frameSlots[i], CDataImage::Offset(image.Pos()));
        WriteEntry(image, placements[i], state.frames[i]);
    }
}

void Chunk_WriteTextures(CDataImage& image, const DataFileDesc& desc, BuildState& state)
{
    const bool withExtra = desc.header.objectModel >= 2;
    const size_t table = image.BeginTable(static_cast<uint32_t>(state.pages.size()));
    std::vector<size_t> imageSlots;
    for (uint32_t i = 0; i < state.pages.size(); ++i) {
        image.SetEntry(table, i);
        image.U32(0);  // flags
        if (withExtra)
            image.U32(0);  // extra word
        imageSlots.push_back(image.Pos());
        image.U32(0);
    }
    for (size_t i = 0; i < state.pages.size(); ++i) {
        image.Align4();
        image.Patch32(imageSlots[i], CDataImage::Offset(image.Pos()));
        const std::vector<uint8_t> png = PlaceholderArt_EncodePNG(state.pages[i]);
        image.Bytes(png.data(), png.size());
    }
}

}  // namespace datafile
