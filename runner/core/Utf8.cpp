/*
 * Implements the UTF-8 helpers declared in Utf8.h on top of one decoder, `Decode`, which every
 * reader, counter and search goes through, so all of them agree on character boundaries and on
 * stopping at the terminator. Walks by character use `SkipChars` or `UTF8_CharBytes`, and searches
 * compare code points through `MatchesAt`. Helpers that build a text size it first, take a block
 * from `Builtin_NewText` and then copy bytes into it. Case mapping is a binary search over two
 * constant range tables, so it never reads the process locale.
 */
#include "runner/core/Utf8.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"

namespace {

// A run of code points that map by the same offset: every `stride`-th code
// point from `first` to `last` maps to itself plus `delta`.
struct CaseRange {
    // Both bounds are 16-bit, so a table can only describe the Basic Multilingual Plane; `MapCase`
    // returns anything above U+FFFF unchanged for that reason.
    uint16_t first;
    uint16_t last;
    // With stride 2 only every other code point of the run maps. For example, {0x0100, 0x012E, 2,
    // 1} maps 0x0102 to 0x0103 and leaves 0x0101 to the other table.
    uint8_t stride;
    // Signed and wider than the bounds, because some targets lie more than 32767 below or above
    // their source.
    int32_t delta;
};

// The simple case mappings of the Basic Multilingual Plane, taken once from
// the C library's UTF-8 character classes (a code point of the upper class
// and its lower-case form, and the reverse) and kept here, so that no
// process locale is ever consulted. Sorted by `first`; upper-case code
// points and their lower-case forms ...
constexpr CaseRange kToLower[] = {
    {0x0041, 0x005A, 1, 32}, {0x00C0, 0x00D6, 1, 32}, {0x00D8, 0x00DE, 1, 32},
    {0x0100, 0x012E, 2, 1}, {0x0130, 0x0130, 1, -199}, {0x0132, 0x0136, 2, 1},
    {0x0139, 0x0147, 2, 1}, {0x014A, 0x0176, 2, 1}, {0x0178, 0x0178, 1, -121},
    {0x0179, 0x017D, 2, 1}, {0x0181, 0x0181, 1, 210}, {0x0182, 0x0184, 2, 1},
    {0x0186, 0x0186, 1, 206}, {0x0187, 0x0187, 1, 1}, {0x0189, 0x018A, 1, 205},
    {0x018B, 0x018B, 1, 1}, {0x018E, 0x018E, 1, 79}, {0x018F, 0x018F, 1, 202},
    {0x0190, 0x0190, 1, 203}, {0x0191, 0x0191, 1, 1}, {0x0193, 0x0193, 1, 205},
    {0x0194, 0x0194, 1, 207}, {0x0196, 0x0196, 1, 211}, {0x0197, 0x0197, 1, 209},
    {0x0198, 0x0198, 1, 1}, {0x019C, 0x019C, 1, 211}, {0x019D, 0x019D, 1, 213},
    {0x019F, 0x019F, 1, 214}, {0x01A0, 0x01A4, 2, 1}, {0x01A6, 0x01A6, 1, 218},
    {0x01A7, 0x01A7, 1, 1}, {0x01A9, 0x01A9, 1, 218}, {0x01AC, 0x01AC, 1, 1},
    {0x01AE, 0x01AE, 1, 218}, {0x01AF, 0x01AF, 1, 1}, {0x01B1, 0x01B2, 1, 217},
    {0x01B3, 0x01B5, 2, 1}, {0x01B7, 0x01B7, 1, 219}, {0x01B8, 0x01B8, 1, 1},
    {0x01BC, 0x01BC, 1, 1}, {0x01C4, 0x01C4, 1, 2}, {0x01C5, 0x01C5, 1, 1},
    {0x01C7, 0x01C7, 1, 2}, {0x01C8, 0x01C8, 1, 1}, {0x01CA, 0x01CA, 1, 2},
    {0x01CB, 0x01DB, 2, 1}, {0x01DE, 0x01EE, 2, 1}, {0x01F1, 0x01F1, 1, 2},
    {0x01F2, 0x01F4, 2, 1}, {0x01F6, 0x01F6, 1, -97}, {0x01F7, 0x01F7, 1, -56},
    {0x01F8, 0x021E, 2, 1}, {0x0220, 0x0220, 1, -130}, {0x0222, 0x0232, 2, 1},
    {0x023A, 0x023A, 1, 10795}, {0x023B, 0x023B, 1, 1}, {0x023D, 0x023D, 1, -163},
    {0x023E, 0x023E, 1, 10792}, {0x0241, 0x0241, 1, 1}, {0x0243, 0x0243, 1, -195},
    {0x0244, 0x0244, 1, 69}, {0x0245, 0x0245, 1, 71}, {0x0246, 0x024E, 2, 1},
    {0x0370, 0x0372, 2, 1}, {0x0376, 0x0376, 1, 1}, {0x037F, 0x037F, 1, 116},
    {0x0386, 0x0386, 1, 38}, {0x0388, 0x038A, 1, 37}, {0x038C, 0x038C, 1, 64},
    {0x038E, 0x038F, 1, 63}, {0x0391, 0x03A1, 1, 32}, {0x03A3, 0x03AB, 1, 32},
    {0x03CF, 0x03CF, 1, 8}, {0x03D8, 0x03EE, 2, 1}, {0x03F4, 0x03F4, 1, -60},
    {0x03F7, 0x03F7, 1, 1}, {0x03F9, 0x03F9, 1, -7}, {0x03FA, 0x03FA, 1, 1},
    {0x03FD, 0x03FF, 1, -130}, {0x0400, 0x040F, 1, 80}, {0x0410, 0x042F, 1, 32},
    {0x0460, 0x0480, 2, 1}, {0x048A, 0x04BE, 2, 1}, {0x04C0, 0x04C0, 1, 15},
    {0x04C1, 0x04CD, 2, 1}, {0x04D0, 0x052E, 2, 1}, {0x0531, 0x0556, 1, 48},
    {0x10A0, 0x10C5, 1, 7264}, {0x10C7, 0x10C7, 1, 7264}, {0x10CD, 0x10CD, 1, 7264},
    {0x13A0, 0x13EF, 1, 38864}, {0x13F0, 0x13F5, 1, 8}, {0x1C90, 0x1CBA, 1, -3008},
    {0x1CBD, 0x1CBF, 1, -3008}, {0x1E00, 0x1E94, 2, 1}, {0x1E9E, 0x1E9E, 1, -7615},
    {0x1EA0, 0x1EFE, 2, 1}, {0x1F08, 0x1F0F, 1, -8}, {0x1F18, 0x1F1D, 1, -8},
    {0x1F28, 0x1F2F, 1, -8}, {0x1F38, 0x1F3F, 1, -8}, {0x1F48, 0x1F4D, 1, -8},
    {0x1F59, 0x1F5F, 2, -8}, {0x1F68, 0x1F6F, 1, -8}, {0x1F88, 0x1F8F, 1, -8},
    {0x1F98, 0x1F9F, 1, -8}, {0x1FA8, 0x1FAF, 1, -8}, {0x1FB8, 0x1FB9, 1, -8},
    {0x1FBA, 0x1FBB, 1, -74}, {0x1FBC, 0x1FBC, 1, -9}, {0x1FC8, 0x1FCB, 1, -86},
    {0x1FCC, 0x1FCC, 1, -9}, {0x1FD8, 0x1FD9, 1, -8}, {0x1FDA, 0x1FDB, 1, -100},
    {0x1FE8, 0x1FE9, 1, -8}, {0x1FEA, 0x1FEB, 1, -112}, {0x1FEC, 0x1FEC, 1, -7},
    {0x1FF8, 0x1FF9, 1, -128}, {0x1FFA, 0x1FFB, 1, -126}, {0x1FFC, 0x1FFC, 1, -9},
    {0x2126, 0x2126, 1, -7517}, {0x212A, 0x212A, 1, -8383}, {0x212B, 0x212B, 1, -8262},
    {0x2132, 0x2132, 1, 28}, {0x2160, 0x216F, 1, 16}, {0x2183, 0x2183, 1, 1},
    {0x24B6, 0x24CF, 1, 26}, {0x2C00, 0x2C2F, 1, 48}, {0x2C60, 0x2C60, 1, 1},
    {0x2C62, 0x2C62, 1, -10743}, {0x2C63, 0x2C63, 1, -3814}, {0x2C64, 0x2C64, 1, -10727},
    {0x2C67, 0x2C6B, 2, 1}, {0x2C6D, 0x2C6D, 1, -10780}, {0x2C6E, 0x2C6E, 1, -10749},
    {0x2C6F, 0x2C6F, 1, -10783}, {0x2C70, 0x2C70, 1, -10782}, {0x2C72, 0x2C72, 1, 1},
    {0x2C75, 0x2C75, 1, 1}, {0x2C7E, 0x2C7F, 1, -10815}, {0x2C80, 0x2CE2, 2, 1},
    {0x2CEB, 0x2CED, 2, 1}, {0x2CF2, 0x2CF2, 1, 1}, {0xA640, 0xA66C, 2, 1},
    {0xA680, 0xA69A, 2, 1}, {0xA722, 0xA72E, 2, 1}, {0xA732, 0xA76E, 2, 1},
    {0xA779, 0xA77B, 2, 1}, {0xA77D, 0xA77D, 1, -35332}, {0xA77E, 0xA786, 2, 1},
    {0xA78B, 0xA78B, 1, 1}, {0xA78D, 0xA78D, 1, -42280}, {0xA790, 0xA792, 2, 1},
    {0xA796, 0xA7A8, 2, 1}, {0xA7AA, 0xA7AA, 1, -42308}, {0xA7AB, 0xA7AB, 1, -42319},
    {0xA7AC, 0xA7AC, 1, -42315}, {0xA7AD, 0xA7AD, 1, -42305}, {0xA7AE, 0xA7AE, 1, -42308},
    {0xA7B0, 0xA7B0, 1, -42258}, {0xA7B1, 0xA7B1, 1, -42282}, {0xA7B2, 0xA7B2, 1, -42261},
    {0xA7B3, 0xA7B3, 1, 928}, {0xA7B4, 0xA7C2, 2, 1}, {0xA7C4, 0xA7C4, 1, -48},
    {0xA7C5, 0xA7C5, 1, -42307}, {0xA7C6, 0xA7C6, 1, -35384}, {0xA7C7, 0xA7C9, 2, 1},
    {0xA7D0, 0xA7D0, 1, 1}, {0xA7D6, 0xA7D8, 2, 1}, {0xA7F5, 0xA7F5, 1, 1},
    {0xFF21, 0xFF3A, 1, 32},
};

// ... and lower-case code points and their upper-case forms.
constexpr CaseRange kToUpper[] = {
    {0x0061, 0x007A, 1, -32}, {0x00B5, 0x00B5, 1, 743}, {0x00E0, 0x00F6, 1, -32},
    {0x00F8, 0x00FE, 1, -32}, {0x00FF, 0x00FF, 1, 121}, {0x0101, 0x012F, 2, -1},
    {0x0131, 0x0131, 1, -232}, {0x0133, 0x0137, 2, -1}, {0x013A, 0x0148, 2, -1},
    {0x014B, 0x0177, 2, -1}, {0x017A, 0x017E, 2, -1}, {0x017F, 0x017F, 1, -300},
    {0x0180, 0x0180, 1, 195}, {0x0183, 0x0185, 2, -1}, {0x0188, 0x0188, 1, -1},
    {0x018C, 0x018C, 1, -1}, {0x0192, 0x0192, 1, -1}, {0x0195, 0x0195, 1, 97},
    {0x0199, 0x0199, 1, -1}, {0x019A, 0x019A, 1, 163}, {0x019E, 0x019E, 1, 130},
    {0x01A1, 0x01A5, 2, -1}, {0x01A8, 0x01A8, 1, -1}, {0x01AD, 0x01AD, 1, -1},
    {0x01B0, 0x01B0, 1, -1}, {0x01B4, 0x01B6, 2, -1}, {0x01B9, 0x01B9, 1, -1},
    {0x01BD, 0x01BD, 1, -1}, {0x01BF, 0x01BF, 1, 56}, {0x01C5, 0x01C5, 1, -1},
    {0x01C6, 0x01C6, 1, -2}, {0x01C8, 0x01C8, 1, -1}, {0x01C9, 0x01C9, 1, -2},
    {0x01CB, 0x01CB, 1, -1}, {0x01CC, 0x01CC, 1, -2}, {0x01CE, 0x01DC, 2, -1},
    {0x01DD, 0x01DD, 1, -79}, {0x01DF, 0x01EF, 2, -1}, {0x01F2, 0x01F2, 1, -1},
    {0x01F3, 0x01F3, 1, -2}, {0x01F5, 0x01F5, 1, -1}, {0x01F9, 0x021F, 2, -1},
    {0x0223, 0x0233, 2, -1}, {0x023C, 0x023C, 1, -1}, {0x023F, 0x0240, 1, 10815},
    {0x0242, 0x0242, 1, -1}, {0x0247, 0x024F, 2, -1}, {0x0250, 0x0250, 1, 10783},
    {0x0251, 0x0251, 1, 10780}, {0x0252, 0x0252, 1, 10782}, {0x0253, 0x0253, 1, -210},
    {0x0254, 0x0254, 1, -206}, {0x0256, 0x0257, 1, -205}, {0x0259, 0x0259, 1, -202},
    {0x025B, 0x025B, 1, -203}, {0x025C, 0x025C, 1, 42319}, {0x0260, 0x0260, 1, -205},
    {0x0261, 0x0261, 1, 42315}, {0x0263, 0x0263, 1, -207}, {0x0265, 0x0265, 1, 42280},
    {0x0266, 0x0266, 1, 42308}, {0x0268, 0x0268, 1, -209}, {0x0269, 0x0269, 1, -211},
    {0x026A, 0x026A, 1, 42308}, {0x026B, 0x026B, 1, 10743}, {0x026C, 0x026C, 1, 42305},
    {0x026F, 0x026F, 1, -211}, {0x0271, 0x0271, 1, 10749}, {0x0272, 0x0272, 1, -213},
    {0x0275, 0x0275, 1, -214}, {0x027D, 0x027D, 1, 10727}, {0x0280, 0x0280, 1, -218},
    {0x0282, 0x0282, 1, 42307}, {0x0283, 0x0283, 1, -218}, {0x0287, 0x0287, 1, 42282},
    {0x0288, 0x0288, 1, -218}, {0x0289, 0x0289, 1, -69}, {0x028A, 0x028B, 1, -217},
    {0x028C, 0x028C, 1, -71}, {0x0292, 0x0292, 1, -219}, {0x029D, 0x029D, 1, 42261},
    {0x029E, 0x029E, 1, 42258}, {0x0345, 0x0345, 1, 84}, {0x0371, 0x0373, 2, -1},
    {0x0377, 0x0377, 1, -1}, {0x037B, 0x037D, 1, 130}, {0x03AC, 0x03AC, 1, -38},
    {0x03AD, 0x03AF, 1, -37}, {0x03B1, 0x03C1, 1, -32}, {0x03C2, 0x03C2, 1, -31},
    {0x03C3, 0x03CB, 1, -32}, {0x03CC, 0x03CC, 1, -64}, {0x03CD, 0x03CE, 1, -63},
    {0x03D0, 0x03D0, 1, -62}, {0x03D1, 0x03D1, 1, -57}, {0x03D5, 0x03D5, 1, -47},
    {0x03D6, 0x03D6, 1, -54}, {0x03D7, 0x03D7, 1, -8}, {0x03D9, 0x03EF, 2, -1},
    {0x03F0, 0x03F0, 1, -86}, {0x03F1, 0x03F1, 1, -80}, {0x03F2, 0x03F2, 1, 7},
    {0x03F3, 0x03F3, 1, -116}, {0x03F5, 0x03F5, 1, -96}, {0x03F8, 0x03F8, 1, -1},
    {0x03FB, 0x03FB, 1, -1}, {0x0430, 0x044F, 1, -32}, {0x0450, 0x045F, 1, -80},
    {0x0461, 0x0481, 2, -1}, {0x048B, 0x04BF, 2, -1}, {0x04C2, 0x04CE, 2, -1},
    {0x04CF, 0x04CF, 1, -15}, {0x04D1, 0x052F, 2, -1}, {0x0561, 0x0586, 1, -48},
    {0x10D0, 0x10FA, 1, 3008}, {0x10FD, 0x10FF, 1, 3008}, {0x13F8, 0x13FD, 1, -8},
    {0x1C80, 0x1C80, 1, -6254}, {0x1C81, 0x1C81, 1, -6253}, {0x1C82, 0x1C82, 1, -6244},
    {0x1C83, 0x1C84, 1, -6242}, {0x1C85, 0x1C85, 1, -6243}, {0x1C86, 0x1C86, 1, -6236},
    {0x1C87, 0x1C87, 1, -6181}, {0x1C88, 0x1C88, 1, 35266}, {0x1D79, 0x1D79, 1, 35332},
    {0x1D7D, 0x1D7D, 1, 3814}, {0x1D8E, 0x1D8E, 1, 35384}, {0x1E01, 0x1E95, 2, -1},
    {0x1E9B, 0x1E9B, 1, -59}, {0x1EA1, 0x1EFF, 2, -1}, {0x1F00, 0x1F07, 1, 8},
    {0x1F10, 0x1F15, 1, 8}, {0x1F20, 0x1F27, 1, 8}, {0x1F30, 0x1F37, 1, 8},
    {0x1F40, 0x1F45, 1, 8}, {0x1F51, 0x1F57, 2, 8}, {0x1F60, 0x1F67, 1, 8},
    {0x1F70, 0x1F71, 1, 74}, {0x1F72, 0x1F75, 1, 86}, {0x1F76, 0x1F77, 1, 100},
    {0x1F78, 0x1F79, 1, 128}, {0x1F7A, 0x1F7B, 1, 112}, {0x1F7C, 0x1F7D, 1, 126},
    {0x1F80, 0x1F87, 1, 8}, {0x1F90, 0x1F97, 1, 8}, {0x1FA0, 0x1FA7, 1, 8},
    {0x1FB0, 0x1FB1, 1, 8}, {0x1FB3, 0x1FB3, 1, 9}, {0x1FBE, 0x1FBE, 1, -7205},
    {0x1FC3, 0x1FC3, 1, 9}, {0x1FD0, 0x1FD1, 1, 8}, {0x1FE0, 0x1FE1, 1, 8},
    {0x1FE5, 0x1FE5, 1, 7}, {0x1FF3, 0x1FF3, 1, 9}, {0x214E, 0x214E, 1, -28},
    {0x2170, 0x217F, 1, -16}, {0x2184, 0x2184, 1, -1}, {0x24D0, 0x24E9, 1, -26},
    {0x2C30, 0x2C5F, 1, -48}, {0x2C61, 0x2C61, 1, -1}, {0x2C65, 0x2C65, 1, -10795},
    {0x2C66, 0x2C66, 1, -10792}, {0x2C68, 0x2C6C, 2, -1}, {0x2C73, 0x2C73, 1, -1},
    {0x2C76, 0x2C76, 1, -1}, {0x2C81, 0x2CE3, 2, -1}, {0x2CEC, 0x2CEE, 2, -1},
    {0x2CF3, 0x2CF3, 1, -1}, {0x2D00, 0x2D25, 1, -7264}, {0x2D27, 0x2D27, 1, -7264},
    {0x2D2D, 0x2D2D, 1, -7264}, {0xA641, 0xA66D, 2, -1}, {0xA681, 0xA69B, 2, -1},
    {0xA723, 0xA72F, 2, -1}, {0xA733, 0xA76F, 2, -1}, {0xA77A, 0xA77C, 2, -1},
    {0xA77F, 0xA787, 2, -1}, {0xA78C, 0xA78C, 1, -1}, {0xA791, 0xA793, 2, -1},
    {0xA794, 0xA794, 1, 48}, {0xA797, 0xA7A9, 2, -1}, {0xA7B5, 0xA7C3, 2, -1},
    {0xA7C8, 0xA7CA, 2, -1}, {0xA7D1, 0xA7D1, 1, -1}, {0xA7D7, 0xA7D9, 2, -1},
    {0xA7F6, 0xA7F6, 1, -1}, {0xAB53, 0xAB53, 1, -928}, {0xAB70, 0xABBF, 1, -38864},
    {0xFF41, 0xFF5A, 1, -32},
};

// Needs its table sorted by `first` with no overlapping runs, because only the last run starting
// at or before the code point is checked.
uint32_t MapCase(const CaseRange* begin, const CaseRange* end, uint32_t codePoint)
{
    if (codePoint > 0xFFFF)
        return codePoint;
    // `upper_bound` gives the first run whose `first` is above the code point, so the run just
    // before it is the only candidate.
    const CaseRange* after =
        std::upper_bound(begin, end, codePoint, [](uint32_t cp, const CaseRange& r) { return cp < r.first; });
    // The code point lies below the table's first run.
    if (after == begin)
        return codePoint;
    const CaseRange& range = after[-1];
    // The code point falls in a gap after the candidate run, or it sits off the run's stride.
    // Example: 0x0101 against {0x0100, 0x012E, 2, 1} gives 1 % 2 = 1, so it is returned unchanged.
    if (codePoint > range.last || (codePoint - range.first) % range.stride != 0)
        return codePoint;
    // The sum is done in signed arithmetic so that a negative delta subtracts. Example: 0x0130
    // with delta -199 gives 0x0069.
    return uint32_t(int32_t(codePoint) + range.delta);
}

// The bytes of the character at `p` and its code point, the terminator's
// limit respected.
uint32_t Decode(const unsigned char* p, int32_t* bytes)
{
    // The lead byte alone decides the length; continuation bytes are never checked for their
    // 10xxxxxx tag.
    uint32_t lead = p[0];
    if (lead < 0x80) {
        *bytes = lead != 0 ? 1 : 0;
        return lead;
    }
    // Indexed by the sequence length, and holds the payload bits of a 2-, 3- or 4-byte lead. Slots
    // 0 and 1 are unused because a lead byte of 0x80 or more always gives a length of 2 to 4.
    static constexpr uint32_t kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
    int32_t length = UTF8_LeadLength(static_cast<unsigned char>(lead));
    uint32_t codePoint = lead & kLeadBits[length];
    int32_t taken = 1;
    for (; taken < length; ++taken) {
        uint32_t next = p[taken];
        // A terminator inside the sequence ends the character there. The bits of the missing bytes
        // are shifted in as zeros, and the terminator itself is not counted. Example: 0xC3 then 0
        // gives 0x03 << 6 = 0xC0 with `*bytes` = 1.
        if (next == 0) {
            codePoint <<= 6 * (length - taken);
            break;
        }
        // Only the low six bits of each continuation byte are kept, whatever its top bits are.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    *bytes = taken;
    return codePoint;
}

// Stops early at the terminator, so the result always points inside the text. A count of 0 or less
// returns `text` itself.
const char* SkipChars(const char* text, int32_t count)
{
    while (count > 0 && *text != '\0') {
        // Each step moves at least one byte, because only the terminator gives 0 and the loop has
        // already stopped there.
        text += UTF8_CharBytes(text);
        --count;
    }
    return text;
}

// True when `needle` (not empty) starts at `at`.
bool MatchesAt(const char* at, const char* needle)
{
    // Both sides advance one character per step, and their code points are compared. The haystack
    // may use a different number of bytes than the needle for an equal code point.
    while (*needle != '\0') {
        // The haystack ran out before the needle did.
        if (*at == '\0')
            return false;
        if (UTF8_ReadChar(&at) != UTF8_ReadChar(&needle))
            return false;
    }
    return true;
}


}  // namespace

uint32_t UTF8_ReadChar(const char** text)
{
    int32_t bytes = 0;
    uint32_t codePoint = Decode(reinterpret_cast<const unsigned char*>(*text), &bytes);
    *text += bytes;
    return codePoint;
}

// Reads through a const copy of the pointer, then moves the caller's non-const pointer by the same
// byte distance, so no const cast is needed.
uint32_t UTF8_ReadChar(char** text)
{
    const char* at = *text;
    uint32_t codePoint = UTF8_ReadChar(&at);
    *text += at - *text;
    return codePoint;
}

int32_t UTF8_CharBytes(const char* text)
{
    int32_t bytes = 0;
    Decode(reinterpret_cast<const unsigned char*>(text), &bytes);
    return bytes;
}

void UTF8_WriteChar(char** text, uint32_t codePoint)
{
    auto* out = reinterpret_cast<unsigned char*>(*text);
    // Example: 0xE9 is below 0x800, so it is written as 0xC3 0xA9. 0x20AC is below 0x10000, so it
    // is written as 0xE2 0x82 0xAC.
    if (codePoint < 0x80) {
        *out++ = static_cast<unsigned char>(codePoint);
    } else if (codePoint < 0x800) {
        *out++ = static_cast<unsigned char>(0xC0 | ((codePoint >> 6) & 0x1F));
        *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *out++ = static_cast<unsigned char>(0xE0 | ((codePoint >> 12) & 0x0F));
        *out++ = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    } else {
        *out++ = static_cast<unsigned char>(0xF0 | ((codePoint >> 18) & 0x07));
        *out++ = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    }
    *text = reinterpret_cast<char*>(out);
}

// Example: 0xE2 has bit 0x20 set, so it gives 3. 0xC3 does not, so it gives 2. A stray
// continuation byte such as 0xA9 also has bit 0x20 set and counts as a three-byte lead.
int32_t UTF8_LeadLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // Only 11110xxx counts as a four-byte lead; every other byte of 0x80 or more falls to the 0x20
    // test.
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return (lead & 0x20) != 0 ? 3 : 2;
}

