#pragma once
// The keys, gamepad buttons and axes the game's input reads, as the
// runtime numbers them (keys by virtual-key code, letters by their
// upper-case character).

namespace input {

constexpr int kKeyAny = 1;
constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
constexpr int kKeyA = 65;
constexpr int kKeyD = 68;
constexpr int kKeyS = 83;
constexpr int kKeyW = 87;
constexpr int kKeyX = 88;

constexpr int kPadFace1 = 32769;
constexpr int kPadFace2 = 32770;
constexpr int kPadFace3 = 32771;
constexpr int kPadFace4 = 32772;
constexpr int kPadShoulderL = 32773;
constexpr int kPadShoulderR = 32774;
constexpr int kPadShoulderLB = 32775;
constexpr int kPadShoulderRB = 32776;
constexpr int kPadSelect = 32777;
constexpr int kPadStart = 32778;
constexpr int kPadUp = 32781;
constexpr int kPadDown = 32782;
constexpr int kPadLeft = 32783;
constexpr int kPadRight = 32784;
constexpr int kAxisLH = 32785;
constexpr int kAxisLV = 32786;
constexpr int kAxisRH = 32787;
constexpr int kAxisRV = 32788;

constexpr int kMouseLeft = 1;

// The platform codes of the touch devices, and of the console that never
// loses its pad.
constexpr double kOsIos = 3;
constexpr double kOsAndroid = 4;
constexpr double kOsSwitch = 21;

}  // namespace input
