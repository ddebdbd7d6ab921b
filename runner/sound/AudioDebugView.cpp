/*
 * Builds and draws the audio debug table from the AL layer's source list. AudioDebugView_Rows
 * walks the current context's sources under an ALContextLock and turns each one that has left
 * AL_INITIAL into an AudioDebugRow through RowOf, which asks the engine's voices whether a buffer
 * id and name may be shown. Audio_DrawDebug takes that copy first and then prints it through the
 * overlay, one line per row, with the buffer queue drawn as bars by DrawQueue. Audio_SetDebug
 * switches the view by writing the overlay's flag word.
 */
#include "runner/sound/AudioDebugView.h"

#include "runner/core/CommandLineOptions.h"
#include "runner/graphics/OverlayText.h"
#include "runner/sound/ALContext.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/AudioRecords.h"

namespace {

constexpr float kViewLeft = 10.0f;
constexpr float kViewTop = 100.0f;
// Both the row pitch of the table and the height of every queue bar.
constexpr float kLineHeight = 14.0f;
constexpr uint32_t kTableOutline = 0x0F0000F0u;
constexpr uint32_t kQueueBlue = 0xFF0000FFu;

// Any state other than paused or stopped, playing included, takes the playing colour.
uint32_t RowColour(ALint state)
{
    if (state == AL_PAUSED)
        return AUDIO_DEBUG_PAUSED;
    if (state == AL_STOPPED)
        return AUDIO_DEBUG_STOPPED;
    return AUDIO_DEBUG_PLAYING;
}

// Whether an engine voice owns the source (voice k plays on source k + 1).
bool AttachedToVoice(const SourceEntry* source)
{
    // Source name 5, for example, looks up voice 4; the row keeps defaults unless that voice
    // exists and is active.
    const CAudioVoice* voice = Audio_GetVoice(int32_t(source->name) - 1);
    return voice != nullptr && voice->active;
}

AudioDebugRow RowOf(const SourceEntry* source)
{
    AudioDebugRow row;
    row.source = source->name;
    const bool attached = AttachedToVoice(source);
    // Otherwise the row keeps currentBuffer -1 and the name "none".
    if (attached && source->currentBuffer != nullptr) {
        row.currentBuffer = int32_t(source->currentBuffer->name);
        row.bufferName = BufferEntry_DebugName(source->currentBuffer);
    }
    row.processed = source->buffersProcessed;
    row.queued = source->buffersQueued;
    // Fixed point with 16 fraction bits: a gain of 0.5 is stored as 32768.
    row.gain = int32_t(source->gainInEffect * 65536.0f);
    row.sampleOffset = source->sampleOffset;
    row.colour = RowColour(source->state);
    // Walked from head to tail through queueNext, so the bars come out in queue order, with the
    // current buffer marked.
    for (const BufferEntry* buffer = source->queueHead; buffer != nullptr; buffer = buffer->queueNext)
        row.queue.push_back({buffer->name, buffer == source->currentBuffer, buffer->length});
    return row;
}

// Each bar is 100 units wide at a step of 105, leaving a gap of 5, with its buffer id printed 40
// in. On the current bar a 1-wide tick marks sampleOffset * 100 / length: offset 2205 in a
// 4410-frame buffer lands 50 in. The length > 0 test keeps an empty buffer from dividing by zero.
void DrawQueue(const AudioDebugRow& row, float x, float y)
{
    for (const AudioDebugRow::Bar& bar : row.queue) {
        DebugOverlay_DrawRect(x, y, 100.0f, kLineHeight, row.colour);
        DebugOverlay_Printf(x + 40.0f, y, 0, kQueueBlue, "%d", int32_t(bar.name));
        if (bar.current && bar.length > 0)
            DebugOverlay_DrawRect(x + float(row.sampleOffset) * 100.0f / float(bar.length), y, 1.0f, kLineHeight,
                                  kQueueBlue);
        x += 105.0f;
    }
}

}  // namespace

void Audio_SetDebug(bool on)
{
    // The whole word is written: turning on drops every other overlay flag, and turning off clears
    // them all.
    CommandLine_Options.debugOverlayFlags = on ? DEBUG_OVERLAY_AUDIO : 0;
}

std::vector<AudioDebugRow> AudioDebugView_Rows()
{
    std::vector<AudioDebugRow> rows;
    // The lock lives only for this function, so the context is held just while the rows are
    // copied.
    ALContextLock lock;
    if (lock.context == nullptr)
        return rows;
    for (const SourceEntry* source = lock.context->sourceHead; source != nullptr; source = source->next)
        if (source->state != AL_INITIAL)
            rows.push_back(RowOf(source));
    return rows;
}

void Audio_DrawDebug()
{
    // Column widths: source, buffer, processed and queued each take w3, gain w5, the buffer name 2
    // × w8 and the offset w8, then the queue bars.
    const float w3 = DebugOverlay_TextWidth("MMM", 3);
    const float w5 = DebugOverlay_TextWidth("MMMMM", 5);
    const float w8 = DebugOverlay_TextWidth("MMMMMMMM", 8);
    // Without a current context nothing is drawn, not even the headings.
    if (ALCcontext_GetCurrent() == nullptr)
        return;
    // Taken first, drawn after: the mixing thread waits only for the copy.
    const std::vector<AudioDebugRow> rows = AudioDebugView_Rows();
    DebugOverlay_Printf(kViewLeft, kViewTop, kTableOutline, AUDIO_DEBUG_PLAYING, "Audio Debug!");
    DebugOverlay_Printf(kViewLeft, kViewTop + kLineHeight, kTableOutline, AUDIO_DEBUG_PLAYING, "Active Sources");
    // Rows start beneath the two heading lines.
    float y = kViewTop + 2.0f * kLineHeight;
    for (const AudioDebugRow& row : rows) {
        const uint32_t c = row.colour;
        DebugOverlay_Printf(kViewLeft, y, kTableOutline, c, "%d", int32_t(row.source));
        DebugOverlay_Printf(w3 + kViewLeft, y, kTableOutline, c, "%d", row.currentBuffer);
        DebugOverlay_Printf(2.0f * w3 + kViewLeft, y, kTableOutline, c, "%d", row.processed);
        DebugOverlay_Printf(3.0f * w3 + kViewLeft, y, kTableOutline, c, "%d", row.queued);
        DebugOverlay_Printf(4.0f * w3 + kViewLeft, y, kTableOutline, c, "%d", row.gain);
        DebugOverlay_Printf(4.0f * w3 + kViewLeft + w5, y, kTableOutline, c, "%-10s", row.bufferName.c_str());
        DebugOverlay_Printf(4.0f * w3 + kViewLeft + w5 + 2.0f * w8, y, kTableOutline, c, "%08x", row.sampleOffset);
        DrawQueue(row, 4.0f * w3 + kViewLeft + w5 + 3.0f * w8, y);
        y += kLineHeight;
    }
}
