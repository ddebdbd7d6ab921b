#pragma once
// A listening server: accepts clients up to a limit, runs the server half
// of the engine handshake or of the WebSocket upgrade, and hands what its
// clients send to the networking events. Serviced once per step by `Poll`
// with one poll() over the listening socket and its clients. Main thread
// only.

#include <cstdint>
#include <vector>

class vxSocket;

constexpr int32_t SERVER_MAX_CLIENTS = 1014;

class vxServer {
public:
    explicit vxServer(bool raw);
    virtual ~vxServer();
    vxServer(const vxServer&) = delete;
    vxServer& operator=(const vxServer&) = delete;

    // Makes, binds and (stream kinds) listens: 0, or negative on failure.
    int32_t Open(int32_t kind, int32_t port, int32_t maxClients);
    void SetId(int32_t id);
    void Poll();
    // Takes the client off the set (the count goes down); false when it
    // was not there.
    bool RemoveClient(vxSocket* client);
    // One packet or chunk from a client, by the client's state.
    void ProcessClientData(vxSocket* client, const uint8_t* data, uint32_t length);
    // Drops a client: off the set, slot released (which deletes it).
    void DropClient(vxSocket* client);
    bool HasClient(const vxSocket* client) const;

    vxSocket* listener = nullptr;
    std::vector<vxSocket*> clients;
    int32_t id = -1;
    bool raw;
    int32_t kind = 0;
    int32_t maxClients = SERVER_MAX_CLIENTS;
    int32_t port = 0;
    // Set while the server hands out events: see `vxSocket::busy`.
    bool busy = false;
    bool orphaned = false;
    // The debugger link's server (the link's own kind of server, which
    // sets it): it listens on 127.0.0.1 only, its clients are debugger
    // sockets, and what they send goes to the link, never to the networking
    // events.
    bool debugger = false;

protected:
    // A debugger server's client: a chunk of data once the engine handshake
    // is done, and the client's departure. Nothing on other servers.
    virtual void LinkClientData(vxSocket* client, const uint8_t* data, uint32_t length);
    virtual void LinkClientGone(vxSocket* client);

private:
    void Accept();
    void ReadDatagrams();
    void Disconnected(vxSocket* client);
};