int32_t UTF8_EncodedLength(uint32_t codePoint)
{
    if (codePoint < 0x80)
        return 1;
    if (codePoint < 0x800)
        return 2;
    return codePoint < 0x10000 ? 3 : 4;
}

// Counts characters, not bytes. Example: "h\xC3\xA9" is 3 bytes but 2 characters.
int32_t UTF8_Length(const char* text)
{
    if (text == nullptr)
        return 0;
    int32_t count = 0;
    while (*text != '\0') {
        text += UTF8_CharBytes(text);
        ++count;
    }
    return count;
}

const char* UTF8_CharAt(const char* text, int32_t index)
{
    return SkipChars(text, index);
}

// Both texts are read in step. When one ends first, its 0 is compared against the other's code
// point and ends the loop there.
int32_t UTF8_CompareN(const char* a, const char* b, int32_t n)
{
    if (a == nullptr)
        a = "";
    if (b == nullptr)
        b = "";
    for (int32_t i = 0; i < n; ++i) {
        uint32_t ca = UTF8_ReadChar(&a);
        uint32_t cb = UTF8_ReadChar(&b);
        // The difference is taken unsigned and converted to signed. Example: "ab" against "ac"
        // with n = 2 gives 'b' - 'c' = -1.
        if (ca != cb)
            return int32_t(ca - cb);
        // Both code points are equal here, so both texts ended together.
        if (ca == 0)
            break;
    }
    return 0;
}

