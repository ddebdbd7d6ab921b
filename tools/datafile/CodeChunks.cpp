// Code entries, and the variables and functions that their byte code uses.
// From byte-code version 15 on a code record points at its byte code
// (relative to its +12 field) and the variable and function chunks carry
// counts and the code-locals table; older files keep the byte code inside
// the record and plain reference records.
//
// Each use of a variable or function in byte code is chained: the word
// after the using instruction holds the distance in bytes to the next use
// of the same name, which the runner replaces by the resolved index.
#include <stdexcept>
#include <string>

#include "tools/datafile/ChunkWriters.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataImage.h"

namespace datafile {

namespace {

bool NewFormat(const DataFileDesc& desc)
{
    return desc.header.bytecodeVersion >= kNewCodeFormat;
}

// The file offset of a use, checked to have its reference word inside the
// entry's byte code.
size_t UsePos(const DataFileDesc& desc, const BuildState& state, const CodeUse& use, const std::string& name)
{
    if (use.codeIndex >= desc.code.size() || uint64_t{use.offset} + 8 > desc.code[use.codeIndex].byteCode.size())
        throw std::invalid_argument("use of \"" + name + "\" lies outside the byte code of code entry " +
                                    std::to_string(use.codeIndex));
    return state.codePos[use.codeIndex] + use.offset;
}

// Links the uses in list order; keepMask selects the bits of each reference
// word that the chain leaves as they were. Returns the first use's offset.
uint32_t LinkUses(CDataImage& image, const DataFileDesc& desc, const BuildState& state,
                  const std::vector<CodeUse>& uses, const std::string& name, uint32_t keepMask)
{
    std::vector<size_t> positions;
    for (const CodeUse& use : uses)
        positions.push_back(UsePos(desc, state, use, name));
    for (size_t k = 0; k < positions.size(); ++k) {
        const size_t word = positions[k] + 4;
        const uint32_t distance =
            k + 1 < positions.size() ? static_cast<uint32_t>(positions[k + 1] - positions[k]) : 0;
        image.Patch32(word, (image.Read32(word) & keepMask) | (distance & ~keepMask));
    }
    return positions.empty() ? 0 : CDataImage::Offset(positions.front());
}

void WriteNewCode(CDataImage& image, const DataFileDesc& desc, BuildState& state)
{
    const size_t table = image.BeginTable(static_cast<uint32_t>(desc.code.size()));
    std::vector<size_t> records;
    for (uint32_t i = 0; i < desc.code.size(); ++i) {
        const CodeDesc& c = desc.code[i];
        image.SetEntry(table, i);
        records.push_back(image.Pos());
        image.TextRef(c.name);
        image.U32(static_cast<uint32_t>(c.byteCode.size()));
        image.U16(c.locals);
        image.U16(c.argumentWord);
        image.U32(0);  // byte code position, relative to this field
        image.U32(c.startOffset);
    }
    for (size_t i = 0; i < desc.code.size(); ++i) {
        image.Align4();
        state.codePos[i] = image.Pos();
        const size_t field = records[i] + 12;
        image.Patch32(field, static_cast<uint32_t>(static_cast<int32_t>(image.Pos() - field)));
        image.Bytes(desc.code[i].byteCode.data(), desc.code[i].byteCode.size());
    }
}

void WriteOldCode(CDataImage& image, const DataFileDesc& desc, BuildState& state)
{
    const size_t table = image.BeginTable(static_cast<uint32_t>(desc.code.size()));
    for (uint32_t i = 0; i < desc.code.size(); ++i) {
        const CodeDesc& c = desc.code[i];
        image.Align4();
        image.SetEntry(table, i);
        image.TextRef(c.name);
        image.U32(static_cast<uint32_t>(c.byteCode.size()));
        state.codePos[i] = image.Pos();
        image.Bytes(c.byteCode.data(), c.byteCode.size());
    }
}

void WriteCodeLocals(CDataImage& image, const DataFileDesc& desc)
{
    image.U32(static_cast<uint32_t>(desc.codeLocals.size()));
    for (const CodeLocalsDesc& entry : desc.codeLocals) {
        image.U32(static_cast<uint32_t>(entry.locals.size()));
        image.TextRef(entry.codeName);
        for (uint32_t slot = 0; slot < entry.locals.size(); ++slot) {
            image.U32(slot);
            image.TextRef(entry.locals[slot]);
        }
    }
}

}  // namespace

void Chunk_WriteCode(CDataImage& image, const DataFileDesc& desc, BuildState& state)
{
    state.codePos.assign(desc.code.size(), 0);
    if (NewFormat(desc))
        WriteNewCode(image, desc, state);
    else
        WriteOldCode(image, desc, state);
}

void Chunk_WriteVariables(CDataImage& image, const DataFileDesc& desc, BuildState& state)
{
    const bool newFormat = NewFormat(desc);
    // The old chain distance is a signed 29-bit number, the new one 28 bits.
    const uint32_t keepMask = newFormat ? 0xF0000000u : 0xE0000000u;
    if (newFormat) {
        image.U32(desc.globalVariableCount);
        image.U32(desc.instanceVariableCount);
        image.U32(desc.localVariableCount);
    }
    for (const VariableDesc& v : desc.variables) {
        image.TextRef(v.name);
        if (newFormat) {
            image.S32(v.scope);
            image.S32(v.id);
        }
        image.U32(static_cast<uint32_t>(v.uses.size()));
        image.U32(LinkUses(image, desc, state, v.uses, v.name, keepMask));
    }
}

void Chunk_WriteFunctions(CDataImage& image, const DataFileDesc& desc, BuildState& state)
{
    const bool newFormat = NewFormat(desc);
    if (newFormat)
        image.U32(static_cast<uint32_t>(desc.functions.size()));
    for (const FunctionDesc& f : desc.functions) {
        image.TextRef(f.name);
        image.U32(static_cast<uint32_t>(f.uses.size()));
        image.U32(LinkUses(image, desc, state, f.uses, f.name, 0));
    }
    if (newFormat)
        WriteCodeLocals(image, desc);
}

}  // namespace datafile
