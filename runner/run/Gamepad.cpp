/*
 * Keeps one pad's button, axis and hat values for this update and the one before, and answers
 * queries in the game's terms. Indices of 0x8000 or more are the game's gp_ constants. The Resolve
 * methods turn them into raw indices, through the standard-layout tables for controllers, and add
 * flag bits that the Button and Axis queries read. Update moves the current values to previous, so
 * pressed and released compare two consecutive updates. Connection changes post async system
 * events. The mapping is deleted here unless it came from the database.
 */
#include "runner/run/Gamepad.h"

#include <algorithm>
#include <cmath>

#include "runner/support/AsyncRequest.h"
#include "runner/run/GamepadMapping.h"
#include "runner/support/DSMap.h"

namespace {

// Every event this file posts uses this async event kind.
constexpr int32_t kEventSystem = 75;
constexpr int32_t kAxisInverted = 0x8000;
// kButtonAsAxis and kAxisAsButton share one bit. AxisValue reads it as "read a button", while
// ButtonValue reads it as "use half an axis".
constexpr int32_t kButtonAsAxis = 0x1000;
constexpr int32_t kAxisAsButton = 0x1000;
constexpr int32_t kNegativeHalf = 0x2000;

// Game controllers in the standard layout: face buttons 12-15, shoulders
// 8-9, triggers 10-11, back 5, start 4, sticks 6-7, pad 0-3; vertical
// axes read up as negative, so they are inverted.
constexpr int32_t kControllerButtons[16] = {12, 13, 14, 15, 8, 9, 10, 11, 5, 4, 6, 7, 0, 1, 2, 3};
// The vertical sticks carry kAxisInverted, so AxisValue flips their sign.
constexpr int32_t kControllerAxes[4] = {0, 1 | kAxisInverted, 2, 3 | kAxisInverted};

template <typename T>
T At(const std::vector<T>& values, int32_t index)
{
    // A negative or out-of-range index yields zero, so a pad with fewer inputs reads as idle
    // there.
    return index >= 0 && size_t(index) < values.size() ? values[size_t(index)] : T{};
}

void Post(const char* what, int32_t slot)
{
    // Posts a two-entry map holding the event type text and the slot number.
    Async_PostEvent(DsMap_CreateWithEntries(2, "event_type", 0.0, what, "pad_index", double(slot), nullptr),
                    kEventSystem);
}

}  // namespace

CGamepad::~CGamepad() { ClearMapping(); }

int32_t CGamepad::ResolveButton(int32_t index) const
{
    // A raw index below 0x8000 passes through unchanged. Example: GP_FACE1+4 resolves to
    // kControllerButtons[4] = 8 on a controller, and to 4 otherwise. Any other gp_ value gives -1
    // on a controller and stays as it is on other pads.
    if (index < 0x8000)
        return index;
    if (index >= GP_FACE1 && index <= GP_PADR)
        return controller ? kControllerButtons[index - GP_FACE1] : index - GP_FACE1;
    return controller ? -1 : index;
}

int32_t CGamepad::ResolveAxis(int32_t index) const
{
    if (index < 0x8000)
        return index;
    if (index >= GP_AXISLH && index <= GP_AXISRV)
        return controller ? kControllerAxes[index - GP_AXISLH] : index - GP_AXISLH;
    return controller ? -1 : index;
}

float CGamepad::HalfAxis(int32_t resolved, const std::vector<float>& values) const
{
    // The low 12 bits hold the axis index. For the negative half, a value below −deadZone comes
    // back as its magnitude. Example: with dead zone 0.2, −0.7 gives 0.7 and −0.1 gives 0.
    const float v = At(values, resolved & 0xFFF);
    if ((resolved & kNegativeHalf) != 0)
        return v < -deadZone ? -v : 0.0f;
    return v > deadZone ? v : 0.0f;
}

float CGamepad::ButtonValue(int32_t resolved) const
{
    if (resolved < 0)
        return 0.0f;
    if ((resolved & kAxisAsButton) != 0)
        return HalfAxis(resolved, axes);
    return At(buttons, resolved);
}

bool CGamepad::ButtonDown(int32_t resolved) const { return resolved >= 0 && ButtonValue(resolved) >= threshold; }

