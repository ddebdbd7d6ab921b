// A skeleton sprite's record body (the fixed fields and the extended
// layout of kind 2 come from the sprite writer): version, text lengths,
// the page words, the scrambled description and atlas texts and the page
// images.
#include <cstring>

#include "runner/skeleton/TextScramble.h"
#include "tools/datafile/ChunkWriters.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataImage.h"
#include "tools/datafile/PlaceholderArt.h"

namespace datafile {

namespace {

// Returns the page's own image bytes when it has them; otherwise builds a width by height picture
// with the page colour's four bytes, in their memory order, copied into every pixel, and encodes
// that picture as PNG.
std::vector<uint8_t> PageBytes(const SkeletonPageDesc& page)
{
    if (!page.image.empty())
        return page.image;
    ArtImage art;
    art.width = page.width;
    art.height = page.height;
    art.rgba.resize(size_t(page.width) * size_t(page.height) * 4);
    for (size_t i = 0; i < art.rgba.size(); i += 4)
        std::memcpy(&art.rgba[i], &page.colour, 4);
    return PlaceholderArt_EncodePNG(art);
}

std::vector<uint8_t> Scrambled(const std::string& text)
{
    // The scrambled copy keeps the text's length, and that length is what goes into the header.
    std::vector<uint8_t> bytes(text.begin(), text.end());
    Skeleton_ScrambleText(bytes.data(), bytes.size());
    return bytes;
}

}  // namespace

void SkeletonRecord_Write(CDataImage& image, const SkeletonDesc& k)
{
    // Every byte block is built before anything is written, because the header gives the sizes of
    // the blocks before their bytes.
    const std::vector<uint8_t> json = Scrambled(k.json), atlas = Scrambled(k.atlas);
    std::vector<std::vector<uint8_t>> pages;
    for (const SkeletonPageDesc& page : k.pages)
        pages.push_back(PageBytes(page));
    image.S32(k.version);
    image.U32(uint32_t(json.size()));
    image.U32(uint32_t(atlas.size()));
    if (k.version >= 2) {
        image.U32(uint32_t(pages.size()));
    } else {
        // Before version 2 only the first page is described, by its byte size, width and height,
        // and a record with no pages gets zeros.
        image.U32(pages.empty() ? 0 : uint32_t(pages[0].size()));
        image.S32(k.pages.empty() ? 0 : k.pages[0].width);
        image.S32(k.pages.empty() ? 0 : k.pages[0].height);
    }
    image.Bytes(json.data(), json.size());
    image.Bytes(atlas.data(), atlas.size());
    for (size_t p = 0; p < pages.size(); ++p) {
        if (k.version >= 2) {
            image.S32(k.pages[p].width);
            image.S32(k.pages[p].height);
            image.U32(uint32_t(pages[p].size()));
        }
        image.Bytes(pages[p].data(), pages[p].size());
        // Before version 2 the loop stops after the first page, so a version 1 skeleton with three
        // pages stores only one page image.
        if (k.version < 2)
            break;
    }
    image.Align4();
}

}  // namespace datafile
