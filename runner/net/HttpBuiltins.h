#pragma once
// The http_* built-ins: requests started from scripts and the handlers that
// turn a finished request into its result map (asynchronous event 62).

#include <cstdint>
#include <string>

// The header lines `http_request` sends for a ds_map of names and values:
// "Name: value\r\n" per entry in the map's order. Content-Length is left
// out (the transfer states the body's real length), and an entry whose name
// or value holds CR or LF is refused and logged, so a value can never add
// a header or a request of its own. Empty for a map id that names no map.
std::string Http_BuildHeaderText(int32_t map);

// Registers the http_* built-ins.
void Http_RegisterBuiltins();
