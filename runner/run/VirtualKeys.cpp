/*
 * Holds the virtual-key table and turns pointer presses into key and mouse-button input. Slots are
 * filled from the ini or by scripts; each update maps the down pointers into GUI space, tests them
 * against slots 0-31, and compares the resulting mask with the previous one to mark pressed, held
 * and released. `g_lastHits` carries that mask between updates, so the update must run once per
 * step. Drawing overlays the shown slots and then restores matrices and render state. State saving
 * validates a whole table in scratch storage before anything is replaced.
 */
#include "runner/run/VirtualKeys.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>

#include "runner/core/Constants.h"
#include "runner/core/Value.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/GuiView.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/TextureTable.h"
#include "runner/graphics/Transform.h"
#include "runner/run/InputState.h"
#include "runner/support/IBuffer.h"
#include "runner/support/IniFile.h"

VirtualKeySlot IO_VirtualKeys[VIRTUAL_KEY_COUNT] = {};

namespace {

// Hits are one bit a slot in a 32-bit mask.
constexpr int32_t kHitSlots = 32;
// The ten int32 fields from left through button, which are saved and read as one run through
// StateInts.
constexpr int32_t kStateInts = 10;

// The previous update's hit mask; XOR with the new mask gives the slots whose state changed.
uint32_t g_lastHits = 0;
std::string g_texture;

// The index fields are set once, before anything reads the table.
const bool g_virtualKeysIndexed = [] {
    // Dynamic initialization runs in declaration order, so g_texture is already constructed when
    // this reset clears it.
    IO_ResetVirtualKeys();
    return true;
}();

// The low 8 bits of a named script constant; 0 when there is none.
int32_t ConstantKey(const char* name)
{
    const RValue* value = Code_Constant_Find(name);
    // Only the low byte is kept, so a constant of 0x170 gives 0x70; an unknown name gives 0, which
    // means no key.
    return value != nullptr ? int32_t(Value_ToReal(value)) & 0xFF : 0;
}

// A "MB_" name, empty text or leading whitespace gives no key; otherwise the first byte counts, so
// "A" gives 65, and the unsigned cast keeps bytes above 127 positive.
int32_t IniKey(const char* text)
{
    if (std::strncmp(text, "VK_", 3) == 0)
        return ConstantKey(text);
    if (std::strncmp(text, "MB_", 3) == 0 || text[0] == 0 || std::isspace(static_cast<unsigned char>(text[0])))
        return 0;
    return static_cast<unsigned char>(text[0]);
}

// Unlike keys, the value is not masked; anything outside MOUSE_LEFT..MOUSE_MIDDLE is ignored by
// the update.
int32_t IniButton(const char* text)
{
    if (std::strncmp(text, "MB_", 3) != 0)
        return 0;
    const RValue* value = Code_Constant_Find(text);
    return value != nullptr ? int32_t(Value_ToReal(value)) : 0;
}

// Whether a window position lies in the slot, mapped into the GUI as the
// GUI layer is drawn.
bool Hits(const VirtualKeySlot& slot, int32_t x, int32_t y)
{
    const float* m = GUI.inverseView;
    // Applies only the x and y rows of the column-major inverse view to (x, y, 0, 1), with no
    // perspective divide.
    const float gx = m[0] * float(x) + m[4] * float(y) + m[12];
    const float gy = m[1] * float(x) + m[5] * float(y) + m[13];
    // Far outside any slot: also keeps the conversion below in range.
    if (!(gx > -2147483520.0f && gx < 2147483520.0f && gy > -2147483520.0f && gy < 2147483520.0f))
        return false;
    const int32_t ix = int32_t(gx), iy = int32_t(gy);
    // Half-open bounds: a slot with left 10 and width 20 covers x 10 through 29.
    return slot.left <= ix && ix < slot.right && slot.top <= iy && iy < slot.bottom;
}

uint32_t CollectHits()
{
    uint32_t hits = 0;
    for (PointerRecord& pointer : PointerTable_Game) {
        // Only records with the top flag bit set are down; every record has its flags cleared
        // after the test, so each press is counted once unless it is set again.
        if ((pointer.flags & 0x80000000u) == 0)
            continue;
        // Every in-use slot is tested, so one pointer can hit several overlapping slots.
        for (int32_t i = 0; i < kHitSlots; ++i)
            if ((IO_VirtualKeys[i].flags & VIRTUAL_KEY_IN_USE) != 0 && Hits(IO_VirtualKeys[i], pointer.x, pointer.y))
                hits |= 1u << i;
        pointer.flags = 0;
    }
    return hits;
}

// Marks are OR-ed and never cleared here, so real input or another slot on the same key stays
// visible.
void Mark(uint8_t& pressed, uint8_t& down, uint8_t& released, bool hit, bool changed)
{
    pressed |= (hit && changed) ? 1 : 0;
    down |= (hit && !changed) ? 1 : 0;
    released |= (!hit && changed) ? 1 : 0;
}

bool PutInt(IBuffer* buffer, int32_t type, int32_t x)
{
    RValue v;
    // The whole payload is zeroed before the int32 is set, so the unused upper bits are defined.
    v.v64 = 0;
    v.v32 = x;
    v.flags = 0;
    v.kind = VALUE_INT32;
    return buffer->Write(type, v) == 0;
}

bool GetInt(IBuffer* buffer, int32_t type, int32_t* x)
{
    RValue v;
    v.kind = VALUE_UNDEFINED;
    const bool ok = buffer->Read(type, v) == 0;
    *x = ok ? int32_t(Value_ToReal(&v)) : 0;
    Value_Release(&v);
    return ok;
}

int32_t* StateInts(VirtualKeySlot& slot)
{
    static_assert(offsetof(VirtualKeySlot, button) - offsetof(VirtualKeySlot, left) == (kStateInts - 1) * 4,
                  "the ten saved words lie in a row");
    return &slot.left;
}

}  // namespace

