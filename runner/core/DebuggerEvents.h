#pragma once
// The event messages waiting for the debugger's next status reply: room
// switches, dialogs, surfaces and the like, queued whether or not a
// debugger is connected. The queue keeps at most 4,096; further messages
// are dropped and the loss is remembered until the queue is drained.

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t DEBUG_EVENT_MESSAGE_CAP = 4096;
constexpr int32_t DEBUG_EVENT_MESSAGE_TEXT = 511;  // characters kept of a message

struct DebugEventMessage {
    uint16_t kind;
    std::string text;
};

class DebugEventQueue {
public:
    // Queues a message, cut to 511 characters; dropped (and the loss noted)
    // when 4,096 are waiting.
    void Add(int32_t kind, const char* text);
    // Hands out every message and empties the queue, loss flag included.
    std::vector<DebugEventMessage> Drain();

    int32_t Count() const { return int32_t(m_messages.size()); }
    // The room kept for messages: 64 at first, doubled when the next
    // message would fill it.
    int32_t Capacity() const { return m_capacity; }
    bool Lost() const { return m_lost; }

private:
    std::vector<DebugEventMessage> m_messages;
    int32_t m_capacity = 64;
    bool m_lost = false;
};

// The engine's one queue.
extern DebugEventQueue Debug_EventQueue;

// Event messages for the debugger, queued here by any layer (kinds 1 user and dialogs, 2 game and
// room, 4 graphics).
void Debug_AddEventMessage(int32_t kind, const char* text);
void Debug_AddRoomSwitchMessage(const char* from, const char* to);
