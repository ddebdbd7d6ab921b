#pragma once
// The socket table that scripts address by slot index, the per-step poll,
// and the networking events (asynchronous event 68) it performs at once,
// with `async_load` set to one shared, reused map. Main thread only.

#include <cstdint>

class vxSocket;
class vxServer;

constexpr int32_t SOCKET_TABLE_SIZE = 1024;

struct SocketSlot {
    bool inUse;
    bool serversClient;  // read by its server, not by the poll
    vxSocket* socket;
    vxServer* server;
};

extern SocketSlot SocketTable[SOCKET_TABLE_SIZE];

// The first free slot, marked in use; -1 when all are taken.
int32_t SocketTable_Alloc();
// Frees a slot and what it holds: a server's clients become ordinary
// sockets; a socket leaves every server's client set. Nothing for an index
// outside the table or a free slot.
void SocketTable_Destroy(int32_t index);
// Frees the slot that holds the socket (deleting it); its index, or -1.
int32_t SocketTable_ReleaseSocket(vxSocket* socket);
void SocketTable_Clear();
// The socket of a slot in use (a server's listening socket for a server
// slot); null for anything else.
vxSocket* SocketTable_Socket(int32_t index);

// `vxServer::Poll` for every server in the table.
void Network_PollServers();
// Once per step, right after the begin-step events.
void Network_Poll();
// At exit: every slot destroyed, the reliable-datagram records dropped.
void Network_Shutdown();

// The three kinds of networking event.
void Network_PostConnectionEvent(int32_t serverId, int32_t clientId, int32_t port, int32_t otherPort,
                                 const char* ip, bool connected);
void Network_PostDataEvent(int32_t slot, const uint8_t* data, uint32_t size, const char* ip, int32_t port);
void Network_PostConnectResultEvent(int32_t slot, bool succeeded, const char* ip, int32_t port);
