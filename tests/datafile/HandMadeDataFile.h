// A complete small data file laid out by hand, field by field, with no help
// from the writer: one header (byte-code version 17, one room in the
// order), default options, an empty language table, one script, one object
// with one step event, one room with one instance, one code entry, empty
// variable and function chunks and four texts. The writer must produce these
// bytes exactly; a reader can load them to check the same layouts from the
// other side.
//
// Texts: "fix" (game, configuration, project and display name, and the
// script), "o" (the object), "r" (the room name and caption), "k" (the code
// entry).
#pragma once

#include <cstdint>

namespace datafile_test {

#define DF_W(v)                                                                                                  \
    static_cast<uint8_t>((v) & 0xFF), static_cast<uint8_t>(((v) >> 8) & 0xFF),                                   \
        static_cast<uint8_t>(((v) >> 16) & 0xFF), static_cast<uint8_t>(((v) >> 24) & 0xFF)
#define DF_ZERO4 DF_W(0u)

// File offsets of what a test looks for.
inline constexpr uint32_t kHandMadeTextFix = 0x37C;  // the text, after its length word at 0x378
inline constexpr uint32_t kHandMadeTextO = 0x384;
inline constexpr uint32_t kHandMadeTextR = 0x38C;
inline constexpr uint32_t kHandMadeTextK = 0x394;
inline constexpr uint32_t kHandMadeHeaderPayload = 0x010;
inline constexpr uint32_t kHandMadeObjectRecord = 0x160;
inline constexpr uint32_t kHandMadeStepEvent = 0x204;
inline constexpr uint32_t kHandMadeStepActionCodeIndex = 0x230;  // +32 of the first action record
inline constexpr uint32_t kHandMadeRoomRecord = 0x270;
inline constexpr uint32_t kHandMadeInstance = 0x2DC;
inline constexpr uint32_t kHandMadeCodeRecord = 0x324;

inline constexpr uint8_t kHandMadeDataFile[] = {
    // 0x000 container: "FORM", size = length 0x398 - 8
    'F', 'O', 'R', 'M', DF_W(0x390u),

    // 0x008 GEN8, payload 180 bytes at 0x010
    'G', 'E', 'N', '8', DF_W(180u),
    0x00, 17, 0x00, 0x00,                    // +0 debug byte, +1 byte-code version, +2 not read
    DF_W(0x37Cu),                            // +4 game name "fix"
    DF_W(0x37Cu),                            // +8 configuration name "fix"
    DF_W(100001u),                           // +12 last instance id
    DF_W(10000000u),                         // +16 last tile id
    DF_W(0u),                                // +20 game id
    DF_ZERO4, DF_ZERO4, DF_ZERO4, DF_ZERO4,  // +24 four stored words
    DF_W(0x37Cu),                            // +40 project name "fix"
    DF_W(2u),                                // +44 object-model level
    DF_ZERO4, DF_ZERO4, DF_ZERO4,            // +48 not read
    DF_W(640u),                              // +60 window width
    DF_W(480u),                              // +64 window height
    DF_W(0u),                                // +68 info flags
    DF_ZERO4, DF_ZERO4, DF_ZERO4, DF_ZERO4, DF_ZERO4, DF_ZERO4, DF_ZERO4,  // +72 not interpreted
    DF_W(0x37Cu),                            // +100 display name "fix"
    DF_ZERO4, DF_ZERO4,                      // +104 stored 64-bit value
    DF_W(4u), DF_W(0u),                      // +112 option bits: bit 2
    DF_W(0u),                                // +120 Steam application id
    DF_W(0u),                                // +124 stored
    DF_W(1u),                                // +128 room order count
    DF_W(0u),                                // +132 room 0
    DF_ZERO4, DF_ZERO4, DF_ZERO4, DF_ZERO4, DF_ZERO4,
    DF_ZERO4, DF_ZERO4, DF_ZERO4, DF_ZERO4, DF_ZERO4,  // +136 40 bytes not interpreted
    DF_W(0x42700000u),                       // +176 game speed 60.0f

    // 0x0C4 OPTN, payload 64 bytes at 0x0CC (flagged layout)
    'O', 'P', 'T', 'N', DF_W(64u),
    DF_W(0x80000000u),                       // +0 negative: the flagged layout
    DF_W(2u),                                // +4 its version
    DF_W(0x00017E10u),                       // +8 flags: show cursor (4), Alt+Enter (9), key flags (10-14), progress (16)
    DF_W(0u),                                // +12
    DF_W(100u),                              // +16 scale
    DF_W(0xFFFFFFu),                         // +20 window colour
    DF_ZERO4, DF_ZERO4, DF_ZERO4,            // +24 colour depth, +28 resolution, +32 frequency
    DF_ZERO4, DF_ZERO4,                      // +36 vertex sync, +40 priority
    DF_ZERO4, DF_ZERO4, DF_ZERO4,            // +44, +48 not read, +52 loading image
    DF_W(1u),                                // +56 loading value
    DF_W(0u),                                // +60 constant count

    // 0x10C LANG, payload 12 bytes at 0x114
    'L', 'A', 'N', 'G', DF_W(12u),
    DF_W(1u), DF_W(0u), DF_W(0u),            // not read, language count, entry count

    // 0x120 SCPT, payload 16 bytes at 0x128
    'S', 'C', 'P', 'T', DF_W(16u),
    DF_W(1u), DF_W(0x130u),                  // count, record offset
    DF_W(0x37Cu), DF_W(0u),                  // 0x130 name "fix", code entry 0

    // 0x138 GLOB and 0x144 GMEN, each an empty list
    'G', 'L', 'O', 'B', DF_W(4u), DF_W(0u),
    'G', 'M', 'E', 'N', DF_W(4u), DF_W(0u),

    // 0x150 OBJT, payload 264 bytes at 0x158
    'O', 'B', 'J', 'T', DF_W(264u),
    DF_W(1u), DF_W(0x160u),                  // count, record offset
    DF_W(0x384u),                            // 0x160 +0 name "o"
    DF_W(0xFFFFFFFFu),                       // +4 sprite -1
    DF_W(1u), DF_W(0u),                      // +8 visible, +12 solid
    DF_W(0u), DF_W(0u),                      // +16 depth, +20 persistent
    DF_W(0xFFFFFFFFu), DF_W(0xFFFFFFFFu),    // +24 parent -1, +28 mask -1
    DF_W(0u), DF_W(0u), DF_W(1u),            // +32 physics, +36 sensor, +40 shape kind
    DF_W(0x3F000000u), DF_W(0x3DCCCCCDu),    // +44 density 0.5, +48 restitution 0.1
    DF_W(0u),                                // +52 collision group
    DF_W(0x3DCCCCCDu), DF_W(0x3DCCCCCDu),    // +56 linear, +60 angular damping 0.1
    DF_W(0u),                                // +64 shape point count
    DF_W(0x3E4CCCCDu), DF_W(1u), DF_W(0u),   // +68 friction 0.2, +72 awake, +76 kinematic
    DF_W(15u),                               // 0x1B0 event type count, then the 15 list offsets
    DF_W(0x1F0u), DF_W(0x1F4u), DF_W(0x1F8u), DF_W(0x1FCu), DF_W(0x234u),
    DF_W(0x238u), DF_W(0x23Cu), DF_W(0x240u), DF_W(0x244u), DF_W(0x248u),
    DF_W(0x24Cu), DF_W(0x250u), DF_W(0x254u), DF_W(0x258u), DF_W(0x25Cu),
    DF_W(0u), DF_W(0u), DF_W(0u),            // 0x1F0 create, destroy, alarm: none
    DF_W(1u), DF_W(0x204u),                  // 0x1FC step: one event
    DF_W(0u), DF_W(1u), DF_W(0x210u),        // 0x204 sub-number 0, one action, its offset
    DF_ZERO4, DF_ZERO4, DF_ZERO4, DF_ZERO4,
    DF_ZERO4, DF_ZERO4, DF_ZERO4, DF_ZERO4,  // 0x210 action record
    DF_W(0u),                                // 0x230 +32 code index 0
    DF_W(0u), DF_W(0u), DF_W(0u), DF_W(0u), DF_W(0u), DF_W(0u),
    DF_W(0u), DF_W(0u), DF_W(0u), DF_W(0u), DF_W(0u),  // 0x234 types 4 to 14: none

    // 0x260 ROOM, payload 172 bytes at 0x268
    'R', 'O', 'O', 'M', DF_W(172u),
    DF_W(1u), DF_W(0x270u),                  // count, record offset
    DF_W(0x38Cu), DF_W(0x38Cu),              // 0x270 +0 name "r", +4 caption "r"
    DF_W(640u), DF_W(480u), DF_W(60u),       // +8 width, +12 height, +16 speed
    DF_W(0u), DF_W(0u), DF_W(1u),            // +20 persistent, +24 colour, +28 show colour
    DF_W(0xFFFFFFFFu),                       // +32 no creation code
    0x02, 0x00, 0x02, 0x00,                  // +36 flags: views clear the screen; +38 record version 2
    DF_W(0x2CCu), DF_W(0x2D0u),              // +40 backgrounds, +44 views
    DF_W(0x2D4u), DF_W(0x30Cu),              // +48 instances, +52 tiles
    DF_W(0u),                                // +56 no physics world
    DF_ZERO4, DF_ZERO4, DF_ZERO4, DF_ZERO4,  // +60 world bounds
    DF_W(0u), DF_W(0x41200000u),             // +76 gravity 0, +80 gravity 10
    DF_W(0x3DCCCCCDu),                       // +84 pixels to metres 0.1
    DF_W(0x310u),                            // +88 layers
    DF_W(0u), DF_W(0u),                      // 0x2CC no backgrounds, 0x2D0 no views
    DF_W(1u), DF_W(0x2DCu),                  // 0x2D4 one instance
    DF_W(16u), DF_W(32u),                    // 0x2DC +0 x, +4 y
    DF_W(0u), DF_W(100001u),                 // +8 object 0, +12 instance id
    DF_W(0xFFFFFFFFu),                       // +16 no creation code
    DF_W(0x3F800000u), DF_W(0x3F800000u),    // +20, +24 scale 1
    DF_W(0x3F800000u), DF_W(0u),             // +28 image speed 1, +32 image index
    DF_W(0xFFFFFFFFu), DF_W(0u),             // +36 white, alpha 255; +40 rotation
    DF_W(0xFFFFFFFFu),                       // +44 no pre-create code
    DF_W(0u), DF_W(0u),                      // 0x30C no tiles, 0x310 no layers

    // 0x314 CODE, payload 28 bytes at 0x31C
    'C', 'O', 'D', 'E', DF_W(28u),
    DF_W(1u), DF_W(0x324u),                  // count, record offset
    DF_W(0x394u), DF_W(0u),                  // 0x324 +0 name "k", +4 no byte code
    DF_W(0u),                                // +8 locals, +10 arguments
    DF_W(8u),                                // +12 byte code at +12 + 8 = 0x338
    DF_W(0u),                                // +16 start offset

    // 0x338 VARI, payload 12 bytes at 0x340: three counts, no records
    'V', 'A', 'R', 'I', DF_W(12u), DF_W(0u), DF_W(0u), DF_W(0u),

    // 0x34C FUNC, payload 8 bytes at 0x354: no functions, no code locals
    'F', 'U', 'N', 'C', DF_W(8u), DF_W(0u), DF_W(0u),

    // 0x35C STRG, payload 52 bytes at 0x364; entries point at length words
    'S', 'T', 'R', 'G', DF_W(52u),
    DF_W(4u), DF_W(0x378u), DF_W(0x380u), DF_W(0x388u), DF_W(0x390u),
    DF_W(3u), 'f', 'i', 'x', 0,              // 0x378
    DF_W(1u), 'o', 0, 0, 0,                  // 0x380
    DF_W(1u), 'r', 0, 0, 0,                  // 0x388
    DF_W(1u), 'k', 0, 0, 0,                  // 0x390
};

#undef DF_W
#undef DF_ZERO4

static_assert(sizeof(kHandMadeDataFile) == 0x398, "the hand-made layout above adds up to 0x398 bytes");

}  // namespace datafile_test
