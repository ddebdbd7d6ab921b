/*
 * Decodes one debugger request frame, runs its command and builds the reply frame.
 * Debug_ProcessFrame checks the 16-byte header and hands the payload to Dispatch. Dispatch either
 * acts directly (pause, resume, step, restart, quit, breakpoints) or sends read commands through
 * ReplyToRead. ReplyToRead frames the reply with BeginReply/EndReply and runs one ReadCommand, or
 * several for a batch. A reply is copied out only when every step read its payload in full, so a
 * refused request leaves the caller's reply empty.
 */
#include "runner/debugger/DebuggerFrames.h"

#include "runner/core/Console.h"
#include "runner/data/GameHeader.h"
#include "runner/debugger/DebuggerBreakpoints.h"
#include "runner/core/DebuggerEvents.h"
#include "runner/debugger/DebuggerGather.h"
#include "runner/debugger/DebuggerLink.h"
#include "runner/debugger/DebuggerStructure.h"
#include "runner/debugger/DebuggerWire.h"
#include "runner/net/PacketFraming.h"
#include "runner/room/CommandRoom.h"
#include "runner/run/Frame.h"
#include "runner/object/Profiler.h"

namespace {

// Wire command numbers; 5 has no entry here and Debug_ProcessFrame refuses it even though it falls
// inside the accepted range.
enum : uint32_t {
    kStatus = 1,
    kStructure = 2,
    kPause = 3,
    kResume = 4,
    kStep = 6,
    kInstances = 7,
    kObjects = 8,
    kBreakpoints = 9,
    kWatches = 10,
    kFrameState = 11,
    kArrays = 12,
    kDataStructures = 13,
    kRestart = 14,
    kPicked = 15,
    kBuffers = 16,
    kWriteDataStructure = 17,
    kImages = 18,
    kBatch = 19,
    kQuit = 20,
    kDebugInformation = 21,
};

// Starts a reply as magic, a zero length word and the command; the length word at byte offset 4 is
// filled in by EndReply once the payload is known.
void BeginReply(DebugWriter& reply, uint32_t command)
{
    reply.U32(DEBUG_FRAME_MAGIC);
    reply.U32(0);
    reply.U32(command);
}

// Overwrites the length word at offset 4 with the whole reply's byte count, header included, so it
// must run after the last payload write.
void EndReply(DebugWriter& reply)
{
    reply.PatchU32(4, uint32_t(reply.Position()));
}

// Answers a status request: the request carries a tag, echoed back, and a flags word. Bit 0 turns
// the profiler on or off and bit 1 turns off frame pacing, because pacing is set to whether that
// bit is clear. Both settings take effect as a side effect of the read.
bool ReadStatus(DebugReader& request, DebugWriter& reply)
{
    uint32_t tag = 0;
    int32_t flags = 0;
    if (!request.U32(&tag) || !request.I32(&flags))
        return false;
    reply.U32(Debug_IsPaused() ? 1 : 0);
    reply.U32(tag);
    // The new object model sends the frame-rate history with its count, then the current fps; the
    // old one sends one mean value in their place.
    if (Game_NewObjectModel()) {
        const std::vector<float> history = Debug_TakeFrameHistory();
        reply.U32(uint32_t(history.size()));
        for (float rate : history)
            reply.F32(rate);
        reply.I32(Frame.fps);
    } else {
        reply.I32(Debug_TakeFrameMean());
    }
    reply.U32(Debug_MemoryInUse());
    // Constant zero 64-bit word that the reply layout keeps in this position.
    reply.U64(0);
    // Event messages are drained, so each is reported once; the count is 16 bits, as is each
    // message kind.
    if (Game_NewObjectModel()) {
        const std::vector<DebugEventMessage> messages = Debug_EventQueue.Drain();
        reply.U16(uint16_t(messages.size()));
        for (const DebugEventMessage& message : messages) {
            reply.U16(message.kind);
            reply.String(message.text);
        }
    }
    reply.String(Debug_TakeConsoleText());
    Profiler_SetEnabled((flags & 1) != 0);
    FrameDisplay.pacing = (flags & 2) == 0;
    // Profiler data is gathered into a local buffer and then appended as raw bytes, after the
    // enable flag has been applied.
    std::vector<uint8_t> profile;
    Profiler_WriteDebuggerData(profile);
    reply.Bytes(profile.data(), profile.size());
    return true;
}

// One read command's payload; false when its request ended early.
bool ReadCommand(uint32_t command, DebugReader& request, DebugWriter& reply)
{
    // Writes only the payload of one read command, without any header, so ReplyToRead can use it
    // both for a single command and for each sub-command of a batch. An unknown number here, a
    // nested batch included, only logs a line, writes nothing and lets the batch go on.
    switch (command) {
    case kStatus: return ReadStatus(request, reply);
    case kInstances: return Debug_ReadInstances(request, reply);
    case kObjects: return Debug_ReadObjects(request, reply);
    case kWatches: return Debug_ReadWatches(request, reply);
    case kFrameState: return Debug_ReadFrameState(request, reply);
    case kArrays: return Debug_ReadArrays(request, reply);
    case kDataStructures: return Debug_ReadDataStructures(request, reply);
    case kPicked:
        reply.I32(Debug_PickedInstance());
        return true;
    case kBuffers: return Debug_ReadBuffers(request, reply);
    case kWriteDataStructure: return Debug_WriteDataStructure(request, reply);
    case kImages: return Debug_ReadImages(request, reply);
    default:
        MainConsole->Output("Debug_ReadCommand: unknown command %d\n", int(command));
        return true;
    }
}

// Frames a read reply. A batch is a count followed by that many sub-command numbers, each echoed
// before its payload; any short read returns false before EndReply, and the partly written reply
// is then dropped by the caller.
bool ReplyToRead(uint32_t command, DebugReader& request, DebugWriter& reply)
{
    BeginReply(reply, command);
    if (command == kBatch) {
        int32_t count = 0;
        if (!request.I32(&count))
            return false;
        // The count is echoed as read, before any sub-command is checked, so it matches the number
        // of sub-command records that follow.
        reply.U32(uint32_t(count));
        for (int32_t i = 0; i < count; ++i) {
            int32_t sub = 0;
            if (!request.I32(&sub))
                return false;
            reply.U32(uint32_t(sub));
            if (!ReadCommand(uint32_t(sub), request, reply))
                return false;
        }
    } else if (!ReadCommand(command, request, reply)) {
        return false;
    }
    EndReply(reply);
    return true;
}

// Breakpoints are suspended before the restart, and a paused game is unpaused afterwards so the
// restarted game runs.
void Restart()
{
    Debug_SuspendBreakpoints();
    Command_GameRestart();
    if (Debug_IsPaused())
        Debug_SetPaused(false);
}

// The command; false when its payload was short.
bool Dispatch(uint32_t command, DebugReader& request, DebugWriter& reply)
{
    // Routes one validated command. Read commands go through ReplyToRead; pause, resume, step,
    // breakpoints, restart and quit change state and write no reply; structure and picked build
    // their own framed replies.
    switch (command) {
    case kStatus:
    case kInstances:
    case kObjects:
    case kWatches:
    case kFrameState:
    case kArrays:
    case kDataStructures:
    case kBuffers:
    case kWriteDataStructure:
    case kImages:
    case kBatch:
        return ReplyToRead(command, request, reply);
    case kStructure:
        BeginReply(reply, kStructure);
        Debug_WriteGameStructure(reply);
        EndReply(reply);
        MainConsole->Output("Debug_SendGameStructure: packet size %d\n", int(reply.Position()));
        return true;
    case kPause:
        Debug_SetPaused(true);
        return true;
    case kResume:
        Debug_SetPaused(false);
        return true;
    case kStep: {
        uint32_t mode = 0;
        // Step modes 0 to 2 are accepted; any other value is refused like a short payload.
        if (!request.U32(&mode) || mode > 2)
            return false;
        Debug_Step(int32_t(mode));
        return true;
    }
    case kBreakpoints: return Debug_SetBreakpoints(request);
    case kRestart:
        Restart();
        return true;
    case kPicked:
        BeginReply(reply, kPicked);
        reply.I32(Debug_PickedInstance());
        EndReply(reply);
        return true;
    case kQuit:
        Debug_RequestQuit();
        return true;
    // No BeginReply/EndReply here: the reply is exactly what Debug_WriteDebugInformation writes.
    case kDebugInformation:
        Debug_WriteDebugInformation(reply);
        MainConsole->Output("Debug_SendVXDebug: packet size %d\n", int(reply.Position()));
        return true;
    default:
        OutputConsole->Output("ProcessDebugPacket called with unknown command %d\n", int(command));
        return true;
    }
}

}  // namespace

