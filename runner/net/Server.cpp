// Servers: accepting, the server half of the handshakes, client data.
#include "runner/net/Server.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "runner/core/Console.h"
#include "runner/core/Timing.h"
#include "runner/net/Socket.h"
#include "runner/net/SocketTable.h"

// When raw is true, a plain stream client skips the engine handshake and counts as connected as
// soon as it is accepted.
vxServer::vxServer(bool raw_) : raw(raw_) {}

// Only the listener is deleted here; the clients stay in the socket table.
vxServer::~vxServer() { delete listener; }

// These defaults do nothing; only a debugger server overrides them.
void vxServer::LinkClientData(vxSocket*, const uint8_t*, uint32_t) {}

void vxServer::LinkClientGone(vxSocket*) {}

// A second Open replaces the earlier listener. Stream kinds, WebSocket included, listen on TCP,
// and datagram kinds on UDP. loopbackOnly comes from debugger, so that flag must be set before
// Open. A failed bind or listen returns its own negative result and leaves listener null.
int32_t vxServer::Open(int32_t kind_, int32_t port_, int32_t maxClients_)
{
    maxClients = maxClients_;
    kind = kind_;
    if (!Socket_IsStreamKind(kind) && !Socket_IsDatagramKind(kind))
        return -1;
    delete listener;
    listener = new vxSocket(Socket_IsStreamKind(kind) ? SOCKET_KIND_TCP : SOCKET_KIND_UDP);
    listener->loopbackOnly = debugger;
    if (listener->Create() < 0 || listener->handle < 0) {
        MainConsole->Output("Error: Can't open main server socket\n");
        delete listener;
        listener = nullptr;
        return -1;
    }
    const int32_t bound = listener->Bind(port_);
    if (bound < 0) {
        MainConsole->Output("cannot bind port ");
        delete listener;
        listener = nullptr;
        return bound;
    }
    if (Socket_IsStreamKind(kind)) {
        const int32_t listening = listener->Listen(5);
        if (listening < 0) {
            MainConsole->Output("cannot listen on selected port");
            delete listener;
            listener = nullptr;
            return listening;
        }
    }
    // The listener is created with its base kind and then relabelled with the server's kind.
    listener->kind = kind;
    // port is read back from the listener after the bind.
    port = listener->port;
    return 0;
}

// The listener carries the same id as the server; before Open there is no listener to update.
void vxServer::SetId(int32_t id_)
{
    id = id_;
    if (listener != nullptr)
        listener->id = id_;
}

bool vxServer::HasClient(const vxSocket* client) const
{
    return std::find(clients.begin(), clients.end(), client) != clients.end();
}

bool vxServer::RemoveClient(vxSocket* client)
{
    auto found = std::find(clients.begin(), clients.end(), client);
    if (found == clients.end())
        return false;
    clients.erase(found);
    return true;
}

void vxServer::DropClient(vxSocket* client)
{
    RemoveClient(client);
    client->clientState = CLIENT_CLOSED;
    client->Close();
    SocketTable_ReleaseSocket(client);
}

// A failed accept4 is skipped without a message.
void vxServer::Accept()
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int handle = accept4(listener->handle, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (handle < 0)
        return;
    vxSocket* client = new vxSocket(handle, kind, this);
    client->acceptedAt = Timing_GetTime();
    client->GetPeer();
    client->debugger = debugger;
    // The listener is bound to loopback; a peer from anywhere else is
    // refused all the same.
    if (debugger && (ntohl(peer.sin_addr.s_addr) >> 24) != 127) {
        MainConsole->Output("Client Refused: %s\n", client->address.c_str());
        delete client;
        return;
    }
    // No slot is allocated when the server is full. With maxClients 4 and 4 clients, slot is -1
    // and the refusal bytes are written straight to the handle.
    const int32_t slot = int32_t(clients.size()) < maxClients ? SocketTable_Alloc() : -1;
    if (slot < 0) {
        MainConsole->Output("Client Refused: %s\n", client->address.c_str());
        if (send(handle, NET_REFUSAL, sizeof NET_REFUSAL, MSG_NOSIGNAL) != ssize_t(sizeof NET_REFUSAL))
            MainConsole->Output("send error");
        delete client;
        return;
    }
    SocketTable[slot].serversClient = true;
    SocketTable[slot].socket = client;
    client->id = slot;
    // port is the server's own port; otherPort is the peer's.
    client->port = port;
    clients.push_back(client);
    MainConsole->Output("Client(%d) Connected: %s\n", slot, client->address.c_str());
    // WebSocket clients wait for the upgrade request (see ServeUpgrade). Other non-raw clients get
    // the greeting and wait for the answer. Raw clients are announced at once.
    if (kind == SOCKET_KIND_WEBSOCKET) {
        client->clientState = CLIENT_AWAITING_UPGRADE;
    } else if (!raw) {
        client->clientState = CLIENT_AWAITING_ANSWER;
        client->Send(NET_GREETING, sizeof NET_GREETING);
    } else {
        client->clientState = CLIENT_CONNECTED;
        Network_PostConnectionEvent(id, slot, port, client->otherPort, client->address.c_str(), true);
    }
}

// The id, address, port and state are copied first, because releasing the slot deletes the client.
// A client dropped while awaiting the answer gets no disconnection event. Debugger servers tell
// the link and post nothing.
void vxServer::Disconnected(vxSocket* client)
{
    MainConsole->Output("Client(%d) Disconnected: %s\n", client->id, client->address.c_str());
    const int32_t state = client->clientState;
    const int32_t clientId = client->id;
    const int32_t otherPort = client->otherPort;
    const std::string address = client->address;
    if (debugger)
        LinkClientGone(client);
    RemoveClient(client);
    client->Close();
    client->clientState = CLIENT_CLOSED;
    SocketTable_ReleaseSocket(client);
    if (debugger)
        return;
    if (state == CLIENT_CONNECTED || state == CLIENT_AWAITING_UPGRADE)
        Network_PostConnectionEvent(id, clientId, port, otherPort, address.c_str(), false);
}