// Example: "Abc" against "aBd" matches through the first two characters after lowering, then gives
// 'c' - 'd' = -1 from the unmapped code points.
int32_t UTF8_CompareNoCase(const char* a, const char* b)
{
    if (a == nullptr)
        a = "";
    if (b == nullptr)
        b = "";
    for (;;) {
        uint32_t ca = UTF8_ReadChar(&a);
        uint32_t cb = UTF8_ReadChar(&b);
        if (UTF8_ToLower(ca) != UTF8_ToLower(cb))
            return int32_t(ca - cb);
        // The lowered code points are equal and `ca` is the terminator, so `cb` is one too.
        if (ca == 0)
            return 0;
    }
}

// The needle is tried at each character start of the haystack in turn, and `index` counts
// characters, so the answer is a character index, not a byte offset.
int32_t UTF8_Find(const char* needle, const char* haystack)
{
    if (needle == nullptr || haystack == nullptr || *needle == '\0')
        return -1;
    int32_t index = 0;
    for (const char* at = haystack; *at != '\0'; at += UTF8_CharBytes(at), ++index) {
        if (MatchesAt(at, needle))
            return index;
    }
    return -1;
}

// The checks run in a fixed order. An empty haystack gives null even for an empty needle. A null
// needle gives the start, and so does an empty needle, through `MatchesAt` returning true at once.
const char* UTF8_FindSubstring(const char* haystack, const char* needle)
{
    if (haystack == nullptr || *haystack == '\0')
        return nullptr;
    if (needle == nullptr)
        return haystack;
    for (const char* at = haystack; *at != '\0'; at += UTF8_CharBytes(at)) {
        if (MatchesAt(at, needle))
            return at;
    }
    return nullptr;
}

