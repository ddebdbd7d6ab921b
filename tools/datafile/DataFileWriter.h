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

// The bytes of "audiogroup<group>.dat": a FORM container holding one AUDO
// chunk with the data of the group's sounds, in the same entry order as
// the data file's records name.
std::vector<uint8_t> DataFile_BuildAudioGroup(const DataFileDesc& desc, int32_t group);

// A RIFF WAVE image of 16-bit PCM: `samples` interleaved over `channels`.
std::vector<uint8_t> DataFile_MakeWave(int32_t rate, int32_t channels, const std::vector<int16_t>& samples);

}  // namespace datafile
