// Paths (their control points as given) and timelines (moments in the
// given order, each with one action whose code index the runner reads at
// +32, as in an object's event).
#include "tools/datafile/ChunkWriters.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataImage.h"

namespace datafile {

void Chunk_WritePaths(CDataImage& image, const DataFileDesc& desc, BuildState&)
{
    const size_t table = image.BeginTable(static_cast<uint32_t>(desc.paths.size()));
    for (uint32_t i = 0; i < desc.paths.size(); ++i) {
        const std::optional<PathDesc>& path = desc.paths[i];
        // An absent path gets no SetEntry call and no record.
        if (!path)
            continue;
        image.SetEntry(table, i);
        image.TextRef(path->name);
        image.U32(path->kind);
        image.U32(path->closed);
        image.U32(path->precision);
        // Each point takes three floats (12 bytes) after the count: x, y and speed.
        image.U32(static_cast<uint32_t>(path->points.size()));
        for (const PathPointDesc& point : path->points) {
            image.F32(point.x);
            image.F32(point.y);
            image.F32(point.speed);
        }
    }
}

void Chunk_WriteTimeLines(CDataImage& image, const DataFileDesc& desc, BuildState&)
{
    const size_t table = image.BeginTable(static_cast<uint32_t>(desc.timelines.size()));
    for (uint32_t i = 0; i < desc.timelines.size(); ++i) {
        const std::optional<TimeLineDesc>& timeline = desc.timelines[i];
        if (!timeline)
            continue;
        image.SetEntry(table, i);
        image.TextRef(timeline->name);
        image.U32(static_cast<uint32_t>(timeline->moments.size()));
        // The (time, event offset) pairs are reserved and zeroed before any event is written, so
        // all events follow the whole pair table. Each pair is patched as its event is placed.
        // Example: with two moments, the pairs sit at P to P+15 and the first event starts at
        // P+16.
        const size_t pairs = image.Pos();
        image.Zero(timeline->moments.size() * 8);
        for (size_t m = 0; m < timeline->moments.size(); ++m) {
            image.Patch32(pairs + m * 8, static_cast<uint32_t>(timeline->moments[m].time));
            image.Patch32(pairs + m * 8 + 4, CDataImage::Offset(image.Pos()));
            // The event record: one action, and that action.
            image.U32(1);
            // The action offset points at the word right after itself, where the action record
            // begins.
            image.U32(CDataImage::Offset(image.Pos() + 4));
            const size_t action = image.Pos();
            image.Zero(kActionRecordSize);
            image.Patch32(action + kActionCodeIndexAt, timeline->moments[m].codeIndex);
        }
    }
}

}  // namespace datafile
