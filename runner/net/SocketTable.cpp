// The socket table, the per-step poll and the networking events.
#include "runner/net/SocketTable.h"

#include <cstring>

#include "runner/core/MemoryManager.h"
#include "runner/core/Timing.h"
#include "runner/support/AsyncRequest.h"
#include "runner/net/ReliableUdp.h"
#include "runner/net/Server.h"
#include "runner/net/Socket.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/Object.h"
#include "runner/support/BufferManager.h"
#include "runner/support/DSMap.h"
#include "runner/support/DataStructures.h"

// Keeps the 1024 slots that scripts address by index, each holding either a socket or a server,
// and runs the per-step networking poll over them. On each step Network_Poll has servers poll
// themselves. Sockets not read by a server finish connecting and then read streams or datagrams,
// and after the last slot the reliable-datagram layer is ticked. Reading can post networking
// events, which run script code at once. The busy and orphaned flags let that code destroy a slot
// while it is being read, with deletion left to the code doing the reading. Every event refills
// one shared map.
SocketSlot SocketTable[SOCKET_TABLE_SIZE] = {};

namespace {

// Reuses the one networking map: it is cleared if it still exists and created otherwise, so each
// event carries only its own keys and none left from the last event.
void ResetEventMap()
{
    if (DsMap_Get(AsyncLoadMap.networking) != nullptr)
        DsMap_Clear(AsyncLoadMap.networking);
    else
        AsyncLoadMap.networking = DsMap_Create();
}

// The map as it stands now goes to every instance of every object with a
// networking event; `byObject` runs data events through the instance's own
// object as the other events do through the event filter.
void PerformNetworkingEvent(bool byObject)
{
    const int32_t type = EVENT_OTHER;
    const int32_t number = ASYNC_EVENT_NETWORKING;
    // async_load points at the networking map only while the event is delivered, and is set back
    // to whatever it held before once every instance has run.
    const int32_t previous = AsyncLoadMap.asyncLoad;
    AsyncLoadMap.asyncLoad = AsyncLoadMap.networking;
    // Walks the objects registered for the networking event under EVENT_OTHER; an index that no
    // longer resolves to an object is skipped.
    for (int32_t i = 0; i < ObjectListCounts[type][number]; ++i) {
        CObject* object = Object_FindByIndex(ObjectLists[type][number].objects[i]);
        if (object == nullptr)
            continue;
        ObjectInstanceNode* node = object->instances.first;
        while (node != nullptr) {
            // The next node is taken before the event runs, since the script may destroy this
            // instance and unlink its node.
            ObjectInstanceNode* next = node->next;
            CInstance* instance = node->instance;
            // Only live instances receive the event; a dead one still in the list gets nothing.
            if (instance->IsLive()) {
                if (byObject)
                    PerformEvent(instance, instance, instance->object_index, type, number);
                else
                    PerformEventInstance(instance, instance, type, number);
            }
            node = next;
        }
    }
    AsyncLoadMap.asyncLoad = previous;
}

// Deletes the socket unless it is handing out events right now; then it is
// only orphaned, and whoever is delivering deletes it when done.
void DeleteSocket(vxSocket* socket)
{
    // The handle closes at once either way, so nothing more arrives while deletion waits for the
    // deliverer.
    socket->Close();
    if (socket->busy)
        socket->orphaned = true;
    else
        delete socket;
}

// Works like DeleteSocket but closes nothing; a busy server is only flagged, and Network_Poll or
// Network_PollServers deletes it once its Poll returns.
void DeleteServer(vxServer* server)
{
    if (server->busy)
        server->orphaned = true;
    else
        delete server;
}

}  // namespace

int32_t SocketTable_Alloc()
{
    // A linear scan, so the lowest free index is reused first: with 0 and 1 taken and 0 then
    // destroyed, the next call answers 0.
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i) {
        if (!SocketTable[i].inUse) {
            // The slot starts with neither socket nor server; the caller stores one afterwards.
            SocketTable[i] = SocketSlot{true, false, nullptr, nullptr};
            return i;
        }
    }
    return -1;
}

