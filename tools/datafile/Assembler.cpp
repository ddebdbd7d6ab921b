/*
 * Assembles text sources into the byte code of a data-file description's code entries, and fills
 * in the tables the loader patches. Asm_AssembleAll makes one Assembler, which seeds its string
 * and name indexes from the description, then calls Assemble for each source in order and Finish
 * once at the end. Assemble runs in two passes: it parses every line into an Instruction and
 * records label offsets, then Emit resolves labels, writes the words and operands, and records
 * each use of a function or variable. The string table, the name indexes and the slot counters
 * carry over from one source to the next, but labels and locals belong to a single source. Finish
 * writes the slot counts and any new strings back into the description.
 */
#include "tools/datafile/Assembler.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

namespace datafile {

namespace {

// Mnemonics and their forms.
enum class Form { OneType, TwoTypes, Branch, None };
// The form sets how many dot suffixes follow the name: one for OneType, two for TwoTypes and none
// for Branch or None.
struct Mnemonic {
    const char* name;
    uint8_t opcode;
    Form form;
};

// The top byte of each instruction word. Names that contain a dot, such as "push.i", are matched
// before the shorter name that shares their first part.
constexpr Mnemonic kMnemonics[] = {
    {"popv", 0x05, Form::TwoTypes}, {"conv", 0x07, Form::TwoTypes},  {"mul", 0x08, Form::TwoTypes},
    {"div", 0x09, Form::TwoTypes},  {"rem", 0x0A, Form::TwoTypes},   {"mod", 0x0B, Form::TwoTypes},
    {"add", 0x0C, Form::TwoTypes},  {"sub", 0x0D, Form::TwoTypes},   {"and", 0x0E, Form::TwoTypes},
    {"or", 0x0F, Form::TwoTypes},   {"xor", 0x10, Form::TwoTypes},   {"neg", 0x11, Form::TwoTypes},
    {"not", 0x12, Form::TwoTypes},  {"shl", 0x13, Form::TwoTypes},   {"shr", 0x14, Form::TwoTypes},
    {"set", 0x15, Form::TwoTypes},  {"pop", 0x45, Form::TwoTypes},   {"pushv", 0x80, Form::OneType},
    {"push.i", 0x84, Form::OneType}, {"dup", 0x86, Form::OneType},   {"call", 0xD9, Form::OneType},
    {"ret", 0x9C, Form::OneType},   {"exit", 0x9D, Form::OneType},   {"popz", 0x9E, Form::OneType},
    {"b", 0xB6, Form::Branch},      {"bt", 0xB7, Form::Branch},      {"bf", 0xB8, Form::Branch},
    {"pushenv", 0xBA, Form::Branch}, {"popenv", 0xBB, Form::Branch}, {"push", 0xC0, Form::OneType},
    {"push.l", 0xC1, Form::OneType}, {"push.g", 0xC2, Form::OneType}, {"push.b", 0xC3, Form::OneType},
    {"break", 0xFF, Form::OneType},
};

// The position of a suffix is its type code, so "v" is 5 and "e" is 15. The empty entries are
// never matched.
const char* const kSuffixes[16] = {"d", "f", "i", "l", "b", "v", "s", "ds", "~", "u", "", "", "", "", "", "e"};

// Checks the first character so that an empty suffix cannot match one of the empty table entries.
// It answers -1 for any text not in the table.
int32_t TypeOf(const std::string& suffix)
{
    for (int32_t t = 0; t < 16; ++t)
        if (kSuffixes[t][0] != 0 && suffix == kSuffixes[t])
            return t;
    return -1;
}

// The size in bytes of the operand that follows a word of this type. Types 8 to 15 carry none.
uint32_t OperandSize(uint32_t type)
{
    static constexpr uint32_t kSizes[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    return kSizes[type & 0xF];
}

// Always answers at least one part. Empty text gives one empty part, and a trailing separator
// gives a trailing empty part, so "a.b." splits into "a", "b" and "".
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// The tokens of a line: words, and quoted strings kept whole with their
// quotes; a ';' outside quotes starts a comment.
std::vector<std::string> Tokenise(const std::string& line, const std::string& where)
{
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ';')
            break;
        // Commas count as blanks, so "push.i.e 1, 2" and "push.i.e 1 2" give the same tokens.
        if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
            ++i;
            continue;
        }
        if (c == '"') {
            std::string token = "\"";
            ++i;
            while (i < line.size() && line[i] != '"') {
                // Only \n and \t have meanings of their own. Any other escaped character stands
                // for itself, so \" puts a quote inside the string without ending it.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    char e = line[++i];
                    token += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    token += line[i];
                }
                ++i;
            }
            // A backslash at the very end of the line is kept as it is, and then this check
            // reports the string as unclosed.
            if (i >= line.size())
                throw std::invalid_argument(where + ": a string without its closing quote");
            ++i;
            tokens.push_back(token + "\"");
            continue;
        }
        size_t start = i;
        // A quote inside a word does not end it: only a blank, a comma or ';' does.
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != ';' &&
               line[i] != ',')
            ++i;
        tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

