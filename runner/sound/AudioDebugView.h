#pragma once
// The audio debug view: a live table of the layer's sources drawn by the
// debug overlay while its audio flag is set. One row per source that is
// playing (white), paused (yellow) or stopped (red), with its queue of
// buffers drawn as bars; sources not yet played take no row.

#include <cstdint>
#include <string>
#include <vector>

struct AudioDebugRow {
    uint32_t source = 0;
    int32_t currentBuffer = -1;  // -1 unless an engine voice owns the source and has a buffer current
    int32_t processed = 0;
    int32_t queued = 0;
    int32_t gain = 0;  // the gain in effect × 65536
    std::string bufferName = "none";
    uint32_t sampleOffset = 0;
    uint32_t colour = 0;  // 0xAARRGGBB
    struct Bar {
        uint32_t name = 0;
        bool current = false;
        uint32_t length = 0;  // frames
    };
    std::vector<Bar> queue;
};

constexpr uint32_t AUDIO_DEBUG_PLAYING = 0xFFFFFFFFu;
constexpr uint32_t AUDIO_DEBUG_PAUSED = 0xFFFFFF00u;
constexpr uint32_t AUDIO_DEBUG_STOPPED = 0xFFFF0000u;

// Shows the view (the overlay's flag word becomes the audio flag alone) or
// hides every overlay element.
void Audio_SetDebug(bool on);
// The table as it stands; empty without a current context.
std::vector<AudioDebugRow> AudioDebugView_Rows();
// Draws the table through the overlay; nothing without a current context.
void Audio_DrawDebug();
