#pragma once
// The debugger's frames and commands as the game handles them. A request is
// {uint32 0xBE11C0DE, uint32 44, uint32 total length, uint32 command 1-21,
// payload}; a reply is {uint32 0xBE11C0DE, uint32 total length, uint32
// command, payload}. Everything in a request is outside input: a frame
// whose length word disagrees with its size, a command outside 1-21 and a
// payload shorter than its command needs are refused (no reply, nothing
// changed) with a line on the console.

#include <cstdint>
#include <vector>

constexpr uint32_t DEBUG_COMMAND_FIRST = 1;
constexpr uint32_t DEBUG_COMMAND_LAST = 21;

// Handles one request frame; `reply` receives what to send back (empty:
// nothing).
void Debug_ProcessFrame(const uint8_t* frame, uint32_t length, std::vector<uint8_t>* reply);