bool ParseInteger(const std::string& text, int64_t* out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    // Base 0 lets strtoll read hex after 0x and octal after a leading 0. An out-of-range value
    // sets errno, and leftover characters leave `end` short of the terminator; the value is
    // refused in either case.
    long long value = strtoll(text.c_str(), &end, 0);
    if (errno != 0 || end == nullptr || *end != 0)
        return false;
    *out = value;
    return true;
}

bool ParseReal(const std::string& text, double* out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // The whole text must be a number, so "1.5x" is refused.
    double value = strtod(text.c_str(), &end);
    if (end == nullptr || *end != 0)
        return false;
    *out = value;
    return true;
}

// The opcode numbering of byte-code versions before 15: the handler slot
// (the low five opcode bits) goes back to its old number; the comparison
// kinds become their own opcodes.
uint32_t ToOldNumbering(uint32_t word)
{
    // For example, add (0x0C) has slot 12 and no flags set, so it becomes old number 8. Call
    // (0xD9) has slot 25 and flags 0xC0, so it becomes 0xDA.
    const uint32_t slot = (word >> 24) & 0x1F;
    const uint32_t flags = (word >> 24) & 0xE0;
    uint32_t old = slot;
    if (slot == 5) old = 1;
    else if (slot == 6) old = 2;
    else if (slot == 7) old = 3;
    else if (slot >= 8 && slot <= 20) old = slot - 4;
    else if (slot == 21) old = 0x10 + ((word >> 8) & 0xF);
    else if (slot >= 22 && slot <= 29) old = slot + 1;
    else if (slot == 30 || slot == 31) old = 31;
    // For set, bits 15-8 are then cleared so the kind is not stored twice. Any other word keeps
    // its low 24 bits as they are.
    if (slot == 21)
        return (word & 0x00FF00FFu) | (flags | old) << 24;
    return (word & 0x00FFFFFFu) | (flags | old) << 24;
}

// One instruction as parsed, before labels are placed.
struct Instruction {
    // This is the opcode in bits 31-24, the types in bits 23-16, and a 16-bit field or branch
    // offset below them.
    uint32_t word = 0;
    // These are written right after the word. Its size must match what the type in the word calls
    // for, which Emit checks.
    std::vector<uint8_t> operand{};
    std::string label{};  // branch target still to place
    bool hasTarget = false;
    bool labelOperand = false;  // the operand is the label's byte offset
    int32_t line = 0;
    // A use of a name that the loader patches (the word after the
    // instruction): kind 'v' variable, 'f' function.
    char use = 0;
    std::string useName{};
    int32_t useScope = 0;  // variable record scope: -1 instance, -5 global, -6 lookup, -7 local
};

