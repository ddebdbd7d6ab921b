// Where each option of the options chunk sits in its two layouts. The
// chunk writer and the JSON description read the same table.
#pragma once

#include <cstdint>
#include <span>

#include "tools/datafile/DataFileDesc.h"

namespace datafile {

struct OptionField {
    const char* name;                   // the key in a JSON description
    uint32_t OptionsDesc::*member;
    int flagBit;      // bit of the flags word in the flagged layout, or -1
    int flaggedWord;  // payload offset of its word in the flagged layout, or -1
    int wordOffset;   // payload offset in the word layout, or -1 (not stored)
};

std::span<const OptionField> Options_Fields();

}  // namespace datafile
