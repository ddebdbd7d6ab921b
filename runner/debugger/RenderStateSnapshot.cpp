/*
 * Copies the cached current render states 1 to 35 into the buffer as a single block of 4-byte
 * words; with a null buffer only the count is returned.
 */
#include "runner/debugger/RenderStateSnapshot.h"

#include "runner/graphics/RenderState.h"
#include "runner/support/IBuffer.h"

int32_t RenderState_WriteToBuffer(IBuffer* buffer)
{
    if (buffer != nullptr)
        buffer->WriteBlock(&g_RenderStateCache.current.render[1], 4, RENDER_STATE_SNAPSHOT_WORDS);
    return RENDER_STATE_SNAPSHOT_WORDS;
}