// One instance serves a whole call to Asm_AssembleAll. It refers to the description and the lookup
// and does not copy them, so both must outlive it.
class Assembler {
public:
    Assembler(DataFileDesc& desc, const AsmObjectLookup& objects) : m_desc(desc), m_objects(objects)
    {
        // Given strings keep their indexes in order, and new strings are numbered after them. A
        // text that is given twice keeps its first index.
        for (const std::string& text : desc.leadingStrings)
            if (m_strings.find(text) == m_strings.end())
                m_strings.emplace(text, uint32_t(m_strings.size()));
        m_sharedSlots = (desc.header.infoFlags & 0x8000u) != 0;
        // This runs before the variable index is built, so the reserved records are indexed too
        // and the slot counters below start past them.
        if (m_sharedSlots)
            ReserveObjectSlots(desc);
        for (size_t i = 0; i < desc.variables.size(); ++i)
            m_variableIndex[Key(desc.variables[i].scope, desc.variables[i].name, 0)] = i;
        for (size_t i = 0; i < desc.functions.size(); ++i)
            m_functionIndex[desc.functions[i].name] = i;
        // Given variables keep their slots; a negative id (a name looked up
        // at load) holds none.
        for (const VariableDesc& v : desc.variables) {
            if (v.id < 0)
                continue;
            // The counters begin one past the highest given id. A new variable therefore never
            // takes a slot already handed out.
            if (v.scope == -5 && uint32_t(v.id) + 1 > m_globalSlots)
                m_globalSlots = uint32_t(v.id) + 1;
            if (v.scope == -1 && uint32_t(v.id) + 1 > m_instanceSlots)
                m_instanceSlots = uint32_t(v.id) + 1;
        }
    }

    // With script objects, slots 0 and 1 of objects hold their prototype
    // and element store, and the global object keeps the global
    // variables by slot. Slot 0 is named "prototype", so that scripts read
    // and write a constructor's prototype by that name (and a global of
    // that name is the global object's own "prototype"); slot 1 gets a
    // name no script can spell. No other variable of either table lands
    // on them.
    static void ReserveObjectSlots(DataFileDesc& desc)
    {
        static const char* const kReserved[] = {"prototype", "\x01" "elements"};
        // Each of the four pairs of scope and slot gets a record only when no variable of that
        // scope already holds that id.
        for (const int32_t scope : {-1, -5}) {
            for (int32_t slot = 0; slot < 2; ++slot) {
                bool taken = false;
                for (const VariableDesc& v : desc.variables)
                    taken = taken || (v.scope == scope && v.id == slot);
                if (!taken)
                    desc.variables.push_back(VariableDesc{.name = kReserved[slot], .scope = scope, .id = slot});
            }
        }
    }

    void Assemble(const AsmSource& source)
    {
        // The entry's name and locals are set here and its byte code is replaced. Only the entries
        // that sources name are changed.
        if (source.codeIndex >= m_desc.code.size())
            throw std::invalid_argument(source.path + ": no code entry " + std::to_string(source.codeIndex));
        m_code = source.codeIndex;
        m_path = source.path;
        m_locals.clear();
        std::vector<Instruction> program;
        std::map<std::string, uint32_t> labels;
        uint32_t at = 0;
        const std::vector<std::string> lines = Split(source.text, '\n');
        for (size_t n = 0; n < lines.size(); ++n) {
            m_line = int32_t(n + 1);
            std::vector<std::string> tokens = Tokenise(lines[n], Where());
            // A token counts as a label only if it is longer than ":", so a lone ":" is read as an
            // instruction. Several labels may sit at the start of one line.
            while (!tokens.empty() && tokens[0].size() > 1 && tokens[0].back() == ':') {
                std::string label = tokens[0].substr(0, tokens[0].size() - 1);
                // A label's value is the byte offset of the next instruction in this entry. Labels
                // do not reach across sources.
                if (!labels.emplace(label, at).second)
                    Fail("label \"" + label + "\" is defined twice");
                tokens.erase(tokens.begin());
            }
            if (tokens.empty())
                continue;
            Instruction instruction = Parse(tokens);
            instruction.line = m_line;
            // The operand size from parsing must equal the size Emit writes, or the offsets of
            // later labels would be wrong. A label operand therefore keeps a 4-byte placeholder.
            at += 4 + uint32_t(instruction.operand.size());
            program.push_back(std::move(instruction));
        }
        Emit(program, labels);
        CodeDesc& code = m_desc.code[m_code];
        // This is the number of distinct local names, each of which got a slot numbered from 0.
        // The description's localVariableCount keeps the largest count of any entry.
        code.locals = uint16_t(m_locals.size());
        if (m_locals.size() > m_desc.localVariableCount)
            m_desc.localVariableCount = uint32_t(m_locals.size());
        if (!m_locals.empty()) {
            CodeLocalsDesc entry;
            entry.codeName = code.name;
            // The names are in slot order, so the i-th name is local slot i.
            entry.locals = m_localNames;
            m_desc.codeLocals.push_back(entry);
        }
        m_localNames.clear();
    }

