#pragma once
// A one-object game for the network tests: o_net handles the asynchronous
// events the services post (image loaded 60, HTTP 62, networking 68, save and load 72,
// recording 73) and every run of them is recorded with a copy of what
// `async_load` held, as text, while the event ran; `async_load` is read
// through the built-in variable table, as a script reads it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CInstance;

struct SeenEvent {
    int32_t kind;
    int32_t map;
    std::map<std::string, std::string> values;  // numbers as "%.17g"

    double Number(const std::string& key) const;
    const std::string& Text(const std::string& key) const;
};

class NetTestGame {
public:
    NetTestGame();
    ~NetTestGame();
    NetTestGame(const NetTestGame&) = delete;
    NetTestGame& operator=(const NetTestGame&) = delete;

    std::vector<SeenEvent> events;
    // Runs in o_net's handler after the event is recorded.
    void (*onEvent)(const SeenEvent& event) = nullptr;

private:
    CInstance* m_instance;
    bool m_ownsVariables = false;  // the variable table was made for this game
};

// The game running now (set while a NetTestGame lives).
extern NetTestGame* NetTestGame_Current;