void IO_ResetVirtualKeys()
{
    std::memset(IO_VirtualKeys, 0, sizeof IO_VirtualKeys);
    for (int32_t i = 0; i < VIRTUAL_KEY_COUNT; ++i)
        IO_VirtualKeys[i].index = uint16_t(i);
    g_lastHits = 0;
    g_texture.clear();
}

int32_t IO_FindFreeVirtualKey()
{
    for (int32_t i = 0; i < VIRTUAL_KEY_COUNT; ++i)
        if ((IO_VirtualKeys[i].flags & VIRTUAL_KEY_IN_USE) == 0)
            return i;
    return -1;
}

// Only the flags are cleared; the other fields stay stale until the slot is filled again.
void IO_DeleteVirtualKey(int32_t slot)
{
    if (slot < 0 || slot >= VIRTUAL_KEY_COUNT)
        return;
    IO_VirtualKeys[slot].flags = 0;
}

void IO_ClearVirtualKeys()
{
    // g_lastHits is left alone; the next update skips freed slots, so they get no release mark.
    for (VirtualKeySlot& slot : IO_VirtualKeys)
        slot.flags = 0;
}

void IO_LoadVirtualKeys(const CIniFile& ini)
{
    const int32_t count = ini.ReadInt("IO_VIRTUAL_BUTTONS", "NUM_BUTTONS", 0);
    g_texture = ini.ReadString("IO_VIRTUAL_BUTTONS", "TEXTURE", "");
    // Sections are numbered from 0 whatever slot they land in; loading stops at the first moment
    // the table is full.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t free = IO_FindFreeVirtualKey();
        if (free < 0)
            return;
        const std::string section = "IO_BUTTON_" + std::to_string(i);
        const char* name = section.c_str();
        VirtualKeySlot& slot = IO_VirtualKeys[free];
        slot.left = ini.ReadInt(name, "X", 0);
        slot.top = ini.ReadInt(name, "Y", 0);
        slot.width = ini.ReadInt(name, "W", 0);
        slot.height = ini.ReadInt(name, "H", 0);
        slot.u = ini.ReadInt(name, "U", 0);
        slot.v = ini.ReadInt(name, "V", 0);
        // Wrapping, not overflow, for sizes no screen has.
        slot.right = int32_t(uint32_t(slot.left) + uint32_t(slot.width));
        slot.bottom = int32_t(uint32_t(slot.top) + uint32_t(slot.height));
        slot.key = IniKey(ini.ReadString(name, "KEY", ""));
        slot.button = IniButton(ini.ReadString(name, "BUTTON", ""));
        slot.flags = VIRTUAL_KEY_IN_USE;
    }
}

const char* IO_VirtualKeyTexture() { return g_texture.c_str(); }

void IO_UpdateVirtualKeys()
{
    const uint32_t hits = CollectHits();
    // For example, a previous mask of 0b01 and a new one of 0b11 give changed 0b10: slot 1 is
    // pressed and slot 0 is held.
    const uint32_t changed = hits ^ g_lastHits;
    for (int32_t i = 0; i < kHitSlots; ++i) {
        const VirtualKeySlot& slot = IO_VirtualKeys[i];
        if ((slot.flags & VIRTUAL_KEY_IN_USE) == 0)
            continue;
        const bool hit = (hits >> i) & 1u, chg = (changed >> i) & 1u;
        // A key takes precedence over a button; a nonzero key outside the table marks nothing.
        if (slot.key > 0 && slot.key < IO_KEY_COUNT) {
            const int32_t k = slot.key;
            Mark(IO_Step.keyPressed[k], IO_Step.keyDown[k], IO_Step.keyReleased[k], hit, chg);
        } else if (slot.key == 0 && slot.button >= MOUSE_LEFT && slot.button <= MOUSE_MIDDLE) {
            const int32_t b = slot.button - 1;
            Mark(IO_Step.buttonPressed[0][b], IO_Step.buttonHeld[0][b], IO_Step.buttonReleased[0][b], hit, chg);
        }
    }
    g_lastHits = hits;
}

uint32_t IO_VirtualKeyHits() { return g_lastHits; }

