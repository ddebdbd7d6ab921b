// Builds a whole game data file from its description.
#pragma once

#include <cstdint>
#include <vector>

namespace datafile {

struct DataFileDesc;

// The bytes of the data file: the FORM container with every chunk the
// description covers, texts written once into the string chunk. Throws
// std::invalid_argument when the description cannot be laid out (a code
// use outside its entry's byte code) and std::length_error when the file
// would pass 32-bit offsets.
std::vector<uint8_t> DataFile_Build(const DataFileDesc& desc);

}  // namespace datafile