void vxServer::ReadDatagrams()
{
    listener->ReceiveDatagrams();
}

// Datagram kinds only read the listener. For streams, watched[0] is the listener and watched[i +
// 1] is clients[i]. POLLOUT is asked only of clients with queued output, and the timeout is zero.
void vxServer::Poll()
{
    if (listener == nullptr || listener->handle < 0)
        return;
    busy = true;
    if (Socket_IsDatagramKind(kind)) {
        ReadDatagrams();
        busy = false;
        return;
    }
    std::vector<pollfd> watched;
    watched.push_back({listener->handle, POLLIN, 0});
    for (vxSocket* client : clients)
        watched.push_back({client->handle, short(POLLIN | (client->HasQueued() ? POLLOUT : 0)), 0});
    if (poll(watched.data(), watched.size(), 0) > 0) {
        // The clients as they were when polled: handlers may add or drop
        // clients, so each is checked again before it is read.
        const std::vector<vxSocket*> polled = clients;
        // The loop stops as soon as a handler sets orphaned on this server.
        for (size_t i = 0; i < polled.size() && !orphaned; ++i) {
            vxSocket* client = polled[i];
            const short events = watched[i + 1].revents;
            if (events == 0 || !HasClient(client))
                continue;
            // Queued output is flushed before reading; a failed flush disconnects the client.
            if ((events & POLLOUT) != 0 && !client->FlushQueue()) {
                Disconnected(client);
                continue;
            }
            if ((events & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            client->busy = true;
            const bool open = client->ReceiveStream(this);
            client->busy = false;
            // A client orphaned during its own receive is deleted here, after the receive has
            // returned.
            if (client->orphaned) {
                delete client;
                continue;
            }
            // HasClient is checked again because a handler may already have dropped the client.
            if (!open && HasClient(client))
                Disconnected(client);
        }
        if (!orphaned && (watched[0].revents & POLLIN) != 0) {
            // Every waiting connection, so a burst of clients is taken in
            // one step.
            for (int i = 0; i < 64 && !orphaned; ++i) {
                pollfd p{listener->handle, POLLIN, 0};
                if (poll(&p, 1, 0) != 1)
                    break;
                Accept();
            }
        }
    }
    busy = false;
}

// Data in any other state is ignored; during an upgrade the bytes are handled by ServeUpgrade.
void vxServer::ProcessClientData(vxSocket* client, const uint8_t* data, uint32_t length)
{
    switch (client->clientState) {
    case CLIENT_AWAITING_ANSWER:
        // Only the first 12 bytes are compared with the answer. Over WebSocket the confirmation
        // goes out as a frame.
        if (length >= 12 && std::memcmp(data, NET_ANSWER, 12) == 0) {
            if (kind == SOCKET_KIND_WEBSOCKET)
                client->SendFrame(NET_CONFIRMATION, sizeof NET_CONFIRMATION, false);
            else
                client->Send(NET_CONFIRMATION, sizeof NET_CONFIRMATION);
            client->clientState = CLIENT_CONNECTED;
            if (!debugger)
                Network_PostConnectionEvent(id, client->id, port, client->otherPort, client->address.c_str(), true);
        } else {
            MainConsole->Output("ERROR: login failed\n");
            DropClient(client);
        }
        return;
    case CLIENT_CONNECTED:
        if (debugger)
            LinkClientData(client, data, length);
        else
            client->DeliverData(data, length);
        return;
    default:
        return;
    }
}

// Works on the buffered input m_in and ignores its arguments. Returning false asks the caller to
// close the client.
bool vxSocket::ServeUpgrade(const uint8_t*, uint32_t)
{
    const uint32_t head = WebSocket_HeadLength(m_in.data(), uint32_t(m_in.size()));
    // A head length of 0 means the request is incomplete. It is awaited until the buffer grows
    // past WEBSOCKET_MAX_HANDSHAKE.
    if (head == 0) {
        if (m_in.size() <= WEBSOCKET_MAX_HANDSHAKE)
            return true;  // the rest of the request is still to come
        MainConsole->Output("Socket(%d): WS handshake failed (%s).\n", id, "request too long");
        clientState = CLIENT_CLOSED;
        return false;
    }
    const std::string request(m_in.begin(), m_in.begin() + head);
    // Only the request head is removed, so bytes that came after it stay buffered for the frames.
    m_in.erase(m_in.begin(), m_in.begin() + head);
    std::string reason;
    const std::string response = WebSocket_UpgradeResponse(request, &reason);
    // An empty response means the upgrade was rejected, with reason filled in.
    if (response.empty()) {
        MainConsole->Output("Socket(%d): WS handshake failed (%s).\n", id, reason.c_str());
        clientState = CLIENT_CLOSED;
        return false;
    }
    Send(reinterpret_cast<const uint8_t*>(response.data()), uint32_t(response.size()));
    MainConsole->Output("Socket(%d): WebSocket handshake completed, switching to WS protocol.\n", id);
    // Once upgraded, a client of a raw server is announced at once; other clients are sent the
    // greeting as a frame and wait for the answer.
    if (server->raw) {
        clientState = CLIENT_CONNECTED;
        Network_PostConnectionEvent(server->id, id, port, otherPort, address.c_str(), true);
    } else {
        clientState = CLIENT_AWAITING_ANSWER;
        SendFrame(NET_GREETING, sizeof NET_GREETING, false);
    }
    return true;
}
