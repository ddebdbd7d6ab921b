#pragma once
// One gamepad slot: button, axis and hat values of this poll and the one
// before (so pressed and released can be told), the button threshold and
// the axis dead zone, vibration, description, GUID and mapping. Slots 0-3
// hold game controllers in the standard layout; slots 4-11 hold other
// joysticks, raw or brought into the standard layout by a mapping. Main
// thread only.

#include <cstdint>
#include <string>
#include <vector>

struct GamepadMapping;

// The gp_ constants.
constexpr int32_t GP_FACE1 = 0x8001;
constexpr int32_t GP_PADR = 0x8010;
constexpr int32_t GP_AXISLH = 0x8011;
constexpr int32_t GP_AXISRV = 0x8014;

class CGamepad {
public:
    CGamepad(int32_t slot, bool controller) : slot(slot), controller(controller) {}
    ~CGamepad();
    CGamepad(const CGamepad&) = delete;
    CGamepad& operator=(const CGamepad&) = delete;

    int32_t GetButtonCount() const { return connected ? int32_t(buttons.size()) : 0; }
    int32_t GetAxisCount() const { return connected ? int32_t(axes.size()) : 0; }
    int32_t GetHatCount() const { return connected ? int32_t(hats.size()) : 0; }

    // Button and axis arguments as scripts give them (gp_ constants or raw
    // indexes), resolved for this slot's kind.
    int32_t ResolveButton(int32_t index) const;
    int32_t ResolveAxis(int32_t index) const;
    float ButtonValue(int32_t resolved) const;
    bool ButtonDown(int32_t resolved) const;
    bool ButtonPressed(int32_t resolved) const;
    bool ButtonReleased(int32_t resolved) const;
    float AxisValue(int32_t resolved) const;
    int32_t HatValue(int32_t index) const;

    // A change posts "gamepad discovered" or "gamepad lost"; a pad that
    // leaves is cleared.
    void SetConnected(bool on);
    bool IsConnected() const { return connected; }
    void SetVibration(float left, float right);
    // Stores the hex text and looks the mapping up.
    void SetGUID(const uint8_t guid[16]);
    // The pad's own mapping is replaced by the parsed one (none when the
    // text does not parse).
    void SetMappingFromString(const char* text);
    void ClearMapping();
    // previous ← current, then current ← the new values (counts follow).
    void Update(const std::vector<float>& newButtons, const std::vector<float>& newAxes,
                const std::vector<int32_t>& newHats);
    // Posts "gamepad discovered" (again) when connected.
    void PostDiscovered() const;

    const int32_t slot;
    const bool controller;  // slots 0-3
    float threshold = 0.5f;
    float deadZone = 0.0f;
    float vibrationLeft = 0.0f, vibrationRight = 0.0f;
    std::string description;
    std::string guid;  // empty: none
    GamepadMapping* mapping = nullptr;

private:
    float HalfAxis(int32_t resolved, const std::vector<float>& values) const;
    bool connected = false;
    std::vector<float> buttons, previousButtons, axes, previousAxes;
    std::vector<int32_t> hats, previousHats;
};