    void Finish()
    {
        if (m_globalSlots > m_desc.globalVariableCount)
            m_desc.globalVariableCount = m_globalSlots;
        if (m_instanceSlots > m_desc.instanceVariableCount)
            m_desc.instanceVariableCount = m_instanceSlots;
        std::vector<std::pair<uint32_t, std::string>> ordered;
        for (const auto& [text, index] : m_strings)
            ordered.emplace_back(index, text);
        std::sort(ordered.begin(), ordered.end());
        // Strings that were already in the description keep their places. Only those numbered past
        // them are added, in index order.
        for (size_t i = m_desc.leadingStrings.size(); i < ordered.size(); ++i)
            m_desc.leadingStrings.push_back(ordered[i].second);
    }

private:
    [[noreturn]] void Fail(const std::string& message) const
    {
        throw std::invalid_argument(Where() + ": " + message);
    }

    std::string Where() const { return m_path + ": line " + std::to_string(m_line); }

    // Locals are also keyed by code entry, so "i" in entry 3 ("-7:3:i") and "i" in entry 4 are
    // separate records. Globals and instance variables are keyed only by scope and name
    // ("-5:score").
    static std::string Key(int32_t scope, const std::string& name, uint32_t code)
    {
        return std::to_string(scope) + ":" + (scope == -7 ? std::to_string(code) + ":" : "") + name;
    }

    // Finds the mnemonic whose name and suffix count fit the token.
    const Mnemonic& FindMnemonic(const std::string& token, std::vector<int32_t>* types) const
    {
        const std::vector<std::string> parts = Split(token, '.');
        // A two-part name is tried before a one-part name. "push.i.e" therefore reads as push.i
        // with suffix e, while "push.v" falls back to push with suffix v.
        for (size_t nameParts = std::min<size_t>(parts.size(), 2); nameParts >= 1; --nameParts) {
            std::string name = parts[0];
            for (size_t k = 1; k < nameParts; ++k)
                name += "." + parts[k];
            for (const Mnemonic& m : kMnemonics) {
                if (name != m.name)
                    continue;
                const size_t wanted = m.form == Form::OneType ? 1 : m.form == Form::TwoTypes ? 2 : 0;
                // A name with the wrong number of suffixes is not an error here, because the
                // shorter name may still fit.
                if (parts.size() - nameParts != wanted)
                    continue;
                types->clear();
                for (size_t k = nameParts; k < parts.size(); ++k) {
                    int32_t type = TypeOf(parts[k]);
                    if (type < 0)
                        Fail("unknown type suffix \"." + parts[k] + "\"");
                    types->push_back(type);
                }
                return m;
            }
        }
        Fail("unknown instruction \"" + token + "\"");
    }

    // The bounds are inclusive. Fail throws, so the caller gets a value only when it lies in
    // range.
    int64_t Integer(const std::string& text, int64_t low, int64_t high) const
    {
        int64_t value = 0;
        if (!ParseInteger(text, &value) || value < low || value > high)
            Fail("\"" + text + "\" is not a number from " + std::to_string(low) + " to " + std::to_string(high));
        return value;
    }

    uint32_t StringIndex(const std::string& quoted)
    {
        // The quotes kept by Tokenise are stripped here. Equal texts share one index.
        const std::string text = quoted.substr(1, quoted.size() - 2);
        auto found = m_strings.find(text);
        if (found != m_strings.end())
            return found->second;
        const uint32_t index = uint32_t(m_strings.size());
        m_strings.emplace(text, index);
        return index;
    }