const char* UTF8_FindLastOf(const char* text, char c1, char c2)
{
    if (text == nullptr)
        return nullptr;
    const char* found = nullptr;
    for (const char* at = text; *at != '\0'; at += UTF8_CharBytes(at)) {
        // Only bytes at character starts are compared, because `at` advances by whole characters.
        if (*at == c1 || *at == c2)
            found = at;
    }
    return found;
}

void UTF8_Substring(char** out, const char* text, int32_t start, int32_t count)
{
    if (text == nullptr)
        text = "";
    // Example: "h\xC3\xA9llo" with start 1 and count 2 gives `from` at byte 1 and `to` at byte 4,
    // so 3 bytes are copied.
    const char* from = SkipChars(text, std::max(start, 0));
    const char* to = SkipChars(from, std::max(count, 0));
    size_t length = size_t(to - from);
    *out = Builtin_NewText(length);
    // Copies the byte span only; no terminator byte is written here.
    std::memcpy(*out, from, length);
}

void UTF8_DeleteChars(char** text, int32_t index, int32_t count)
{
    if (*text == nullptr || index < 1 || count <= 0)
        return;
    // Adds the byte offset to `*text` instead of using the const result, so that `from` stays a
    // writable pointer into the same block.
    char* from = *text + (SkipChars(*text, index - 1) - *text);
    if (*from == '\0')
        return;
    // `SkipChars` stops at the terminator, which caps the deletion at the text's end.
    const char* to = SkipChars(from, count);
    // The `+ 1` moves the terminator along with the tail. Example: "h\xC3\xA9llo" with index 2 and
    // count 2 moves "lo" and its terminator to byte 1, which leaves "hlo".
    std::memmove(from, to, std::strlen(to) + 1);
}

