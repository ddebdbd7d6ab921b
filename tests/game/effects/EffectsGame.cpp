/*
 * Computes expected colours and runs the built game for pixel checks. The free functions work out
 * what a pixel should look like: unpacking an engine colour, and blending or darkening with
 * rounding. StartFixed starts the game in fixed steps with a pinned seed, and Enter clears the
 * pausing start objects from a room. ReadFrame copies the window into `frame_` and records
 * `width_` and `height_`, which `At` then indexes. ReadFrame must run before `At`, since `At`
 * answers -1 channels while the stored size is still 0.
 */
#include "tests/game/effects/EffectsGame.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>

#include "runner/graphics/Batcher.h"
#include "runner/graphics/gl/GLDevice.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_number)
GAME_BUILTIN(random_set_seed)
GAME_BUILTIN(window_get_height)
GAME_BUILTIN(window_get_width)

namespace effects_test {

namespace {

// A fixed seed, so that random choices are the same on every run.
constexpr double kSeed = 4646;

// Rounds half away from zero, so 127.5 becomes 128.
int Channel(double value) { return int(std::lround(value)); }

}  // namespace

bool Near(Rgb a, Rgb b, int margin)
{
    return std::abs(a.r - b.r) <= margin && std::abs(a.g - b.g) <= margin && std::abs(a.b - b.b) <= margin;
}

// The low byte is red, the next is green and the third is blue; the top byte is dropped. For
// example, 0x0000FF gives (255, 0, 0).
Rgb Channels(uint32_t colour) { return {int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)}; }

// Black over `colour`, so each channel is scaled by 1 - opacity; 200 at opacity 0.25 gives 150.
Rgb Darkened(Rgb colour, double opacity) { return Blend({0, 0, 0}, colour, opacity); }

Rgb Blend(Rgb over, Rgb under, double opacity)
{
    // A linear mix rounded per channel: 255 over 0 at opacity 0.5 gives 127.5, which rounds to
    // 128.
    const auto mix = [opacity](int a, int b) { return Channel(a * opacity + b * (1 - opacity)); };
    return {mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b)};
}

void EffectsGame::StartFixed()
{
    extraArgs_ = {"--fixed-step"};
    Start();
    // Seeded after Start, once the game is running.
    game::Call(bi::random_set_seed, nullptr, nullptr, {kSeed});
}

void EffectsGame::Enter(int room)
{
    GoTo(room);
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_TransitionIn});
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_GameStartLabel, false});
    game::SetGlobal(gv::pause, 0);
}

void EffectsGame::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
}

void EffectsGame::ReadFrame()
{
    width_ = game::Call(bi::window_get_width, nullptr, nullptr).Int();
    height_ = game::Call(bi::window_get_height, nullptr, nullptr).Int();
    ASSERT_GT(width_, 0);
    ASSERT_GT(height_, 0);
    // Four bytes (RGBA) for each pixel, zero-filled, replacing any earlier frame.
    frame_.assign(size_t(width_) * size_t(height_) * 4, 0);
    // Pending batched vertices are drawn first, so the frame read back includes the last draws.
    VertexBatchFlush();
    GLDevice* device = GLDevice_Get();
    ASSERT_NE(device, nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, device->FrameReadFramebuffer());
    // Rows are packed with no padding, which matches the `y * width` indexing in `At`.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, frame_.data());
}

Rgb EffectsGame::At(int x, int y) const
{
    // Outside the frame the channels are -1, which no pixel that was read back can have.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {-1, -1, -1};
    // The byte offset is (y * width + x) * 4; with a width of 640, pixel (2, 1) starts at 2568.
    const uint8_t* p = frame_.data() + (size_t(y) * size_t(width_) + size_t(x)) * 4;
    return {p[0], p[1], p[2]};
}

bool EffectsGame::Exists(int object) { return game::Call(bi::instance_exists, nullptr, nullptr, {object}).Bool(); }

int EffectsGame::Count(int object) { return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int(); }

double EffectsGame::Global(const CodeVariableRef& variable) { return game::Global(variable).Real(); }

}  // namespace effects_test
