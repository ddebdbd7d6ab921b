#pragma once
// The byte-code assembler of the data-file writer.
//
// A code entry may carry assembly text instead of byte code: one
// instruction a line, ';' comments, "name:" labels. The assembler turns it
// into the entry's byte code and makes the variable, function and string
// entries that byte code refers to, with the chains of their uses; see
// README.md for the syntax.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/datafile/DataFileDesc.h"

namespace datafile {

struct AsmSource {
    uint32_t codeIndex = 0;
    std::string text{};
    std::string path{};  // where the text came from, for messages
};

// The object index of a name, or -1 when no object has it.
using AsmObjectLookup = std::function<int32_t(const std::string& name)>;

// Assembles each source into its code entry's byte code, then adds the
// variables (global and instance slots in order of first use, locals per
// entry in order of first use), functions and leading strings the code
// uses, and sets the variable counts and the entries' local counts. A
// fault throws std::invalid_argument naming the path and line.
void Asm_AssembleAll(DataFileDesc& desc, const std::vector<AsmSource>& sources, const AsmObjectLookup& objects);

}  // namespace datafile