// Clears the reply first, so every refusal below leaves it empty.
void Debug_ProcessFrame(const uint8_t* frame, uint32_t length, std::vector<uint8_t>* reply)
{
    reply->clear();
    DebugReader header(frame, length);
    uint32_t magic = 0, word = 0, total = 0, command = 0;
    // All four header reads succeeding proves the frame is at least 16 bytes, and the total word
    // must equal the real length, so the payload size computed below cannot wrap.
    if (!header.U32(&magic) || !header.U32(&word) || !header.U32(&total) || !header.U32(&command) ||
        magic != DEBUG_FRAME_MAGIC || word != NET_DEBUGGER_HEADER_WORD || total != length) {
        MainConsole->Output("Debugger: frame refused (its header or length word does not match its %u bytes)\n",
                            unsigned(length));
        return;
    }
    // Command 5 is refused like an out-of-range number.
    if (command < DEBUG_COMMAND_FIRST || command > DEBUG_COMMAND_LAST || command == 5) {
        OutputConsole->Output("ProcessDebugPacket called with unknown command %d\n", int(command));
        return;
    }
    // The payload starts right after the 16-byte header; for example, a 24-byte frame leaves an
    // 8-byte request.
    DebugReader request(frame + 16, length - 16);
    DebugWriter out;
    // The writer is local and is copied to the reply only on success, so a payload that ends early
    // sends nothing back.
    if (!Dispatch(command, request, out)) {
        MainConsole->Output("Debugger: command %u refused: its payload ends early\n", unsigned(command));
        return;
    }
    *reply = out.Bytes();
}
