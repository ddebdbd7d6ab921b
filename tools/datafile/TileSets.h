// Backgrounds with their tile sets: the JSON description of the BGND
// entries that tilemap layers draw from.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct json_object;

namespace datafile {

struct BackgroundDesc;

// Reads an optional JSON array of backgrounds (README.md, "backgrounds");
// a null item leaves its slot empty.
void Description_ReadBackgrounds(json_object* array, const std::string& path,
                                 std::vector<std::optional<BackgroundDesc>>& out);

}  // namespace datafile