vxSocket* SocketTable_Socket(int32_t index)
{
    if (index < 0 || index >= SOCKET_TABLE_SIZE || !SocketTable[index].inUse)
        return nullptr;
    const SocketSlot& slot = SocketTable[index];
    // A server slot answers with its listener, so socket calls on a server index act on the
    // listening socket.
    return slot.server != nullptr ? slot.server->listener : slot.socket;
}

void SocketTable_Destroy(int32_t index)
{
    if (index < 0 || index >= SOCKET_TABLE_SIZE || !SocketTable[index].inUse)
        return;
    SocketSlot& slot = SocketTable[index];
    // Marked free first, so the scans below never match this slot itself.
    slot.inUse = false;
    if (vxServer* server = slot.server) {
        // Its clients stay, as ordinary sockets read by the poll.
        for (vxSocket* client : server->clients) {
            // Each client is found by pointer across the whole table, so a server with 3 clients
            // costs 3 × 1024 checks.
            for (SocketSlot& other : SocketTable) {
                if (other.inUse && other.socket == client) {
                    other.serversClient = false;
                    client->server = nullptr;
                }
            }
        }
        // Emptied before deletion, so the server no longer refers to sockets that now stand on
        // their own.
        server->clients.clear();
        DeleteServer(server);
    }
    // A plain socket leaves every server's client set before it goes, so no server keeps its
    // pointer.
    if (vxSocket* socket = slot.socket) {
        for (SocketSlot& other : SocketTable)
            if (other.inUse && other.server != nullptr)
                other.server->RemoveClient(socket);
        // Set before DeleteSocket, which may only orphan the socket, leaving a live object in the
        // closed state.
        socket->clientState = CLIENT_CLOSED;
        DeleteSocket(socket);
    }
    // The reliable-datagram records for this index are dropped, so the next user of the slot does
    // not inherit them.
    Rely_Forget(index);
    slot.socket = nullptr;
    slot.server = nullptr;
    slot.serversClient = false;
}

// Unlike SocketTable_Destroy this leaves every server's client set alone; the slot is found by
// pointer and cleared in full before the socket is deleted or orphaned.
int32_t SocketTable_ReleaseSocket(vxSocket* socket)
{
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i) {
        SocketSlot& slot = SocketTable[i];
        if (slot.inUse && slot.socket == socket) {
            slot = SocketSlot{false, false, nullptr, nullptr};
            Rely_Forget(i);
            DeleteSocket(socket);
            return i;
        }
    }
    return -1;
}

void SocketTable_Clear()
{
    // Only forgets the slots: no socket or server is closed or deleted here.
    for (SocketSlot& slot : SocketTable)
        slot = SocketSlot{false, false, nullptr, nullptr};
}

void Network_PollServers()
{
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i) {
        vxServer* server = SocketTable[i].inUse ? SocketTable[i].server : nullptr;
        if (server == nullptr || server->busy)
            continue;
        server->Poll();
        // A server flagged orphaned while polling is deleted as soon as its Poll returns.
        if (server->orphaned)
            delete server;
    }
}

void Network_Poll()
{
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i) {
        SocketSlot& slot = SocketTable[i];
        if (!slot.inUse)
            continue;
        // A server slot is handed to the server's own Poll and never read as a socket.
        if (vxServer* server = slot.server) {
            if (server->busy)
                continue;
            server->Poll();
            if (server->orphaned)
                delete server;
            continue;
        }
        vxSocket* socket = slot.socket;
        if (socket == nullptr || socket->busy)
            continue;
        // Busy for the whole read, because events posted from here may destroy the slot; destroy
        // then only orphans the socket, and it is deleted below.
        socket->busy = true;
        socket->PollConnect();
        // Reading needs all of these: the script has not dropped the socket, no server reads it, a
        // receive buffer exists, connecting and handshaking are over, and the handle is open.
        if (!socket->orphaned && !slot.serversClient && socket->hasReceiveBuffer && !socket->connecting &&
            !socket->handshaking && socket->handle >= 0) {
            if (Socket_IsStreamKind(socket->kind)) {
                if (!socket->ReceiveStream(nullptr) && !socket->orphaned) {
                    // The peer is gone: the handle goes, the slot stays
                    // until the script destroys it.
                    socket->Close();
                }
            } else {
                socket->ReceiveDatagrams();
            }
        }
        // busy is cleared before the orphan check, so a socket destroyed during its own read is
        // deleted here, its slot already freed.
        socket->busy = false;
        if (socket->orphaned)
            delete socket;
    }
    // The reliable-datagram layer is ticked once per poll with the current time, after every slot.
    Rely_Tick(Timing_GetTime());
}

