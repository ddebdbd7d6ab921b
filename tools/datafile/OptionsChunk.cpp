// The options chunk in either layout: the flagged one (a negative first
// word, the layout version 2, one flags word) or the older word layout
// with one word per option.
#include "tools/datafile/ChunkWriters.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataImage.h"
#include "tools/datafile/OptionTable.h"

namespace datafile {

namespace {

// In the flagged layout the marker sits at +0, the layout version at +4 and the flags word at +8.
// The marker's top bit makes the first word negative.
constexpr uint32_t kFlaggedMarker = 0x80000000u;
constexpr uint32_t kFlaggedLayoutVersion = 2;
// This is the size of each layout's fixed part before the constant count. The whole part is zeroed
// first, so any offset the table does not name stays zero. The highest offsets used, 56 and 136,
// fit below these sizes.
constexpr uint32_t kFlaggedCountAt = 60;
constexpr uint32_t kWordCountAt = 140;

void PlaceFlagged(CDataImage& image, size_t start, const OptionsDesc& o)
{
    uint32_t flags = 0;
    image.Patch32(start, kFlaggedMarker);
    image.Patch32(start + 4, kFlaggedLayoutVersion);
    for (const OptionField& f : Options_Fields()) {
        const uint32_t value = o.*f.member;
        // Any non-zero value sets the bit, and only the bit is kept. For example, show_cursor = 3
        // just sets bit 4.
        if (f.flagBit >= 0 && value != 0)
            flags |= 1u << f.flagBit;
        if (f.flaggedWord >= 0)
            image.Patch32(start + f.flaggedWord, value);
    }
    // The flags word is patched once, after the loop has gathered every bit.
    image.Patch32(start + 8, flags);
}

void PlaceWords(CDataImage& image, size_t start, const OptionsDesc& o)
{
    for (const OptionField& f : Options_Fields())
        if (f.wordOffset >= 0)
            image.Patch32(start + f.wordOffset, o.*f.member);
}

}  // namespace

void Chunk_WriteOptions(CDataImage& image, const DataFileDesc& desc, BuildState&)
{
    const OptionsDesc& o = desc.options;
    const size_t start = image.Pos();
    image.Zero(o.flaggedLayout ? kFlaggedCountAt : kWordCountAt);
    if (o.flaggedLayout)
        PlaceFlagged(image, start, o);
    else
        PlaceWords(image, start, o);
    // The constants follow the fixed part in either layout, as name and value text pairs.
    image.U32(static_cast<uint32_t>(o.constants.size()));
    for (const auto& [name, value] : o.constants) {
        image.TextRef(name);
        image.TextRef(value);
    }
}

}  // namespace datafile
