// The JSON description of a game's data file, as make-datafile reads it
// (the format is documented in README.md beside this file).
#pragma once

#include <string>

namespace datafile {

struct DataFileDesc;

// Fills desc from the JSON text. A description is outside input: on any
// fault this returns false with error set to the path of the bad field and
// what is wrong with it ("objects[2].events[0].code: no code entry named
// \"x\""), or to the line of text that is not JSON. desc may then be
// partly filled. Files the description names (font files, shader sources)
// are found relative to baseDir (the current folder when empty).
bool Description_Parse(const std::string& text, DataFileDesc& desc, std::string& error,
                       const std::string& baseDir = "");

}  // namespace datafile
