/*
 * Parses the debugger's game-structure reply into a Structure that a test can query by name.
 * ParseStructure checks the header, then walks the sections in a fixed order, keeping each
 * section's four-character tag and filing names, code blocks and handles into maps. Every loop
 * also stops once the cursor fails, so a short reply ends the walk and leaves whole false rather
 * than reading past the end. The newFormat flag decides whether the built-in variable names and
 * the function-name table are expected, so it must match the format the runner sent.
 */
#pragma once
// The game-structure reply (command 2) read back section by section, in
// the new and the old data format.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "debugger/DebugPeer.h"

namespace debug_game {

// One event of an object: type is the event-type slot (0 to 14) it was listed under. number,
// codeIndex and handle are taken from the reply in that order.
struct EventEntry {
    uint32_t type, number, codeIndex;
    uint64_t handle;
    std::string name;
};

struct Structure {
    std::vector<std::string> tags;
    uint32_t version = 0;
    std::map<std::string, std::vector<uint8_t>> code;  // by name
    // The index each code entry was sent with, keyed by the same name as code.
    std::map<std::string, uint32_t> codeIndex;
    std::map<std::string, uint64_t> scriptHandle;
    std::map<std::string, std::vector<EventEntry>> events;  // by object
    uint32_t functions = 0;
    uint32_t builtinVariables = 0;
    std::vector<std::string> globals;
    std::vector<std::string> instanceNames;
    std::vector<std::string> rooms;
    // placedIds and placedNames run in step, one pair per placed instance, over all rooms in reply
    // order.
    std::vector<uint32_t> placedIds;
    std::vector<std::string> placedNames;
    std::map<std::string, std::vector<std::string>> locals;  // by code name
    // Local ids from every code entry in one flat list, in reply order, while the names are
    // grouped per code in locals.
    std::vector<int32_t> localIds;
    std::vector<std::string> functionNames;  // the old data format's function-name table
    std::vector<std::string> timelines;
    std::vector<uint64_t> momentHandles;
    bool whole = false;  // every section read and nothing left over
};

// The high byte comes first, so 0x41424344 gives "ABCD".
inline std::string TagText(uint32_t tag)
{
    return {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)};
}

inline Structure ParseStructure(const std::vector<uint8_t>& reply, bool newFormat)
{
    Structure s;
    debug_peer::Cursor c(reply);
    // The reply must start with the magic word, its own total length and command 2, or an empty
    // Structure comes back with whole false. The || short-circuits, so no further words are read
    // after the first mismatch.
    if (c.U32() != debug_peer::kMagic || c.U32() != reply.size() || c.U32() != 2)
        return s;
    s.tags.push_back(TagText(c.U32()));
    s.version = c.U32();
    c.U32();  // platform
    s.tags.push_back(TagText(c.U32()));
    for (uint32_t n = c.U32(), i = 0; i < n && c.Ok(); ++i) {
        const uint32_t index = c.U32();
        const std::string name = c.String();
        s.codeIndex[name] = index;
        s.code[name] = c.Block();
    }
    s.tags.push_back(TagText(c.U32()));
    for (uint32_t n = c.U32(), i = 0; i < n && c.Ok(); ++i) {
        c.Skip(24);
        const std::string name = c.String();
        // Each object lists all 15 event types in order, each with its own count, so an empty type
        // still takes one count word.
        for (uint32_t type = 0; type < 15; ++type)
            for (uint32_t e = 0, count = c.U32(); e < count && c.Ok(); ++e) {
                // Braced initialisation evaluates left to right, so the two words and the 64-bit
                // handle land in number, codeIndex and handle in that order.
                EventEntry entry{type, c.U32(), c.U32(), c.U64(), ""};
                entry.name = c.String();
                s.events[name].push_back(entry);
            }
    }
    s.tags.push_back(TagText(c.U32()));
    for (uint32_t n = c.U32(), i = 0; i < n && c.Ok(); ++i) {
        const int32_t codeIndex = c.I32();
        uint64_t handle = 0;
        // A negative code index has no handle words after it, and the script's handle stays 0.
        if (codeIndex >= 0) {
            handle = c.U64();
            c.U64();
        }
        s.scriptHandle[c.String()] = handle;
    }
    s.tags.push_back(TagText(c.U32()));
    s.functions = c.U32();
    for (uint32_t i = 0; i < s.functions && c.Ok(); ++i)
        c.String();
    // Only the old format carries built-in variable names after the function names; in the new
    // format builtinVariables stays 0.
    if (!newFormat) {
        s.builtinVariables = c.U32();
        for (uint32_t i = 0; i < s.builtinVariables && c.Ok(); ++i)
            c.String();
    }
    for (uint32_t n = c.U32(), i = 0; i < n && c.Ok(); ++i) {
        c.I32();
        s.globals.push_back(c.String());
    }
    for (uint32_t n = c.U32(), i = 0; i < n && c.Ok(); ++i) {
        c.I32();
        s.instanceNames.push_back(c.String());
    }
    for (uint32_t n = c.U32(), i = 0; i < n && c.Ok(); ++i) {
        std::vector<std::string>& names = s.locals[c.String()];
        for (uint32_t m = c.U32(), j = 0; j < m && c.Ok(); ++j) {
            s.localIds.push_back(c.I32());
            names.push_back(c.String());
        }
    }
    if (!newFormat) {
        // One 64-bit word, skipped, comes before the old format's function-name table.
        c.U64();
        for (uint32_t n = c.U32(), i = 0; i < n && c.Ok(); ++i)
            s.functionNames.push_back(c.String());
    }
    s.tags.push_back(TagText(c.U32()));
    for (uint32_t n = c.U32(), i = 0; i < n && c.Ok(); ++i) {
        s.rooms.push_back(c.String());
        // A room's 64-bit word is present only when this word is not 0xFFFFFFFF.
        if (c.U32() != 0xFFFFFFFFu)
            c.U64();
        for (uint32_t m = c.U32(), j = 0; j < m && c.Ok(); ++j) {
            c.U32();
            c.U64();
            s.placedNames.push_back(c.String());
            s.placedIds.push_back(c.U32());
        }
    }
    s.tags.push_back(TagText(c.U32()));
    for (uint32_t n = c.U32(), i = 0; i < n && c.Ok(); ++i) {
        s.timelines.push_back(c.String());
        for (uint32_t m = c.U32(), j = 0; j < m && c.Ok(); ++j) {
            c.U32();
            c.U32();
            s.momentHandles.push_back(c.U64());
        }
    }
    // Set only if no read failed and the last section ended exactly at the reply's end.
    s.whole = c.Ok() && c.Left() == 0;
    return s;
}

}  // namespace debug_game