    template <class T>
    static std::vector<uint8_t> Bytes(T value)
    {
        // The value is copied in host byte order.
        std::vector<uint8_t> bytes(sizeof value);
        std::memcpy(bytes.data(), &value, sizeof value);
        return bytes;
    }

    // A constant operand of a push.
    std::vector<uint8_t> Constant(uint32_t type, const std::string& text)
    {
        double real = 0.0;
        switch (type) {
        case 0:
            if (!ParseReal(text, &real))
                Fail("\"" + text + "\" is not a number");
            return Bytes(real);
        case 1:
            if (!ParseReal(text, &real))
                Fail("\"" + text + "\" is not a number");
            return Bytes(float(real));
        case 2:
            // The range reaches UINT32_MAX so that unsigned constants such as 0xFFFFFFFF are
            // accepted. The cast stores that one as -1.
            return Bytes(int32_t(Integer(text, INT32_MIN, UINT32_MAX)));
        case 3:
            return Bytes(int64_t(Integer(text, INT64_MIN, INT64_MAX)));
        case 4:
            // Booleans are stored as 4-byte integers, with true as 1 and false as 0.
            if (text == "true" || text == "false")
                return Bytes(int32_t(text == "true" ? 1 : 0));
            return Bytes(int32_t(Integer(text, INT32_MIN, INT32_MAX)));
        case 6:
            if (text.size() < 2 || text.front() != '"')
                Fail("a string operand must be quoted");
            // The operand is the string's index in the table, not its text.
            return Bytes(StringIndex(text));
        default:
            Fail("no constant of this type");
        }
    }

