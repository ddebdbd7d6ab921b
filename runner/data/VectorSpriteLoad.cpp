// Reading vector data: the items, the timeline and the run-length collision
// masks of a kind-1 sprite, from a SPRT record's vector body or a vector
// sprite file. The data is outside input: every count is checked against
// the bytes left before anything is sized by it, every triangle and fringe
// edge against the points it names and every placed object against the
// item table; damaged data is refused with the reason, nothing kept.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "runner/data/Sprite.h"
#include "runner/data/VectorSprite.h"
#include "runner/data/VectorSpriteData.h"
#include "runner/graphics/Image.h"

namespace vector_load {
namespace {

// The most mask bytes one sprite may expand into.
constexpr uint64_t kMaxMaskBytes = uint64_t(1) << 28;

// Little-endian words from a checked range; the first failure is kept.
class WordReader {
public:
    // Reading starts at byte 0, and no later read goes past `size` bytes.
    WordReader(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}

    // Only the first failure is recorded. Once `ok_` is false, later calls change nothing and just
    // return false, so callers can write `return in.Fail(...)` at any depth. The text is cut to
    // 199 characters, and the byte offset added to it is the cursor at the moment of failure.
    [[gnu::format(printf, 2, 3)]] bool Fail(const char* format, ...)
    {
        if (!ok_)
            return false;
        char text[200];
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
        why_ = std::string(text) + " (at byte " + std::to_string(at_) + ")";
        ok_ = false;
        return false;
    }

    // Whether `count` entries of `words` words each are still there.
    bool Fits(uint64_t count, uint32_t words, const char* what)
    {
        // The product is taken in 64 bits: a count of up to 2^32-1 times 25 words times 4 cannot
        // wrap. `size_ - at_` cannot underflow because `at_` only grows by checked amounts. For
        // example, 3 entries of 2 words need 24 bytes. After any failure this fails too, so every
        // later read returns 0 without moving.
        if (ok_ && count * words * 4 <= uint64_t(size_ - at_))
            return true;
        return Fail("%llu %s do not fit the %u bytes left", static_cast<unsigned long long>(count), what,
                    size_ - at_);
    }

    // memcpy copies the four bytes as they lie, so the input needs no alignment. A failed read
    // returns 0 and leaves the cursor where it was.
    uint32_t U32(const char* what)
    {
        if (!Fits(1, 1, what))
            return 0;
        uint32_t v = 0;
        std::memcpy(&v, data_ + at_, 4);
        at_ += 4;
        return v;
    }
    // The bits are reinterpreted, so 0xFFFFFFFF reads as -1.
    int32_t S32(const char* what) { return int32_t(U32(what)); }
    // The word's bits become the float unchanged. A failed read gives 0 bits, that is +0.0.
    float F32(const char* what)
    {
        const uint32_t bits = U32(what);
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }

    // `bytes` bytes padded to a multiple of 4; their start, or null.
    const uint8_t* Block(uint64_t bytes, const char* what)
    {
        // The size is rounded up to the next multiple of 4, for example 5 bytes to 8. The cursor
        // moves by the padded size, while the caller is told only the start.
        const uint64_t padded = (bytes + 3) & ~uint64_t(3);
        if (!ok_ || padded > uint64_t(size_ - at_)) {
            Fail("%s of %llu bytes does not fit the %u bytes left", what, static_cast<unsigned long long>(bytes),
                 size_ - at_);
            return nullptr;
        }
        const uint8_t* start = data_ + at_;
        // The cast cannot lose bits, because `padded` was just checked against the bytes left.
        at_ += uint32_t(padded);
        return start;
    }

    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }

private:
    const uint8_t* data_;
    uint32_t size_;
    // Offset of the next unread byte; it never exceeds `size_`.
    uint32_t at_ = 0;
    // Stays false once set; from then on every read returns 0.
    bool ok_ = true;
    std::string why_;
};

// Six floats are read in the stored order m00, m10, m30, m01, m11, m31. Only these six members are
// set here.
VectorAffine ReadAffine(WordReader& in)
{
    VectorAffine m;
    m.m00 = in.F32("a matrix");
    m.m10 = in.F32("a matrix");
    m.m30 = in.F32("a matrix");
    m.m01 = in.F32("a matrix");
    m.m11 = in.F32("a matrix");
    m.m31 = in.F32("a matrix");
    return m;
}

// `Fits` is checked before `resize`, so the allocation is bounded by the bytes actually left. Each
// of the `count * perEntry` values takes one 32-bit word.
template <typename T>
bool ReadArray(WordReader& in, uint32_t count, uint32_t perEntry, std::vector<T>& out, const char* what)
{
    if (!in.Fits(count, perEntry, what))
        return false;
    out.resize(size_t(count) * perEntry);
    for (T& v : out) {
        // Floats keep their bit pattern through F32; every other element type is converted from
        // the raw word.
        if constexpr (std::is_same_v<T, float>)
            v = in.F32(what);
        else
            v = T(in.U32(what));  // a 16-bit value keeps its low 16 bits
    }
    return in.ok();
}

// What the item reader needs beyond the words: the data version, the
// shared image tables of inline bitmaps and how many page entries the
// sprite has for fills and bitmaps of version 8 and later to name.
struct ItemContext {
    // Overwritten by `VectorSprite_Load` with the data's version before any item is read.
    int32_t version = 4;
    // Copied into each inline bitmap's blocks before version 8; it points into the input buffer.
    VectorBitmapBlocks tables;
    size_t entries = 0;
};

// A page-entry index: -1 (none) or one of the sprite's entries.
bool EntryIndexFits(WordReader& in, int32_t index, size_t entries, const char* what)
{
    // Accepts -1 and 0 to entries-1. With 3 entries, index 2 passes, while 3 and -2 are refused.
    if (index >= -1 && (index < 0 || size_t(index) < entries))
        return true;
    return in.Fail("%s names page entry %d of %zu", what, index, entries);
}

// The layout depends on the fill kind. For an unknown kind only its kind word is consumed and
// `fill` is left as it was, so the next fill starts right after it.
bool ReadFill(WordReader& in, const ItemContext& context, VectorFill& fill)
{
    const int32_t version = context.version;
    const int32_t kind = in.S32("a fill kind");
    if (kind == VectorFill_Solid) {
        fill.kind = kind;
        fill.colour = in.U32("a fill colour");
    } else if (kind == VectorFill_Gradient) {
        fill.kind = kind;
        fill.gradientKind = in.S32("a gradient kind");
        // From version 8 a gradient names a page entry. The entry is checked only after a
        // successful read, so a short buffer reports the read failure.
        if (version >= 8) {
            fill.pageEntry = in.S32("a gradient page entry");
            if (in.ok() && !EntryIndexFits(in, fill.pageEntry, context.entries, "a gradient fill"))
                return false;
        }
        fill.matrix = ReadAffine(in);
        // Three words after the matrix are skipped unread.
        for (int i = 0; i < 3; ++i)
            in.U32("a gradient");
        const uint32_t stops = in.U32("a gradient stop count");
        // Each stop is two words, a ratio and a colour, checked before `resize`.
        if (!in.Fits(stops, 2, "gradient stops"))
            return false;
        fill.stops.resize(stops);
        for (VectorGradientStop& s : fill.stops) {
            s.ratio = in.S32("a gradient stop");
            s.colour = in.U32("a gradient stop");
        }
    } else if (kind == VectorFill_Bitmap) {
        fill.kind = kind;
        // `bitmapId` is an item id, not an index; `LinkBitmapFills` turns it into `bitmapItem`
        // once all items are read.
        fill.repeat = in.S32("a bitmap fill");
        fill.bitmapId = in.S32("a bitmap fill");
        fill.matrix = ReadAffine(in);
        for (int i = 0; i < 3; ++i)
            in.U32("a bitmap fill");
    }
    return in.ok();
}

// Every index of `indexes` below `limit`.
bool IndexesBelow(WordReader& in, const std::vector<uint16_t>& indexes, size_t limit, const char* what)
{
    // The first index at or above `limit` fails the read. With a limit of 0, any index fails.
    for (uint16_t i : indexes)
        if (i >= limit)
            return in.Fail("%s names vertex %u of %zu", what, unsigned(i), limit);
    return true;
}

// Three words and five counts are always present. Version 5 adds the fill fringe counts and
// version 6 the stroke fringe counts. Counts a version lacks stay 0, so those arrays come out
// empty.
bool ReadGeometry(WordReader& in, int32_t version, const VectorSubshape& shape, VectorGeometry& g)
{
    g.header = in.S32("a geometry record");
    g.fillStyle = in.S32("a geometry record");
    g.lineStyle = in.S32("a geometry record");
    uint32_t counts[9] = {};
    for (int i = 0; i < 5; ++i)
        counts[i] = in.U32("a geometry record");
    if (version >= 5) {
        counts[5] = in.U32("a geometry record");
        counts[6] = in.U32("a geometry record");
    }
    if (version >= 6) {
        counts[7] = in.U32("a geometry record");
        counts[8] = in.U32("a geometry record");
    }
    if (!in.ok())
        return false;
    // A style of -1 means none. Styles are bounded by this subshape's fills and line colours,
    // which `ReadShape` reads before its records. The comparison is done in int64_t so -1 is not
    // turned into a huge size_t.
    if (g.fillStyle < -1 || g.fillStyle >= int64_t(shape.fills.size()))
        return in.Fail("fill style %d of %zu", g.fillStyle, shape.fills.size());
    if (g.lineStyle < -1 || g.lineStyle >= int64_t(shape.lineColours.size()))
        return in.Fail("line style %d of %zu", g.lineStyle, shape.lineColours.size());
    // The arrays are read in this fixed order, and each allocation is checked against the bytes
    // left.
    if (!ReadArray(in, counts[0], 2, g.fillPoints, "fill points") ||
        !ReadArray(in, counts[1], 2, g.pairs, "point pairs") ||
        !ReadArray(in, counts[2], 3, g.fillTriangles, "fill triangles") ||
        !ReadArray(in, counts[3], 2, g.strokePoints, "stroke points") ||
        !ReadArray(in, counts[4], 3, g.strokeTriangles, "stroke triangles") ||
        !ReadArray(in, counts[5], 2, g.fillFringeEdges, "fill fringe edges") ||
        !ReadArray(in, counts[6], 2, g.fillFringeOffsets, "fill fringe offsets") ||
        !ReadArray(in, counts[7], 2, g.strokeFringeEdges, "stroke fringe edges") ||
        !ReadArray(in, counts[8], 2, g.strokeFringeOffsets, "stroke fringe offsets"))
        return false;
    // Point arrays hold x, y pairs, so their counts are halved. A fringe edge index must name both
    // a point and an offset pair. With 10 fill points and 4 offset pairs, fill edge indexes must
    // be below 4.
    const size_t fillPoints = g.fillPoints.size() / 2, strokePoints = g.strokePoints.size() / 2;
    return IndexesBelow(in, g.fillTriangles, fillPoints, "a fill triangle") &&
           IndexesBelow(in, g.strokeTriangles, strokePoints, "a stroke triangle") &&
           IndexesBelow(in, g.fillFringeEdges, std::min(fillPoints, g.fillFringeOffsets.size() / 2),
                        "a fill fringe edge") &&
           IndexesBelow(in, g.strokeFringeEdges, std::min(strokePoints, g.strokeFringeOffsets.size() / 2),
                        "a stroke fringe edge");
}

// Each subshape needs at least its three count words. Fill styles and line styles need at least
// one word each, and geometry records at least eight (three fields and five counts). These
// minimums bound each `resize` before reading.
bool ReadShape(WordReader& in, const ItemContext& context, VectorItem& item)
{
    for (int32_t& h : item.header)
        h = in.S32("a shape header");
    const uint32_t subshapes = in.U32("a subshape count");
    if (!in.Fits(subshapes, 3, "subshapes"))
        return false;
    item.subshapes.resize(subshapes);
    for (VectorSubshape& s : item.subshapes) {
        const uint32_t fills = in.U32("a subshape"), lines = in.U32("a subshape"), records = in.U32("a subshape");
        if (!in.Fits(fills, 1, "fill styles") || !in.Fits(lines, 1, "line styles") ||
            !in.Fits(records, 8, "geometry records"))
            return false;
        s.fills.resize(fills);
        // Fills and line colours are filled in before the records, because `ReadGeometry` checks
        // style indexes against them.
        for (VectorFill& f : s.fills)
            if (!ReadFill(in, context, f))
                return false;
        s.lineColours.resize(lines);
        for (uint32_t& c : s.lineColours)
            c = in.U32("a line style");
        s.records.resize(records);
        for (VectorGeometry& g : s.records)
            if (!ReadGeometry(in, context.version, s, g))
                return false;
    }
    return in.ok();
}

// From version 8 a bitmap only names a page entry. Earlier, three block sizes follow, then one
// padded block holding the three back to back. For sizes 10, 20 and 5, the block takes 36 bytes,
// data[1] is start+10 and data[2] is start+30.
bool ReadBitmap(WordReader& in, const ItemContext& context, VectorItem& item)
{
    item.format = in.S32("a bitmap");
    item.width = in.S32("a bitmap");
    item.height = in.S32("a bitmap");
    if (context.version >= 8) {
        item.pageEntry = in.S32("a bitmap page entry");
        return in.ok() && EntryIndexFits(in, item.pageEntry, context.entries, "a bitmap");
    }
    VectorBitmapBlocks blocks = context.tables;
    for (uint32_t& size : blocks.size)
        size = in.U32("a bitmap block size");
    const uint8_t* start =
        in.Block(uint64_t(blocks.size[0]) + blocks.size[1] + blocks.size[2], "a bitmap's blocks");
    if (!in.ok() || start == nullptr)
        return false;
    blocks.data[0] = start;
    blocks.data[1] = start + blocks.size[0];
    blocks.data[2] = blocks.data[1] + blocks.size[1];
    // The block pointers address the input buffer directly, so decoding must happen while that
    // buffer is alive, which it is here.
    VectorBitmap_Decode(item, blocks);
    return true;
}

bool ReadItems(WordReader& in, VectorData& data, const ItemContext& context)
{
    const uint32_t count = in.U32("the item count");
    // Every item takes at least its kind and id words.
    if (!in.Fits(count, 2, "items"))
        return false;
    data.items.resize(count);
    for (VectorItem& item : data.items) {
        const int32_t kind = in.S32("an item"), id = in.S32("an item");
        // An unknown kind keeps the item's defaults and reads nothing more, so the next item
        // starts right after its id.
        if (kind == VectorItem_Shape || kind == VectorItem_Bitmap) {
            item.kind = kind;
            item.id = id;
        }
        if (kind == VectorItem_Shape && !ReadShape(in, context, item))
            return false;
        if (kind == VectorItem_Bitmap && !ReadBitmap(in, context, item))
            return false;
    }
    return in.ok();
}

// A bitmap fill names its bitmap among the items before its shape.
void LinkBitmapFills(VectorData& data)
{
    // Only items before the shape are searched, and the first bitmap with a matching id wins
    // because the loop stops once `bitmapItem` is set. When no earlier bitmap has the id,
    // `bitmapItem` stays unchanged.
    for (size_t i = 0; i < data.items.size(); ++i)
        for (VectorSubshape& s : data.items[i].subshapes)
            for (VectorFill& f : s.fills) {
                if (f.kind != VectorFill_Bitmap)
                    continue;
                for (size_t j = 0; j < i && f.bitmapItem < 0; ++j)
                    if (data.items[j].kind == VectorItem_Bitmap && data.items[j].id == f.bitmapId)
                        f.bitmapItem = int32_t(j);
            }
}

bool ReadObject(WordReader& in, const VectorData& data, VectorPlaced& o)
{
    o.visible = in.S32("a placed object");
    o.item = in.S32("a placed object");
    o.depth = in.S32("a placed object");
    o.clipDepth = in.S32("a placed object");
    int32_t words[8];
    for (int32_t& w : words)
        w = in.S32("a placed object's colour");
    // Stored blue, green, red, alpha.
    o.multiply = {words[2], words[1], words[0], words[3]};
    o.add = {words[6], words[5], words[4], words[7]};
    o.fringeAdd = {0, o.add[1], o.add[2], o.add[3]};
    for (float& s : o.scaled)
        s = in.F32("a placed object") * VectorSprite_TwipScale;
    o.matrix = ReadAffine(in);
    for (int i = 0; i < 3; ++i)
        in.U32("a placed object");
    // Items are all read before the timeline, so the whole item table is known here. The index is
    // checked only after the reads succeeded.
    if (in.ok() && (o.item < 0 || size_t(o.item) >= data.items.size()))
        return in.Fail("a placed object names item %d of %zu", o.item, data.items.size());
    return in.ok();
}

// The block pointers address the input buffer; `BuildMasks` consumes them before
// `VectorSprite_Load` returns.
struct MaskBlocks {
    int32_t width = 0, height = 0;
    std::vector<std::pair<const uint8_t*, uint32_t>> blocks;
};

// The timeline is one skipped word, the frame count, four bounds, the mask count and the mask
// size. The frames come next (at least 5 words each, with placed objects of at least 25), then the
// masks, each a size word and a padded block.
bool ReadTimeline(WordReader& in, VectorData& data, MaskBlocks& masks)
{
    in.U32("the timeline");
    const uint32_t frames = in.U32("the frame count");
    data.left = in.F32("the timeline") * VectorSprite_TwipScale;
    data.right = in.F32("the timeline") * VectorSprite_TwipScale;
    data.top = in.F32("the timeline") * VectorSprite_TwipScale;
    data.bottom = in.F32("the timeline") * VectorSprite_TwipScale;
    const uint32_t maskCount = in.U32("the mask count");
    masks.width = in.S32("the mask size");
    masks.height = in.S32("the mask size");
    if (!in.Fits(frames, 5, "frames"))
        return false;
    data.frames.resize(frames);
    for (VectorFrame& f : data.frames) {
        const uint32_t objects = in.U32("a frame");
        f.left = in.F32("a frame") * VectorSprite_TwipScale;
        f.right = in.F32("a frame") * VectorSprite_TwipScale;
        f.top = in.F32("a frame") * VectorSprite_TwipScale;
        f.bottom = in.F32("a frame") * VectorSprite_TwipScale;
        if (!in.Fits(objects, 25, "placed objects"))
            return false;
        f.objects.resize(objects);
        for (VectorPlaced& o : f.objects)
            if (!ReadObject(in, data, o))
                return false;
    }
    // With no masks, the mask size is read but never checked or used.
    if (maskCount == 0)
        return in.ok();
    if (!in.Fits(maskCount, 1, "collision masks"))
        return false;
    // All masks together may expand to at most 2^28 bytes. For example, 4096 masks of 256 x 256
    // reach exactly that and pass, and one more is refused.
    if (masks.width <= 0 || masks.height <= 0 || !Image_SizeIsSane(masks.width, masks.height) ||
        uint64_t(masks.width) * uint64_t(masks.height) * maskCount > kMaxMaskBytes)
        return in.Fail("%u collision masks of %d x %d pixels", maskCount, masks.width, masks.height);
    for (uint32_t i = 0; i < maskCount; ++i) {
        const uint32_t bytes = in.U32("a mask size");
        const uint8_t* block = in.Block(bytes, "a collision mask");
        if (block == nullptr)
            return false;
        masks.blocks.emplace_back(block, bytes);
    }
    return in.ok();
}

// Each byte b is a run of (b & 0x7F) + 1 pixels of bit 7 of b, left to
// right, row after row; runs past the end of the mask are dropped.
void BuildMasks(CSprite* sprite, const MaskBlocks& masks)
{
    // Earlier masks are freed first. Only a precise sprite gets new ones. For example, byte 0x83
    // is a run of 4 pixels of value 1, and 0x05 a run of 6 pixels of 0. If the data is too short,
    // the rest of the mask stays 0, and bytes left over after the mask is full are ignored.
    if (sprite->masksBuilt)
        sprite->FreeMasks();
    if (!sprite->precise || masks.blocks.empty())
        return;
    const size_t size = size_t(masks.width) * size_t(masks.height);
    sprite->masks.resize(masks.blocks.size());
    for (size_t m = 0; m < masks.blocks.size(); ++m) {
        std::vector<uint8_t>& pixels = sprite->masks[m].pixels;
        pixels.assign(size, 0);
        size_t at = 0;
        for (uint32_t i = 0; i < masks.blocks[m].second && at < size; ++i) {
            const uint8_t b = masks.blocks[m].first[i];
            const size_t run = std::min(size_t(b & 0x7F) + 1, size - at);
            std::memset(pixels.data() + at, b >> 7, run);
            at += run;
        }
    }
    sprite->masksBuilt = true;
}

// Truncated toward zero; what no 32-bit integer holds becomes 0.
int32_t Truncate(float v)
{
    // NaN, infinities and values out of range give 0. So do -2147483648 exactly and 3e9. By
    // contrast 12.9 gives 12 and -3.7 gives -3.
    return std::isfinite(v) && v > -2147483648.0f && v < 2147483648.0f ? int32_t(v) : 0;
}

// With masks, the sprite size is the mask size. Without them, it is the truncated right and bottom
// bounds. A sprite from the data file keeps its own precise flag, box mode, preload flag, and box
// and origin unless it is precise. The cull radius is the distance from the origin to the farthest
// box corner. A box of 0, 0, 100, 50 with origin 0, 0 gives hypot(100, 50) = 111.8, so 111.
void ApplyToSprite(CSprite* sprite, const VectorData& data, const MaskBlocks& masks, int32_t xOrigin,
                   int32_t yOrigin)
{
    if (!masks.blocks.empty()) {
        sprite->width = masks.width;
        sprite->height = masks.height;
        if (!sprite->fromDataFile)
            sprite->precise = true;
        BuildMasks(sprite, masks);
    } else {
        sprite->width = Truncate(data.right);
        sprite->height = Truncate(data.bottom);
        if (!sprite->fromDataFile)
            sprite->precise = false;
    }
    if (!sprite->fromDataFile) {
        sprite->bboxMode = SpriteBBox_Automatic;
        sprite->preload = true;
    }
    if (!sprite->fromDataFile || sprite->precise) {
        sprite->bboxLeft = Truncate(data.left);
        sprite->bboxTop = Truncate(data.top);
        sprite->bboxRight = Truncate(data.right);
        sprite->bboxBottom = Truncate(data.bottom);
        sprite->xOrigin = xOrigin;
        sprite->yOrigin = yOrigin;
    }
    // Clamped so a frame count too large for int32_t stays positive.
    sprite->frameCount = int32_t(std::min<size_t>(data.frames.size(), INT32_MAX));
    sprite->transparent = true;
    double largest = 0;
    for (double cx : {double(sprite->bboxLeft), double(sprite->bboxRight)})
        for (double cy : {double(sprite->bboxTop), double(sprite->bboxBottom)})
            largest = std::max(largest, std::hypot(cx - sprite->xOrigin, cy - sprite->yOrigin));
    sprite->cullRadius = largest < 2147483647.0 ? int32_t(largest) : INT32_MAX;
}

}  // namespace
}  // namespace vector_load