bool CGamepad::ButtonPressed(int32_t resolved) const
{
    if (resolved < 0)
        return false;
    const bool half = (resolved & kAxisAsButton) != 0;
    // Both samples come from the same source, either half an axis or a button. A press means
    // crossing the threshold upward between the previous update and this one.
    const float now = half ? HalfAxis(resolved, axes) : At(buttons, resolved);
    const float before = half ? HalfAxis(resolved, previousAxes) : At(previousButtons, resolved);
    return now >= threshold && before < threshold;
}

bool CGamepad::ButtonReleased(int32_t resolved) const
{
    if (resolved < 0)
        return false;
    const bool half = (resolved & kAxisAsButton) != 0;
    const float now = half ? HalfAxis(resolved, axes) : At(buttons, resolved);
    const float before = half ? HalfAxis(resolved, previousAxes) : At(previousButtons, resolved);
    return now < threshold && before >= threshold;
}

float CGamepad::AxisValue(int32_t resolved) const
{
    if (resolved < 0)
        return 0.0f;
    // A button read as an axis returns its raw value, with no dead zone and no sign flip.
    if ((resolved & kButtonAsAxis) != 0)
        return At(buttons, resolved & 0xFFF);
    const float sign = (resolved & kAxisInverted) != 0 ? -1.0f : 1.0f;
    float v = At(axes, resolved & 0xFFF);
    // Values inside the dead zone become 0, and the rest is rescaled to span 0..1. Example: with
    // dead zone 0.2, 0.6 gives (0.6−0.2)/0.8 = 0.5. A dead zone of 1 or more leaves only the sign,
    // which also avoids dividing by zero.
    if (deadZone > 0.0f) {
        const float magnitude = std::fabs(v);
        if (magnitude < deadZone)
            v = 0.0f;
        else if (deadZone >= 1.0f)
            v = std::copysign(1.0f, v);
        else
            v = std::copysign((magnitude - deadZone) / (1.0f - deadZone), v);
    }
    return v * sign;
}

int32_t CGamepad::HatValue(int32_t index) const { return At(hats, index); }

void CGamepad::SetConnected(bool on)
{
    // Events are posted only on a real change. Losing the pad zeroes both the current and previous
    // values but keeps their sizes, so a lost pad reads as idle.
    if (on == connected)
        return;
    connected = on;
    Post(on ? "gamepad discovered" : "gamepad lost", slot);
    if (!on) {
        std::fill(buttons.begin(), buttons.end(), 0.0f);
        std::fill(previousButtons.begin(), previousButtons.end(), 0.0f);
        std::fill(axes.begin(), axes.end(), 0.0f);
        std::fill(previousAxes.begin(), previousAxes.end(), 0.0f);
        std::fill(hats.begin(), hats.end(), 0);
        std::fill(previousHats.begin(), previousHats.end(), 0);
    }
}

void CGamepad::PostDiscovered() const
{
    // Announces a connected pad again without changing any state.
    if (connected)
        Post("gamepad discovered", slot);
}

void CGamepad::SetVibration(float left, float right)
{
    vibrationLeft = std::clamp(left, 0.0f, 1.0f);
    vibrationRight = std::clamp(right, 0.0f, 1.0f);
}

void CGamepad::SetGUID(const uint8_t bytes[16])
{
    // The old mapping is released before a database mapping is looked up for the new GUID.
    guid = Mapping_GuidText(bytes);
    ClearMapping();
    mapping = Mapping_Find(bytes);
}

void CGamepad::SetMappingFromString(const char* text)
{
    ClearMapping();
    mapping = Mapping_Parse(text);
}

void CGamepad::ClearMapping()
{
    // Database mappings are shared and never deleted here; only parsed ones are owned.
    if (mapping != nullptr && !mapping->inDatabase)
        delete mapping;
    mapping = nullptr;
}

void CGamepad::Update(const std::vector<float>& newButtons, const std::vector<float>& newAxes,
                      const std::vector<int32_t>& newHats)
{
    previousButtons = buttons;
    previousAxes = axes;
    previousHats = hats;
    buttons = newButtons;
    axes = newAxes;
    hats = newHats;
    // The previous vectors are resized to the new sizes, so inputs new in this update read 0 as
    // their previous value and indices line up.
    previousButtons.resize(buttons.size());
    previousAxes.resize(axes.size());
    previousHats.resize(hats.size());
}
