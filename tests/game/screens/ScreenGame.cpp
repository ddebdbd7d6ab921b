/*
 * Runs the built game for the screen tests on a fixed clock and reads back what it did. Input is
 * pushed as SDL events, which the game only sees on the next Frame. Grab copies the last drawn
 * frame into `pixels_`, a buffer the fixture owns: it is freed before each new grab and in
 * TearDown, and At, CountOf and Lit read from that copy. Counts, the room and sound marks come
 * from game builtins.
 */
#include "tests/game/screens/ScreenGame.h"

#include <cstdlib>

#include "runner/core/MemoryManager.h"
#include "runner/graphics/Screenshot.h"
#include "runner/platform/Window.h"

GAME_BUILTIN(audio_play_sound)
GAME_BUILTIN(audio_stop_sound)
GAME_BUILTIN(device_mouse_x)
GAME_BUILTIN(device_mouse_y)
GAME_BUILTIN(instance_number)
GAME_BUILTIN_VARIABLE(room)

namespace screens_test {

void ScreenGame::SetUp()
{
    PlayingGame::SetUp();
    extraArgs_ = {"--fixed-step"};
}

void ScreenGame::TearDown()
{
    if (pixels_ != nullptr)
        MemoryManager_Free(pixels_);
    pixels_ = nullptr;
    PlayingGame::TearDown();
}

void ScreenGame::StartFixed()
{
    Start();
    // The English texts are added only when no text manager exists yet.
    if (First(obj::o_TextManager) == nullptr)
        AddEnglishTexts();
    // Sound is switched on so that SoundMark differences count the sounds the game started.
    game::SetOf(obj::o_SaveData, gv::playSound, 1);
}

void ScreenGame::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
}

void ScreenGame::EnterTitle() { GoTo(rm::title); }

void ScreenGame::MouseAt(int wx, int wy)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDLWindow_Id();
    event.motion.x = wx;
    event.motion.y = wy;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void ScreenGame::MouseButton(int wx, int wy, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = SDLWindow_Id();
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = wx;
    event.button.y = wy;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void ScreenGame::Tap(int wx, int wy, double* roomX, double* roomY)
{
    MouseAt(wx, wy);
    MouseButton(wx, wy, true);
    Frame();
    // The pointer is read after the press frame, so it holds the room point that frame handled;
    // the release then takes one more frame.
    if (roomX != nullptr)
        *roomX = game::Call(bi::device_mouse_x, nullptr, nullptr, {0}).Real();
    if (roomY != nullptr)
        *roomY = game::Call(bi::device_mouse_y, nullptr, nullptr, {0}).Real();
    MouseButton(wx, wy, false);
    Frame();
}

int ScreenGame::Room() { return game::Get(First(obj::o_SaveData), bv::room).Int(); }

int ScreenGame::Count(int object)
{
    return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int();
}

double ScreenGame::Global(const CodeVariableRef& variable) { return game::Global(variable).Real(); }

int32_t ScreenGame::SoundMark()
{
    // The sound is played and stopped at once; its voice is the next in sequence. A later mark
    // minus an earlier one counts the sounds started in between, plus one for the later mark
    // itself.
    const int32_t voice = game::Call(bi::audio_play_sound, nullptr, nullptr, {snd::snd_00, 0, 0}).Int();
    game::Call(bi::audio_stop_sound, nullptr, nullptr, {voice});
    return voice;
}

void ScreenGame::Grab()
{
    if (pixels_ != nullptr)
        MemoryManager_Free(pixels_);
    // Graphics_GrabScreen allocates a new buffer each time, so the earlier one is freed first.
    pixels_ = Graphics_GrabScreen(&width_, &height_);
    ASSERT_NE(pixels_, nullptr);
}

Rgb ScreenGame::At(int x, int y) const
{
    if (pixels_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_)
        return {-1, -1, -1};
    // Four bytes per pixel. For example, at width 569, pixel (2, 1) starts at (569 + 2) * 4 =
    // 2284.
    const uint8_t* p = pixels_ + (size_t(y) * size_t(width_) + size_t(x)) * 4;
    // Bytes are stored blue first, so red is byte 2 and blue is byte 0.
    return {p[2], p[1], p[0]};
}

int ScreenGame::CountOf(Rgb colour, int left, int top, int right, int bottom, int margin) const
{
    int count = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const Rgb p = At(x, y);
            // With the default margin of 3, a target of (20, 20, 20) matches any channel from 17
            // to 23.
            count += std::abs(p.r - colour.r) <= margin && std::abs(p.g - colour.g) <= margin &&
                     std::abs(p.b - colour.b) <= margin;
        }
    return count;
}

int ScreenGame::Lit(int left, int top, int right, int bottom) const
{
    int count = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const Rgb p = At(x, y);
            count += p.r + p.g + p.b > 0;
        }
    return count;
}

}  // namespace screens_test