// When the header's high bit is set, a version word follows, and the low 31 bits give the image
// tables' size. Otherwise the whole header is that size and the version keeps VectorData's
// default. Everything is read into a fresh VectorData. On failure the sprite is left untouched and
// `why`, if given, gets the first reason.
bool VectorSprite_Load(CSprite* sprite, const uint8_t* data, uint32_t size, int32_t xOrigin, int32_t yOrigin,
                       std::string* why)
{
    using namespace vector_load;
    if (data == nullptr) {
        if (why != nullptr)
            *why = "there is no vector data";
        return false;
    }
    WordReader in(data, size);
    auto vector = std::make_unique<VectorData>();
    const uint32_t header = in.U32("the header");
    uint32_t tables = header;
    if ((header & 0x80000000u) != 0) {
        tables = header & 0x7FFFFFFFu;
        vector->version = in.S32("the version");
    }
    ItemContext context;
    context.version = vector->version;
    context.entries = sprite->pageEntries.size();
    if (tables != 0) {
        context.tables.tables = in.Block(tables, "the image tables");
        context.tables.tablesSize = context.tables.tables != nullptr ? tables : 0;
    }
    MaskBlocks masks;
    if (!in.ok() || !ReadItems(in, *vector, context) || !ReadTimeline(in, *vector, masks)) {
        if (why != nullptr)
            *why = in.why();
        return false;
    }
    LinkBitmapFills(*vector);
    vector->entries.assign(sprite->pageEntries.begin(), sprite->pageEntries.end());
    // The old data and its textures are freed only once the new data has read without error.
    VectorSprite_Free(sprite);
    sprite->vectorData = vector.release();
    // This comes after the hand-over so the sprite's fields are set from the data it now owns. It
    // runs before return because the masks still point into `data`.
    ApplyToSprite(sprite, *static_cast<VectorData*>(sprite->vectorData), masks, xOrigin, yOrigin);
    return true;
}

