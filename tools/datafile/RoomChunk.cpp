// Rooms: the fixed record, then its lists (backgrounds, views, instances,
// tiles, layers), each a count and the offsets of its entries. The layer
// list is present for record version 2 and later; the layer records
// themselves are written by the layer writer (LayerRecords.h).
#include "tools/datafile/ChunkWriters.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataImage.h"
#include "tools/datafile/LayerRecords.h"

namespace datafile {

namespace {

// These are the offsets of the four list words in the room record: nine words plus two half-words
// come before +40. The layer word lands at +88 only if physics.bounds holds four entries (56 + 4 +
// 4 x 4 + 12 = 88).
constexpr size_t kBackgroundListAt = 40;
constexpr size_t kViewListAt = 44;
constexpr size_t kInstanceListAt = 48;
constexpr size_t kTileListAt = 52;
constexpr size_t kLayerListAt = 88;

void WriteBackground(CDataImage& image, const RoomBackgroundDesc& b)
{
    image.U32(b.visible);
    image.U32(b.foreground);
    image.S32(b.background);
    image.S32(b.x);
    image.S32(b.y);
    image.U32(b.tileH);
    image.U32(b.tileV);
    image.S32(b.speedX);
    image.S32(b.speedY);
    image.U32(b.stretch);
}

void WriteView(CDataImage& image, const RoomViewDesc& v)
{
    image.U32(v.enabled);
    // A view record is the enabled word followed by thirteen signed words.
    for (int32_t word : {v.viewX, v.viewY, v.viewW, v.viewH, v.portX, v.portY, v.portW, v.portH,
                         v.borderX, v.borderY, v.speedX, v.speedY, v.follow})
        image.S32(word);
}

void WriteInstance(CDataImage& image, const RoomInstanceDesc& i)
{
    image.S32(i.x);
    image.S32(i.y);
    image.S32(i.object);
    image.S32(i.id);
    image.S32(i.creationCode);
    image.F32(i.scaleX);
    image.F32(i.scaleY);
    image.F32(i.imageSpeed);
    image.S32(i.imageIndex);
    image.U32(i.colour);
    image.F32(i.rotation);
    image.S32(i.preCreateCode);
}

void WriteTile(CDataImage& image, const RoomTileDesc& t)
{
    // Unlike a layer tile, a room tile stores depth and id in the two words after height.
    for (int32_t word : {t.x, t.y, t.background, t.left, t.top, t.width, t.height, t.depth, t.id})
        image.S32(word);
    image.F32(t.scaleX);
    image.F32(t.scaleY);
    image.U32(t.colour);
}

// Writes the list at the current position and points the record's field
// at it.
template <class Entry, class WriteEntry>
void WriteList(CDataImage& image, size_t field, const std::vector<Entry>& entries, WriteEntry write)
{
    // Every list is written here even when it is empty: a zero-count table with the field pointing
    // at it. An empty layer-tile list, by contrast, leaves its field at 0.
    image.Patch32(field, CDataImage::Offset(image.Pos()));
    const size_t table = image.BeginTable(static_cast<uint32_t>(entries.size()));
    for (uint32_t i = 0; i < entries.size(); ++i) {
        image.SetEntry(table, i);
        write(image, entries[i]);
    }
}

void WriteRecord(CDataImage& image, const RoomDesc& r)
{
    image.TextRef(r.name);
    image.TextRef(r.caption);
    image.U32(r.width);
    image.U32(r.height);
    image.U32(r.speed);
    image.U32(r.persistent);
    image.U32(r.colour);
    image.U32(r.showColour);
    image.S32(r.creationCode);
    // The flag bits are 1 for views enabled, 2 for clear screen and 4 for no clear display. Views
    // enabled together with no clear display gives 5.
    image.U16(static_cast<uint16_t>((r.viewsEnabled ? 1 : 0) | (r.viewsClearScreen ? 2 : 0) |
                                    (r.noClearDisplay ? 4 : 0)));
    // The record version also decides, in WriteRoom, whether a layer list is written at all.
    image.U16(static_cast<uint16_t>(r.recordVersion));
    image.Zero(16);  // the four list offsets at +40, filled as the lists are written
    image.U32(r.physics.enabled);
    for (int32_t bound : r.physics.bounds)
        image.S32(bound);
    image.F32(r.physics.gravityX);
    image.F32(r.physics.gravityY);
    image.F32(r.physics.pixelsToMetres);
    // Below record version 2 this word stays 0. From version 2 on, WriteRoom patches it once the
    // other four lists are written.
    image.U32(0);  // layer list
}

void WriteRoom(CDataImage& image, const RoomDesc& r)
{
    const size_t record = image.Pos();
    WriteRecord(image, r);
    // The lists follow each other in this order, and each starts after the previous list's
    // records.
    WriteList(image, record + kBackgroundListAt, r.backgrounds, WriteBackground);
    WriteList(image, record + kViewListAt, r.views, WriteView);
    WriteList(image, record + kInstanceListAt, r.instances, WriteInstance);
    WriteList(image, record + kTileListAt, r.tiles, WriteTile);
    if (r.recordVersion >= 2) {
        image.Patch32(record + kLayerListAt, CDataImage::Offset(image.Pos()));
        Room_WriteLayers(image, r.layers);
    }
}

}  // namespace

void Chunk_WriteRooms(CDataImage& image, const DataFileDesc& desc, BuildState&)
{
    const size_t table = image.BeginTable(static_cast<uint32_t>(desc.rooms.size()));
    for (uint32_t i = 0; i < desc.rooms.size(); ++i) {
        // An absent room gets no SetEntry call and no record.
        if (!desc.rooms[i])
            continue;
        image.SetEntry(table, i);
        WriteRoom(image, *desc.rooms[i]);
    }
}

}  // namespace datafile
