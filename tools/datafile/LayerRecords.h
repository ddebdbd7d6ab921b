// The layer records of a room: the writer's side of the ROOM chunk's layer
// lists and their JSON description.
#pragma once

#include <string>
#include <vector>

struct json_object;

namespace datafile {

class CDataImage;
struct RoomLayerDesc;

// Writes the layer list at the current position: a count, the offsets of
// the layer records, then each record with its tile, sprite and cell data.
void Room_WriteLayers(CDataImage& image, const std::vector<RoomLayerDesc>& layers);

// Reads an optional JSON array of layers (README.md, "layers"). Layers
// without an id count up after the highest id given so far; an id given
// twice in one room is an error.
void Description_ReadLayers(json_object* array, const std::string& path, std::vector<RoomLayerDesc>& out);

}  // namespace datafile