// Gradient and bitmap textures are released before the data is deleted. Setting the pointer to
// null makes a second call delete only a null pointer.
void VectorSprite_Free(CSprite* sprite)
{
    if (sprite->vectorData != nullptr) {
        VectorGradient_FreeTextures(*static_cast<VectorData*>(sprite->vectorData));
        VectorBitmap_FreeTextures(*static_cast<VectorData*>(sprite->vectorData));
    }
    delete static_cast<VectorData*>(sprite->vectorData);
    sprite->vectorData = nullptr;
}

// Null when no vector data has been loaded.
const VectorData* VectorSprite_Data(const CSprite* sprite)
{
    return static_cast<const VectorData*>(sprite->vectorData);
}

// Writes left, top, right, bottom, already scaled at load. It returns false without writing for
// missing data or a frame outside 0 to count-1.
bool VectorSprite_FrameBounds(const CSprite* sprite, int32_t frame, float bounds[4])
{
    const VectorData* data = VectorSprite_Data(sprite);
    if (data == nullptr || frame < 0 || size_t(frame) >= data->frames.size())
        return false;
    const VectorFrame& f = data->frames[size_t(frame)];
    bounds[0] = f.left;
    bounds[1] = f.top;
    bounds[2] = f.right;
    bounds[3] = f.bottom;
    return true;
}

// Same order and scale as the frame bounds, but for the timeline as a whole.
bool VectorSprite_Bounds(const CSprite* sprite, float bounds[4])
{
    const VectorData* data = VectorSprite_Data(sprite);
    if (data == nullptr)
        return false;
    bounds[0] = data->left;
    bounds[1] = data->top;
    bounds[2] = data->right;
    bounds[3] = data->bottom;
    return true;
}