    // "scope.name" or "scope.name[]": fills the scope field of `word`, the
    // reference operand and the use to patch.
    void Variable(const std::string& text, Instruction* out)
    {
        const size_t dot = text.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 >= text.size())
            Fail("\"" + text + "\" is not a variable (scope.name)");
        const std::string scope = text.substr(0, dot);
        std::string name = text.substr(dot + 1);
        // Bits 31 and 29 are set by default. A "[]" suffix clears bit 31, and the "stack" scope
        // clears bit 29.
        uint32_t reference = 0x80000000u | 0x20000000u;
        if (name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0) {
            name.resize(name.size() - 2);
            reference &= ~0x80000000u;
        }
        int64_t field = 0;
        int32_t recordScope = -1;
        // The record scope stays -1 (instance) for any scope not given one here, including object
        // indexes and object names. The field is what goes into the word's low 16 bits.
        if (scope == "self") field = -1;
        else if (scope == "other") field = -2;
        else if (scope == "all") field = -3;
        else if (scope == "noone") field = -4;
        else if (scope == "global") { field = -5; recordScope = -5; }
        else if (scope == "builtin") { field = -6; recordScope = -6; }
        else if (scope == "local") { field = -7; recordScope = -7; }
        else if (scope == "stack") reference &= ~0x20000000u;
        else if (scope == "stacktop") field = -9;
        else if (scope == "stackkey") field = -10;
        else if (scope == "chain") field = -11;
        else if (scope == "enclosing") { field = -12; recordScope = -7; }
        else if (scope == "unset") field = -14;
        else if (scope == "argument") {
            // Arguments are addressed by number, not by name: no record.
            // The number is the index, plus 256 per enclosing function.
            out->word |= uint32_t(uint16_t(int16_t(-13)));
            // The reference operand carries the argument number in its low bits. The word's low 16
            // bits hold -13.
            out->operand = Bytes(uint32_t(reference | uint32_t(Integer(name, 0, 0xFFFF))));
            return;
        } else if (ParseInteger(scope, &field)) {
            // A number of 100000 or more is taken as an instance id: 100005 gives field 5 with bit
            // 30 set in the reference.
            if (field >= 100000) {
                field -= 100000;
                reference |= 0x40000000u;
            }
            if (field < 0 || field > 32767)
                Fail("scope " + scope + " is not an object index or instance id");
        } else {
            // With no lookup, or when the lookup answers a negative number, the name is refused.
            field = m_objects ? m_objects(scope) : -1;
            if (field < 0)
                Fail("no object named \"" + scope + "\"");
        }
        // Negative scopes are stored as 16-bit two's complement, so -5 becomes 0xFFFB.
        out->word |= uint32_t(uint16_t(int16_t(field)));
        out->operand = Bytes(reference);
        out->use = 'v';
        out->useName = name;
        out->useScope = recordScope;
    }

    uint32_t CompareKind(const std::string& text) const
    {
        // The names give kinds 1 to 6, and a plain number from 0 to 15 is also accepted. Parse
        // places the kind in bits 11-8.
        static const char* const kNames[] = {"lt", "le", "eq", "ne", "ge", "gt"};
        for (uint32_t k = 0; k < 6; ++k)
            if (text == kNames[k])
                return k + 1;
        return uint32_t(Integer(text, 0, 15));
    }

    Instruction Parse(std::vector<std::string> tokens)
    {
        std::vector<int32_t> types;
        const Mnemonic& m = FindMnemonic(tokens[0], &types);
        Instruction out;
        // OneType puts its type in bits 19-16, and TwoTypes puts its second type in bits 23-20.
        out.word = uint32_t(m.opcode) << 24;
        if (m.form == Form::OneType)
            out.word |= uint32_t(types[0]) << 16;
        else if (m.form == Form::TwoTypes)
            out.word |= uint32_t(types[0]) << 16 | uint32_t(types[1]) << 20;
        std::vector<std::string> args(tokens.begin() + 1, tokens.end());
        // A trailing "mode N" fills bits 11-8 (and, above 15, bits 15-12).
        if (args.size() >= 2 && args[args.size() - 2] == "mode") {
            // A value of up to 255 spills from bits 11-8 into bits 15-12, and later low-16-bit
            // fields are ORed on top of it.
            out.word |= uint32_t(Integer(args.back(), 0, 255)) << 8;
            args.resize(args.size() - 2);
        }
        const uint32_t first = m.form == Form::OneType || m.form == Form::TwoTypes ? uint32_t(types[0]) : 0;
        auto need = [&](size_t count) {
            if (args.size() != count)
                Fail(std::string(m.name) + " takes " + std::to_string(count) + " operand(s)");
        };
        switch (m.opcode) {
        case 0xB6: case 0xB7: case 0xB8: case 0xBA: case 0xBB:
            need(1);
            // "popenv leave" sets the high type nibble to F and takes no branch target.
            if (m.opcode == 0xBB && args[0] == "leave") {
                out.word |= 0x00F00000u;
                return out;
            }
            out.hasTarget = true;
            // The target is a label, or a word count given as a number. Emit resolves both.
            out.label = args[0];
            return out;
        case 0xD9:
            // call.v is rewritten to opcode 0x99 with type v, and the argument count goes in the
            // low 16 bits. That opcode lacks bit 30, so no operand follows.
            if (first == 5) {
                out.word = 0x99u << 24 | 5u << 16;
                need(1);
                out.word |= uint32_t(Integer(args[0], 0, 0xFFFF));
                return out;
            }
            if (first != 2)
                Fail("call takes .i (a function) or .v (a function value)");
            need(2);
            // The argument count goes in the low 16 bits. The 4-byte zero operand is left for the
            // loader to patch through the recorded function use.
            out.word |= uint32_t(Integer(args[1], 0, 0xFFFF));
            out.operand = Bytes(uint32_t(0));
            out.use = 'f';
            out.useName = args[0];
            return out;
        case 0x15:
            need(1);
            out.word |= CompareKind(args[0]) << 8;
            return out;
        case 0xC1: case 0xC2: case 0xC3:
            need(1);
            if (first != 5)
                Fail(std::string(m.name) + " pushes a variable: use ." + "v");
            Variable(args[0], &out);
            // This replaces the scope field that Variable wrote, along with any mode bits, with
            // the fixed scope of this opcode. The use record keeps the scope written in the text.
            out.word &= 0xFFFF0000u;
            out.word |= uint32_t(uint16_t(int16_t(m.opcode == 0xC1 ? -7 : m.opcode == 0xC2 ? -5 : -6)));
            return out;
        case 0xC0:
            if (first == 15) {
                need(1);
                out.word = 0x84u << 24 | 15u << 16 | uint32_t(uint16_t(Integer(args[0], -32768, 65535)));
                // "push.e N" is the immediate form of push.i.
                return out;
            }
            // Push types from 7 upward take no operand text.
            if (first >= 7) {
                need(0);
                return out;
            }
            need(1);
            // Besides a variable or a constant, "push.i @label" is accepted, and its operand
            // becomes that label's byte offset.
            if (first == 5) {
                Variable(args[0], &out);
            } else if (first == 2 && args[0].size() > 1 && args[0][0] == '@') {
                out.operand = Bytes(uint32_t(0));
                out.label = args[0].substr(1);
                out.labelOperand = true;
            } else {
                out.operand = Constant(first, args[0]);
            }
            return out;
        case 0x45:
            // This keeps the types and swaps the opcode for 0x05. That opcode lacks bit 30, so no
            // operand follows.
            if (first == 15) {
                // The stack rearrangement: no variable, bits 15-0 given.
                out.word = (out.word & 0x00FFFFFFu) | 0x05u << 24;
                need(1);
                out.word |= uint32_t(uint16_t(Integer(args[0], -32768, 65535)));
                return out;
            }
            need(1);
            Variable(args[0], &out);
            return out;
        default:
            break;
        }
        // The rest take at most a 16-bit field.
        if (args.size() > 1)
            Fail(std::string(m.name) + " takes at most one operand");
        if (args.size() == 1)
            out.word |= uint32_t(uint16_t(Integer(args[0], -32768, 65535)));
        // Only the .e form of push.i carries a number in the word, and any form of push.i without
        // a number is refused.
        if (m.opcode == 0x84 && first != 15 && args.empty())
            Fail("push.i takes its number in the word: push.i.e N");
        return out;
    }

    void Emit(const std::vector<Instruction>& program, const std::map<std::string, uint32_t>& labels)
    {
        std::vector<uint8_t>& bytes = m_desc.code[m_code].byteCode;
        bytes.clear();
        for (const Instruction& instruction : program) {
            m_line = instruction.line;
            // The offset is taken before the word is written. Branches count from it, and uses
            // point at it.
            const uint32_t at = uint32_t(bytes.size());
            uint32_t word = instruction.word;
            if (instruction.hasTarget) {
                int64_t words = 0;
                auto label = labels.find(instruction.label);
                // The offset is counted in words from this instruction's own start. A label at
                // byte 40 seen from byte 16 gives +6, and a backward branch gives a negative
                // count.
                if (label != labels.end())
                    words = (int64_t(label->second) - int64_t(at)) / 4;
                else if (!ParseInteger(instruction.label, &words))
                    Fail("no label \"" + instruction.label + "\"");
                if (words < -(1 << 22) || words >= (1 << 22))
                    Fail("branch too far");
                // The limits keep the count inside 23-bit two's complement, which fills bits 22-0.
                word |= uint32_t(words) & 0x007FFFFFu;
            }
            std::vector<uint8_t> operand = instruction.operand;
            if (instruction.labelOperand) {
                auto label = labels.find(instruction.label);
                if (label == labels.end())
                    Fail("no label \"" + instruction.label + "\"");
                operand = Bytes(label->second);
            }
            // Bit 30 of the word marks an operand, which is sized by the type in bits 19-16. A
            // push.v thus needs 4 bytes and a push.d needs 8.
            const uint32_t expected = (word & 0x40000000u) != 0 ? OperandSize((word >> 16) & 0xF) : 0;
            if (instruction.operand.size() != expected)
                Fail("the operand does not fit the instruction's type");
            // The check above runs on the new numbering. Only the stored word is renumbered for
            // older byte-code versions.
            if (m_desc.header.bytecodeVersion < kNewCodeFormat)
                word = ToOldNumbering(word);
            // The word is written little-endian whatever the host.
            for (int k = 0; k < 4; ++k)
                bytes.push_back(uint8_t(word >> (8 * k)));
            bytes.insert(bytes.end(), operand.begin(), operand.end());
            if (instruction.use == 'f')
                FunctionUse(instruction.useName).push_back(CodeUse{m_code, at});
            else if (instruction.use == 'v')
                VariableUse(instruction.useName, instruction.useScope).push_back(CodeUse{m_code, at});
        }
    }

    // A function name not yet known is added to the description's function table with no uses yet.
    std::vector<CodeUse>& FunctionUse(const std::string& name)
    {
        auto found = m_functionIndex.find(name);
        if (found == m_functionIndex.end()) {
            found = m_functionIndex.emplace(name, m_desc.functions.size()).first;
            m_desc.functions.push_back(FunctionDesc{name, {}});
        }
        return m_desc.functions[found->second].uses;
    }

    std::vector<CodeUse>& VariableUse(const std::string& name, int32_t scope)
    {
        const std::string key = Key(scope, name, m_code);
        auto found = m_variableIndex.find(key);
        if (found == m_variableIndex.end()) {
            VariableDesc v;
            v.name = name;
            v.scope = scope;
            // With shared slots, global and instance variables are numbered from one shared pool.
            // Otherwise each scope counts its own slots.
            if (m_sharedSlots && (scope == -5 || scope == -1))
                v.id = SharedSlot(name);
            else if (scope == -5)
                v.id = int32_t(m_globalSlots++);
            else if (scope == -1)
                v.id = int32_t(m_instanceSlots++);
            else if (scope == -6)
                v.id = -6;
            else {
                // Every scope other than -5, -1 and -6 lands here, which covers locals and
                // "enclosing". These take the next local slot of the current source.
                v.id = int32_t(m_locals.size());
                m_locals[name] = uint32_t(v.id);
                m_localNames.push_back(name);
            }
            found = m_variableIndex.emplace(key, m_desc.variables.size()).first;
            m_desc.variables.push_back(v);
        }
        return m_desc.variables[found->second].uses;
    }

    // With script objects the global object names its slots by the
    // instance name table, as every object does: a global and an instance
    // variable of one name share one slot, and no two names share a slot.
    int32_t SharedSlot(const std::string& name)
    {
        // The name may already hold an id in either scope, whether it was given in the description
        // or assigned earlier. If so, it reuses that slot.
        for (const VariableDesc& v : m_desc.variables)
            if ((v.scope == -5 || v.scope == -1) && v.id >= 0 && v.name == name)
                return v.id;
        // The new slot lies past both counters, and both advance. With 3 global slots and 5
        // instance slots, the name gets slot 5 and both counters become 6.
        const uint32_t slot = std::max(m_globalSlots, m_instanceSlots);
        m_globalSlots = m_instanceSlots = slot + 1;
        return int32_t(slot);
    }

    DataFileDesc& m_desc;
    const AsmObjectLookup& m_objects;
    // Maps each string's text to its index in the description's string table.
    std::map<std::string, uint32_t> m_strings{};
    std::map<std::string, size_t> m_variableIndex{};
    std::map<std::string, size_t> m_functionIndex{};
    // Maps each local name to its slot in the current source. Assemble clears it for each source.
    std::map<std::string, uint32_t> m_locals{};
    std::vector<std::string> m_localNames{};
    uint32_t m_globalSlots = 0;
    uint32_t m_instanceSlots = 0;
    bool m_sharedSlots = false;
    uint32_t m_code = 0;
    std::string m_path{};
    int32_t m_line = 0;
};

}  // namespace

// Sources are assembled in order, and an exception from any of them propagates before Finish runs.
// The description then keeps the code and records made so far, but not the new strings or slot
// counts.
void Asm_AssembleAll(DataFileDesc& desc, const std::vector<AsmSource>& sources, const AsmObjectLookup& objects)
{
    Assembler assembler(desc, objects);
    for (const AsmSource& source : sources)
        assembler.Assemble(source);
    assembler.Finish();
}

}  // namespace datafile
