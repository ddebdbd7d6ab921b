// The mapping parser against SDL's own reading of the same lines: every
// mapping SDL carries for this platform is given, under the GUID of a large
// virtual joystick, to both, and each of the pad's elements must be bound
// to the same kind of input with the same index (and hat mask). A key a line
// gives twice is the one known difference: the later binding is the
// element's here (fields are read in order), while SDL reports the first.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "runner/run/GamepadMapping.h"

namespace {

struct PeerElement {
    int32_t element;            // index into kMappingKeys
    bool isAxis;                // an SDL axis, else an SDL button
    int32_t sdl;                // SDL_GameControllerButton or SDL_GameControllerAxis
};

constexpr PeerElement kElements[] = {
    {0, false, SDL_CONTROLLER_BUTTON_A},
    {1, false, SDL_CONTROLLER_BUTTON_B},
    {2, false, SDL_CONTROLLER_BUTTON_X},
    {3, false, SDL_CONTROLLER_BUTTON_Y},
    {4, false, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {5, false, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {6, true, SDL_CONTROLLER_AXIS_TRIGGERLEFT},
    {7, true, SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
    {8, false, SDL_CONTROLLER_BUTTON_GUIDE},
    {9, false, SDL_CONTROLLER_BUTTON_START},
    {10, false, SDL_CONTROLLER_BUTTON_LEFTSTICK},
    {11, false, SDL_CONTROLLER_BUTTON_RIGHTSTICK},
    {12, false, SDL_CONTROLLER_BUTTON_DPAD_UP},
    {13, false, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {14, false, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {15, false, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
    {16, true, SDL_CONTROLLER_AXIS_LEFTX},
    {17, true, SDL_CONTROLLER_AXIS_LEFTY},
    {18, true, SDL_CONTROLLER_AXIS_RIGHTX},
    {19, true, SDL_CONTROLLER_AXIS_RIGHTY},
    {20, false, SDL_CONTROLLER_BUTTON_BACK},
};

// Our binding in SDL's terms: kind (SDL_CONTROLLER_BINDTYPE_*), index, mask.
std::string Describe(int32_t kind, int32_t index, int32_t mask)
{
    return std::to_string(kind) + ":" + std::to_string(index) + (kind == SDL_CONTROLLER_BINDTYPE_HAT ? "." + std::to_string(mask) : "");
}

std::string Ours(const MappingBinding& binding)
{
    switch (binding.kind) {
    case Binding_Axis:
        return Describe(SDL_CONTROLLER_BINDTYPE_AXIS, binding.index, 0);
    case Binding_Button:
        return Describe(SDL_CONTROLLER_BINDTYPE_BUTTON, binding.index, 0);
    case Binding_Hat:
        return Describe(SDL_CONTROLLER_BINDTYPE_HAT, binding.index, binding.hatMask);
    default:
        return Describe(SDL_CONTROLLER_BINDTYPE_NONE, 0, 0);
    }
}

std::string Theirs(const SDL_GameControllerButtonBind& bind)
{
    switch (bind.bindType) {
    case SDL_CONTROLLER_BINDTYPE_AXIS:
        return Describe(bind.bindType, bind.value.axis, 0);
    case SDL_CONTROLLER_BINDTYPE_BUTTON:
        return Describe(bind.bindType, bind.value.button, 0);
    case SDL_CONTROLLER_BINDTYPE_HAT:
        return Describe(bind.bindType, bind.value.hat.hat, bind.value.hat.hat_mask);
    default:
        return Describe(SDL_CONTROLLER_BINDTYPE_NONE, 0, 0);
    }
}

class MappingPeerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }
    void TearDown() override
    {
        if (device_ >= 0)
            SDL_JoystickDetachVirtual(device_);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    // A plain joystick with more inputs than any mapping names, so that no
    // binding is out of its range.
    std::string AttachPlainStick()
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = 32;
        desc.nbuttons = 64;
        desc.nhats = 8;
        desc.vendor_id = 0x1234;
        desc.product_id = 0x5679;
        desc.name = "mapping peer";
        device_ = SDL_JoystickAttachVirtualEx(&desc);
        if (device_ < 0)
            return {};
        char guid[33];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(device_), guid, sizeof guid);
        return guid;
    }

    int device_ = -1;
};

TEST_F(MappingPeerTest, EveryBuiltInLineBindsWhatSdlBinds)
{
    const std::string guid = AttachPlainStick();
    ASSERT_FALSE(guid.empty()) << SDL_GetError();
    const int count = SDL_GameControllerNumMappings();
    ASSERT_GT(count, 100);
    int compared = 0, givenTwice = 0;
    for (int i = 0; i < count; ++i) {
        char* text = SDL_GameControllerMappingForIndex(i);
        ASSERT_NE(text, nullptr);
        std::string line = text;
        SDL_free(text);
        // "GUID,name,bindings": the same bindings under the stick's GUID.
        const size_t first = line.find(',');
        const size_t second = first == std::string::npos ? first : line.find(',', first + 1);
        if (second == std::string::npos)
            continue;
        line = guid + ",mapping peer," + line.substr(second + 1);

        ASSERT_GE(SDL_GameControllerAddMapping(line.c_str()), 0) << line << ": " << SDL_GetError();
        SDL_GameController* pad = SDL_GameControllerOpen(device_);
        ASSERT_NE(pad, nullptr) << line << ": " << SDL_GetError();
        GamepadMapping* ours = Mapping_Parse(line.c_str());
        ASSERT_NE(ours, nullptr) << line;
        for (const PeerElement& e : kElements) {
            const std::string field = std::string(",") + kMappingKeys[e.element] + ":";
            const size_t at = line.find(field);
            if (at != std::string::npos && line.find(field, at + 1) != std::string::npos) {
                ++givenTwice;
                continue;
            }
            const SDL_GameControllerButtonBind bind =
                e.isAxis ? SDL_GameControllerGetBindForAxis(pad, SDL_GameControllerAxis(e.sdl))
                         : SDL_GameControllerGetBindForButton(pad, SDL_GameControllerButton(e.sdl));
            EXPECT_EQ(Ours(ours->bindings[e.element]), Theirs(bind)) << kMappingKeys[e.element] << " in " << line;
        }
        delete ours;
        SDL_GameControllerClose(pad);
        ++compared;
    }
    EXPECT_EQ(compared, count);
    EXPECT_LT(givenTwice, 10);
}

}  // namespace
