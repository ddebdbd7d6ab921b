// Objects: the fixed fields, the physics settings (whose extent depends on
// the byte-code version), then one event list per event type. Every event
// carries one action, whose code index the runner reads at +32.
#include <algorithm>

#include "tools/datafile/ChunkWriters.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataImage.h"

namespace datafile {

namespace {

// At least this many event-type lists are always written, empty or not. An event with a higher
// type raises the count to that type plus one; for example, one event of type 20 gives 21 lists.
constexpr uint32_t kEventTypeCount = 15;

void WritePhysics(CDataImage& image, const ObjectPhysicsDesc& p, int version)
{
    // Before version 6 there are no physics words at all. From version 9 on, three extra words sit
    // between the point count and the points.
    if (version < 6)
        return;
    image.U32(p.enabled);
    image.U32(p.sensor);
    image.S32(p.shapeKind);
    image.F32(p.density);
    image.F32(p.restitution);
    image.S32(p.group);
    image.F32(p.linearDamping);
    image.F32(p.angularDamping);
    image.U32(static_cast<uint32_t>(p.points.size()));
    if (version >= 9) {
        image.F32(p.friction);
        image.U32(p.awake);
        image.U32(p.kinematic);
    }
    for (const auto& [x, y] : p.points) {
        image.F32(x);
        image.F32(y);
    }
}

void WriteEvent(CDataImage& image, const EventDesc& event)
{
    image.S32(event.subNumber);
    image.U32(1);  // action count
    // The action table has one entry, and it points at the word right after itself, so the action
    // record follows inline.
    image.U32(CDataImage::Offset(image.Pos() + 4));
    const size_t action = image.Pos();
    // The action record is all zero except for the code index at kActionCodeIndexAt.
    image.Zero(kActionRecordSize);
    image.Patch32(action + kActionCodeIndexAt, event.codeIndex);
}

void WriteEventLists(CDataImage& image, const std::vector<EventDesc>& events)
{
    uint32_t typeCount = kEventTypeCount;
    for (const EventDesc& e : events)
        typeCount = std::max(typeCount, e.type + 1);
    // Each inner list scans all events, so events of one type keep their given order in that list.
    // Events of other types are skipped without taking a slot.
    const size_t types = image.BeginTable(typeCount);
    for (uint32_t type = 0; type < typeCount; ++type) {
        image.SetEntry(types, type);
        const auto ofType = [type](const EventDesc& e) { return e.type == type; };
        const auto count = std::count_if(events.begin(), events.end(), ofType);
        const size_t list = image.BeginTable(static_cast<uint32_t>(count));
        uint32_t i = 0;
        for (const EventDesc& e : events) {
            if (!ofType(e))
                continue;
            image.SetEntry(list, i++);
            WriteEvent(image, e);
        }
    }
}

void WriteObject(CDataImage& image, const ObjectDesc& o, int version)
{
    image.TextRef(o.name);
    image.S32(o.sprite);
    image.U32(o.visible);
    image.U32(o.solid);
    image.S32(o.depth);
    image.U32(o.persistent);
    image.S32(o.parent);
    image.S32(o.mask);
    WritePhysics(image, o.physics, version);
    WriteEventLists(image, o.events);
}

}  // namespace

void Chunk_WriteObjects(CDataImage& image, const DataFileDesc& desc, BuildState&)
{
    const size_t table = image.BeginTable(static_cast<uint32_t>(desc.objects.size()));
    for (uint32_t i = 0; i < desc.objects.size(); ++i) {
        // An absent object gets no SetEntry call and no record; later objects keep their own
        // indices.
        if (!desc.objects[i])
            continue;
        image.SetEntry(table, i);
        WriteObject(image, *desc.objects[i], desc.header.bytecodeVersion);
    }
}

}  // namespace datafile
