/*
 * Parses mapping lines into GamepadMapping records and keeps them in a singly linked list headed
 * by g_head. Mapping_LoadText splits text into lines and hands each to Mapping_Parse, which reads
 * fields through ParseBinding and PlatformOf. Mapping_Add pushes each result at the head.
 * Mapping_Find, Mapping_ToString and Mapping_ListAll read the same list, and Mapping_FreeAll
 * deletes every record in it.
 */
#include "runner/run/GamepadMapping.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/data/DataFile.h"
#include "runner/support/SaveSandbox.h"

// Indexed by mapping element: "leftx" sits at MAPPING_ELEMENT_LEFTX (16) and "back" at
// MAPPING_ELEMENT_BACK (20), which ReadJoystick relies on. Keys are matched case-insensitively.
const char* const kMappingKeys[MAPPING_ELEMENT_COUNT] = {
    "a",     "b",          "x",          "y",      "leftshoulder", "rightshoulder", "lefttrigger",
    "righttrigger", "guide", "start",   "leftstick", "rightstick",  "dpup",          "dpdown",
    "dpleft", "dpright",   "leftx",      "lefty",  "rightx",       "righty",        "back",
};

namespace {

// Newest record first; the list owns every record added to it.
GamepadMapping* g_head = nullptr;

// A decimal number at `at` (no sign); `end` receives where it stopped.
// Digits beyond a 32-bit value are read but the value is capped.
int32_t ReadNumber(const std::string& text, size_t at, size_t* end)
{
    int64_t value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        // Once the value reaches the cap, further digits are consumed without growing it. The
        // int64 holds the largest step, 2147483646 * 10 + 9, before the final clamp.
        if (value < 0x7FFFFFFF)
            value = value * 10 + (text[at] - '0');
        ++at;
    }
    *end = at;
    return int32_t(value > 0x7FFFFFFF ? 0x7FFFFFFF : value);
}

// A binding such as "b3", "-a2", "a5~" or "h10.8". An unknown letter logs
// the whole value and leaves the element unbound.
void ParseBinding(const std::string& value, MappingBinding* out)
{
    // The binding is built in a local and written to out only when fully parsed, so a bad value
    // leaves the element's earlier binding as it was.
    MappingBinding b;
    size_t at = 0;
    if (at < value.size() && (value[at] == '+' || value[at] == '-')) {
        // A leading sign picks a half of the axis: '+' the positive half, '-' the negative half.
        b.modifiers |= value[at] == '+' ? Binding_PositiveHalf : Binding_NegativeHalf;
        ++at;
    }
    if (at >= value.size()) {
        MainConsole->Output("Unable to parse gamepad mapping value - %s", value.c_str());
        return;
    }
    const char letter = value[at];
    size_t end = at + 1;
    const int32_t number = ReadNumber(value, at + 1, &end);
    // This catches a letter with no digits after it, such as "b" or "bx".
    if (end == at + 1) {
        MainConsole->Output("Unable to parse gamepad mapping value - %s", value.c_str());
        return;
    }
    switch (letter) {
    case 'a':
        b.kind = Binding_Axis;
        b.index = number;
        if (end < value.size() && value[end] == '~')
            b.modifiers |= Binding_Inverted;
        break;
    case 'b':
        b.kind = Binding_Button;
        b.index = number;
        break;
    case 'h': {
        b.kind = Binding_Hat;
        b.index = number;
        size_t maskEnd = end;
        // Without ".mask" the mask is 0, which matches no hat direction in Bound. "h0.4" gives hat
        // 0 with mask 4. Text after the number other than '~' or '.' is ignored, so "b3x" reads as
        // button 3.
        b.hatMask = end < value.size() && value[end] == '.' ? ReadNumber(value, end + 1, &maskEnd) : 0;
        break;
    }
    default:
        MainConsole->Output("Unable to parse gamepad mapping value - %s", value.c_str());
        return;
    }
    *out = b;
}

// Unknown platform names fall back to Windows, so such records are never found on the running
// platform.
int32_t PlatformOf(const std::string& value)
{
    if (strcasecmp(value.c_str(), "windows") == 0) return MAPPING_PLATFORM_WINDOWS;
    if (strcasecmp(value.c_str(), "mac os x") == 0) return MAPPING_PLATFORM_MACOS;
    if (strcasecmp(value.c_str(), "linux") == 0) return MAPPING_PLATFORM_LINUX;
    if (strcasecmp(value.c_str(), "android") == 0) return MAPPING_PLATFORM_ANDROID;
    return MAPPING_PLATFORM_WINDOWS;
}

// The inverse of PlatformOf for the names it knows, so the platform in Mapping_ToString output
// parses back to the same value.
const char* PlatformName(int32_t platform)
{
    switch (platform) {
    case MAPPING_PLATFORM_MACOS: return "Mac OS X";
    case MAPPING_PLATFORM_ANDROID: return "android";
    case MAPPING_PLATFORM_LINUX: return "linux";
    default: return "Windows";
    }
}

}  // namespace