void Network_Shutdown()
{
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i)
        SocketTable_Destroy(i);
    // The reliable-datagram records are then forgotten with -1 in place of a slot index.
    Rely_Forget(-1);
}

void Network_PostConnectionEvent(int32_t serverId, int32_t clientId, int32_t port, int32_t otherPort,
                                 const char* ip, bool connected)
{
    ResetEventMap();
    // type is 1 for a connection and 2 for a disconnection; id holds the server slot and socket
    // the client slot.
    DsMap_InsertReal(AsyncLoadMap.networking, "type", connected ? 1 : 2);
    DsMap_InsertReal(AsyncLoadMap.networking, "id", serverId);
    DsMap_InsertReal(AsyncLoadMap.networking, "socket", clientId);
    DsMap_InsertReal(AsyncLoadMap.networking, "port", port);
    DsMap_InsertReal(AsyncLoadMap.networking, "other_port", otherPort);
    DsMap_InsertString(AsyncLoadMap.networking, "ip", ip);
    // Connection events go through the event filter, unlike data events, which run through each
    // instance's own object.
    PerformNetworkingEvent(false);
}

void Network_PostDataEvent(int32_t slot, const uint8_t* data, uint32_t size, const char* ip, int32_t port)
{
    // The script's buffer holds a copy: what it writes there never reaches
    // the bytes still to be cut into packets.
    void* copy = size > 0 ? MemoryManager_Alloc(size, __FILE__, __LINE__, false) : nullptr;
    if (copy != nullptr)
        std::memcpy(copy, data, size);
    // A size of 0 gives no copy, and the null pointer still goes to Buffer_CreateFromMemory with
    // size 0.
    const int32_t buffer = Buffer_CreateFromMemory(copy, size, true);
    // When no buffer could be made the copy is freed here, and the map still carries the negative
    // buffer value.
    if (buffer < 0)
        MemoryManager_Free(copy);
    ResetEventMap();
    DsMap_InsertReal(AsyncLoadMap.networking, "type", 3);
    DsMap_InsertReal(AsyncLoadMap.networking, "id", slot);
    DsMap_InsertReal(AsyncLoadMap.networking, "buffer", buffer);
    DsMap_InsertReal(AsyncLoadMap.networking, "size", size);
    DsMap_InsertString(AsyncLoadMap.networking, "ip", ip);
    DsMap_InsertReal(AsyncLoadMap.networking, "port", port);
    PerformNetworkingEvent(true);
    // The buffer lasts only for the event and is freed right after delivery, so a script must copy
    // whatever it keeps.
    if (buffer >= 0)
        Buffer_Free(buffer);
}

void Network_PostConnectResultEvent(int32_t slot, bool succeeded, const char* ip, int32_t port)
{
    ResetEventMap();
    // type 4 carries the slot under both socket and id; succeeded is 1 or 0.
    DsMap_InsertReal(AsyncLoadMap.networking, "type", 4);
    DsMap_InsertReal(AsyncLoadMap.networking, "socket", slot);
    DsMap_InsertReal(AsyncLoadMap.networking, "id", slot);
    DsMap_InsertReal(AsyncLoadMap.networking, "succeeded", succeeded ? 1 : 0);
    DsMap_InsertString(AsyncLoadMap.networking, "ip", ip);
    DsMap_InsertReal(AsyncLoadMap.networking, "port", port);
    PerformNetworkingEvent(false);
}