void Text_Append(char** text, const char* more)
{
    const char* old = *text != nullptr ? *text : "";
    if (more == nullptr)
        more = "";
    size_t first = std::strlen(old);
    size_t second = std::strlen(more);
    char* joined = Builtin_NewText(uint64_t(first) + second);
    std::memcpy(joined, old, first);
    std::memcpy(joined + first, more, second);
    // Freed only after both copies, because `old` points into this block.
    MemoryManager_Free(*text);
    *text = joined;
}

// Both passes must find the same matches so that the bytes written in the second pass equal the
// length counted in the first.
void UTF8_ReplaceText(char** out, const char* text, const char* needle, const char* replacement, bool all)
{
    if (text == nullptr)
        text = "";
    if (replacement == nullptr)
        replacement = "";
    // When there is no needle to search for, both passes skip the match loop and only the tail,
    // which is the whole text, is counted and copied.
    const bool replacing = needle != nullptr && *needle != '\0';
    const size_t replacementBytes = std::strlen(replacement);

    // Two walks over the same matches: the first sizes the result, the
    // second writes it.
    uint64_t length = 0;
    char* result = nullptr;
    char* cursor = nullptr;
    // Example: "aXbXc" with needle "X", replacement "YY" and `all` set counts 1+2, then 1+2, then
    // a tail of 1, giving 7. The second pass then writes "aYYbYYc".
    for (int pass = 0; pass < 2; ++pass) {
        const char* rest = text;
        while (replacing && *rest != '\0') {
            const char* match = UTF8_FindSubstring(rest, needle);
            if (match == nullptr)
                break;
            // The match ends where the needle's characters end in the text;
            // equal code points may be spelled with different bytes.
            const char* after = match;
            for (const char* n = needle; *n != '\0';) {
                UTF8_ReadChar(&n);
                UTF8_ReadChar(&after);
            }
            size_t before = size_t(match - rest);
            if (pass == 0) {
                length += before + replacementBytes;
            } else {
                std::memcpy(cursor, rest, before);
                std::memcpy(cursor + before, replacement, replacementBytes);
                cursor += before + replacementBytes;
            }
            // The search resumes after the match, in the original text, so text that a replacement
            // produces is never searched.
            rest = after;
            if (!all)
                break;
        }
        size_t tail = std::strlen(rest);
        if (pass == 0) {
            length += tail;
            // Checked before anything is allocated, so an oversized result leaves nothing behind
            // to free.
            if (length > UTF8_MAX_TEXT_BYTES) {
                *out = nullptr;
                return;
            }
            result = Builtin_NewText(length);
            cursor = result;
        } else {
            std::memcpy(cursor, rest, tail);
        }
    }
    *out = result;
}

char* Value_ToNewText(const RValue* value)
{
    int32_t capacity = 16;
    // Starts with a 16-byte block. `cursor`, `start` and `capacity` are passed by address, so
    // whatever block `start` points to after the call is the one returned.
    char* start = static_cast<char*>(MemoryManager_Alloc(uint32_t(capacity), __FILE__, __LINE__, true));
    char* cursor = start;
    Value_AppendText(&cursor, &start, &capacity, value);
    return start;
}

// The result is one code point; a character with no single-code-point lower-case form keeps its
// code point.
uint32_t UTF8_ToLower(uint32_t codePoint)
{
    return MapCase(std::begin(kToLower), std::end(kToLower), codePoint);
}

uint32_t UTF8_ToUpper(uint32_t codePoint)
{
    return MapCase(std::begin(kToUpper), std::end(kToUpper), codePoint);
}