GamepadMapping* Mapping_Parse(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const std::string line(text);
    // The GUID ends at the first comma and the name at the second; the GUID's form is not checked.
    const size_t guidEnd = line.find(',');
    if (guidEnd == std::string::npos)
        return nullptr;
    const size_t nameEnd = line.find(',', guidEnd + 1);
    if (nameEnd == std::string::npos)
        return nullptr;
    auto* mapping = new GamepadMapping;
    mapping->guid = line.substr(0, guidEnd);
    mapping->name = line.substr(guidEnd + 1, nameEnd - guidEnd - 1);
    size_t at = nameEnd + 1;
    // Each later field is key:value. Parsing stops at the first field without a colon, including
    // the empty field between two commas in a row, and everything after it is dropped. A trailing
    // comma ends the loop cleanly.
    while (at < line.size()) {
        size_t fieldEnd = line.find(',', at);
        if (fieldEnd == std::string::npos)
            fieldEnd = line.size();
        const std::string field = line.substr(at, fieldEnd - at);
        const size_t colon = field.find(':');
        if (colon == std::string::npos)
            break;
        const std::string key = field.substr(0, colon), value = field.substr(colon + 1);
        // The platform key is checked before the element keys; an empty value still sets it, to
        // Windows.
        if (strcasecmp(key.c_str(), "platform") == 0) {
            mapping->platform = PlatformOf(value);
        } else if (!value.empty()) {
            for (int32_t e = 0; e < MAPPING_ELEMENT_COUNT; ++e)
                if (strcasecmp(key.c_str(), kMappingKeys[e]) == 0) {
                    ParseBinding(value, &mapping->bindings[e]);
                    break;
                }
        }
        at = fieldEnd + 1;
    }
    return mapping;
}

void Mapping_Add(GamepadMapping* mapping)
{
    // Marks the record as owned by the list; Mapping_FreeAll deletes it.
    mapping->inDatabase = true;
    mapping->next = g_head;
    g_head = mapping;
}

int32_t Mapping_LoadText(const char* text, int64_t length)
{
    if (text == nullptr || length <= 0)
        return 0;
    const std::string all(text, size_t(length));
    int32_t added = 0;
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = all.size();
        const std::string line = all.substr(at, end - at);
        // Skips the whole run of CR and LF characters, so CRLF endings and blank lines produce no
        // empty lines. Only leading line breaks give one, and it is skipped below.
        at = all.find_first_not_of("\r\n", end);
        if (at == std::string::npos)
            at = all.size();
        if (line.empty() || line[0] == '#')
            continue;
        GamepadMapping* mapping = Mapping_Parse(line.c_str());
        if (mapping == nullptr) {
            MainConsole->Output("Unable to parse mapping string - %s\n", line.c_str());
            continue;
        }
        Mapping_Add(mapping);
        ++added;
    }
    return added;
}

int32_t Mapping_LoadFile(const char* fileName)
{
    if (fileName == nullptr)
        return 0;
    // The read rule looks in the save area first, then in the game's folder.
    char path[4096];
    uint32_t size = 0;
    uint8_t* data = ResolveReadPath(path, sizeof path, fileName) ? Wad_ReadFile(path, &size) : nullptr;
    if (data == nullptr)
        return 0;
    const int32_t added = Mapping_LoadText(reinterpret_cast<const char*>(data), size);
    // The buffer from Wad_ReadFile is released with MemoryManager_Free once it has been parsed.
    MemoryManager_Free(data);
    return added;
}

std::string Mapping_GuidText(const uint8_t guid[16])
{
    // Each snprintf writes two digits and a terminator; the last terminator lands in text[32].
    char text[33];
    for (int i = 0; i < 16; ++i)
        snprintf(text + 2 * i, 3, "%02x", guid[i]);
    return text;
}

GamepadMapping* Mapping_Find(const uint8_t guid[16])
{
    const std::string text = Mapping_GuidText(guid);
    // The first hit wins, and the list is newest first. The GUID compare ignores case, so
    // upper-case GUIDs in the database match this lower-case text.
    for (GamepadMapping* m = g_head; m != nullptr; m = m->next)
        if (m->platform == MAPPING_PLATFORM_RUNNING && strcasecmp(m->guid.c_str(), text.c_str()) == 0)
            return m;
    return nullptr;
}

std::string Mapping_ToString(const GamepadMapping* mapping)
{
    // Produces a line that Mapping_Parse reads back, with a comma after the last element too.
    std::string out = mapping->guid + "," + mapping->name + ",platform:" + PlatformName(mapping->platform) + ",";
    for (int32_t e = 0; e < MAPPING_ELEMENT_COUNT; ++e) {
        const MappingBinding& b = mapping->bindings[e];
        if (b.kind == Binding_None)
            continue;
        out += kMappingKeys[e];
        out += ':';
        // Appended piece by piece: GCC 12 takes "a" + std::to_string(...) as
        // an overlapping copy in release builds.
        out += b.kind == Binding_Axis ? 'a' : b.kind == Binding_Button ? 'b' : 'h';
        out += std::to_string(b.index);
        // Hats write both index and mask, as in "h0.4". Half and invert modifiers are dropped, so
        // "-a2~" prints as "a2".
        if (b.kind != Binding_Axis && b.kind != Binding_Button) {
            out += '.';
            out += std::to_string(b.hatMask);
        }
        out += ',';
    }
    return out;
}

std::string Mapping_ListAll()
{
    std::string out;
    for (const GamepadMapping* m = g_head; m != nullptr; m = m->next)
        out += Mapping_ToString(m) + "\n";
    return out;
}

void Mapping_FreeAll()
{
    // Walks from the head, reading next before each delete, and leaves the list empty.
    while (g_head != nullptr) {
        GamepadMapping* next = g_head->next;
        delete g_head;
        g_head = next;
    }
}