void IO_DrawVirtualKeys()
{
    int32_t shown = 0;
    // All 128 slots are counted, not just the 32 that can be hit, because the count sizes the
    // reservation at six vertices a slot.
    for (const VirtualKeySlot& slot : IO_VirtualKeys)
        shown += (slot.flags & VIRTUAL_KEY_SHOWN) != 0 ? 1 : 0;
    if (shown == 0 || Graphics_Device() == nullptr)
        return;
    // Pending vertices are flushed under the old state and matrices before either changes.
    VertexBatchFlush();
    float view[16], projection[16];
    // The view and projection are saved because the default GUI view replaces them; they are
    // restored at the end even when the reservation fails.
    Graphics_GetMatrix(GraphicsMatrix_View, view);
    Graphics_GetMatrix(GraphicsMatrix_Projection, projection);
    RenderState_Push();
    RenderState_Set(RS_ZEnable, 0);
    RenderState_Set(RS_ZWriteEnable, 0);
    RenderState_Set(RS_AlphaTestEnable, 0);
    RenderState_Set(RS_FogEnable, 0);
    RenderState_Set(RS_CullMode, 0);
    RenderState_Set(RS_ColourWriteEnable, 0xF);
    Graphics_SetDefaultGUIView();
    GraphicsTexture* white = Texture_GetObject(Graphics_GetWhiteTexture());
    auto* v = static_cast<TexturedVertex*>(
        VertexBatchReserve(Primitive_TriangleList, white, int32_t(sizeof(TexturedVertex)), uint32_t(shown) * 6));
    if (v != nullptr) {
        for (const VirtualKeySlot& slot : IO_VirtualKeys) {
            if ((slot.flags & VIRTUAL_KEY_SHOWN) == 0)
                continue;
            const float l = float(slot.left), t = float(slot.top), r = float(slot.right), b = float(slot.bottom);
            // Two triangles per slot, (l,t)-(r,t)-(r,b) and (r,b)-(l,b)-(l,t), on the white
            // texture with u,v of 0, full colour and z of 0.5.
            const float corners[6][2] = {{l, t}, {r, t}, {r, b}, {r, b}, {l, b}, {l, t}};
            for (const auto& c : corners)
                *v++ = TexturedVertex{0.0f, 0.0f, 0xFFFFFFFFu, c[0], c[1], 0.5f};
        }
    }
    VertexBatchFlush();
    RenderState_Pop();
    Graphics_SetMatrix(GraphicsMatrix_View, view);
    Graphics_SetMatrix(GraphicsMatrix_Projection, projection);
}

bool IO_SaveState(IBuffer* buffer)
{
    if (buffer == nullptr)
        return false;
    // The count is always VIRTUAL_KEY_COUNT, so free slots are written too; once a write fails,
    // short-circuiting stops any further writes.
    bool ok = PutInt(buffer, BUFFER_S32, VIRTUAL_KEY_STATE_FORMAT) && PutInt(buffer, BUFFER_S32, VIRTUAL_KEY_COUNT);
    for (VirtualKeySlot& slot : IO_VirtualKeys) {
        // Flags and index are narrowed to s16.
        ok = ok && PutInt(buffer, BUFFER_S16, int16_t(slot.flags)) && PutInt(buffer, BUFFER_S16, int16_t(slot.index));
        const int32_t* words = StateInts(slot);
        for (int32_t k = 0; k < kStateInts && ok; ++k)
            ok = PutInt(buffer, BUFFER_S32, words[k]);
    }
    return ok;
}

bool IO_ReadState(IBuffer* buffer, VirtualKeySlot* slots)
{
    int32_t format = 0, count = 0;
    if (buffer == nullptr || !GetInt(buffer, BUFFER_S32, &format) || format != VIRTUAL_KEY_STATE_FORMAT ||
        !GetInt(buffer, BUFFER_S32, &count) || count < 0 || count > VIRTUAL_KEY_COUNT)
        return false;
    // The read goes into scratch storage, so `slots` stays untouched on any failure; slots past
    // the count stay free and keep index i.
    VirtualKeySlot read[VIRTUAL_KEY_COUNT] = {};
    for (int32_t i = 0; i < VIRTUAL_KEY_COUNT; ++i)
        read[i].index = uint16_t(i);
    for (int32_t i = 0; i < count; ++i) {
        int32_t flags = 0, index = 0;
        if (!GetInt(buffer, BUFFER_S16, &flags) || !GetInt(buffer, BUFFER_S16, &index))
            return false;
        // The saved index is read but not used; each slot keeps its position as its index, and
        // only the in-use and shown bits survive.
        read[i].flags = uint16_t(flags) & (VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_SHOWN);
        int32_t* words = StateInts(read[i]);
        for (int32_t k = 0; k < kStateInts; ++k)
            if (!GetInt(buffer, BUFFER_S32, &words[k]))
                return false;
    }
    std::memcpy(slots, read, sizeof read);
    return true;
}

bool IO_LoadState(IBuffer* buffer)
{
    VirtualKeySlot read[VIRTUAL_KEY_COUNT];
    if (!IO_ReadState(buffer, read))
        return false;
    // g_lastHits and the texture name are not restored from the buffer.
    std::memcpy(IO_VirtualKeys, read, sizeof read);
    return true;
}
