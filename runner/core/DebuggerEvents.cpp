/*
 * Keeps the debugger's event messages in one global queue. Add stores each kind with a copy of its
 * text, and Drain swaps the whole list out for the status reply.
 */
#include "runner/core/DebuggerEvents.h"

#include <cstdio>
#include <cstring>

DebugEventQueue Debug_EventQueue;

void DebugEventQueue::Add(int32_t kind, const char* text)
{
    if (Count() >= DEBUG_EVENT_MESSAGE_CAP) {
        m_lost = true;
        return;
    }
    // With 63 waiting, the 64th message raises the kept room to 128. After a drain the emptied
    // vector has no storage, so it reserves that room again.
    if (Count() + 1 >= m_capacity)
        m_capacity *= 2;
    if (m_messages.capacity() < size_t(m_capacity))
        m_messages.reserve(size_t(m_capacity));
    const char* from = text != nullptr ? text : "";
    m_messages.push_back({uint16_t(kind), std::string(from, strnlen(from, DEBUG_EVENT_MESSAGE_TEXT))});
}

std::vector<DebugEventMessage> DebugEventQueue::Drain()
{
    std::vector<DebugEventMessage> out;
    out.swap(m_messages);
    m_lost = false;
    return out;
}

void Debug_AddEventMessage(int32_t kind, const char* text)
{
    Debug_EventQueue.Add(kind, text);
}

void Debug_AddRoomSwitchMessage(const char* from, const char* to)
{
    char text[DEBUG_EVENT_MESSAGE_TEXT + 1];
    snprintf(text, sizeof text, "Room switch from %s to %s", from != nullptr ? from : "<null>",
             to != nullptr ? to : "<null>");
    Debug_EventQueue.Add(2, text);
}
