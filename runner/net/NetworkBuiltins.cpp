// The network_* built-ins.
#include <arpa/inet.h>

#include <cstdio>
#include <string>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/net/HttpBuiltins.h"
#include "runner/net/NetworkFunctions.h"
#include "runner/net/ReliableUdp.h"
#include "runner/net/Server.h"
#include "runner/net/Socket.h"
#include "runner/net/SocketTable.h"
#include "runner/core/CommandLineOptions.h"
#include "runner/support/BufferManager.h"

namespace {

void Report(const char* message) { Error_Show(message, false); }

// The socket of a slot in use, or null (reported as an illegal index when
// `report`).
vxSocket* SlotSocket(const RValue* args, int index, bool report)
{
    // A null socket here is not reported by any of this file's callers, so a bad index in a send,
    // timeout or config call shows only as the call's own failure result.
    vxSocket* socket = SocketTable_Socket(VXGI32(args, index));
    if (socket == nullptr && report)
        Report("Illegal socket index");
    return socket;
}

// The first `size` bytes of a buffer (all of its used bytes when `size` is
// larger or negative); null for a missing buffer.
const uint8_t* BufferRange(const RValue* args, int bufferIndex, int sizeIndex, uint32_t* length)
{
    const IBuffer* buffer = Buffer_GetByIndex(VXGI32(args, bufferIndex));
    if (buffer == nullptr || buffer->data == nullptr) {
        *length = 0;
        // A buffer with no data still counts as found: it yields a zero-length range over an empty
        // literal, so a send goes on with 0 bytes, while only an unknown buffer gives null.
        return buffer != nullptr ? reinterpret_cast<const uint8_t*>("") : nullptr;
    }
    // The used size is clamped to UINT32_MAX / 2 so that it always fits the uint32_t length.
    const int64_t used = buffer->usedSize < UINT32_MAX / 2 ? buffer->usedSize : UINT32_MAX / 2;
    const int32_t size = VXGI32(args, sizeIndex);
    *length = size >= 0 && size < used ? uint32_t(size) : uint32_t(used);
    return buffer->data;
}

// The slot index of the new socket, or -1; Bluetooth is reported, other kinds outside TCP to
// WEBSOCKET fail silently, and a full table is reported.
int32_t CreateSocket(int32_t kind, bool withPort, int32_t port)
{
    if (kind == SOCKET_KIND_BLUETOOTH) {
        Report("Error: Bluetooth not yet implemented");
        return -1;
    }
    if (kind < SOCKET_KIND_TCP || kind > SOCKET_KIND_WEBSOCKET)
        return -1;
    const int32_t slot = SocketTable_Alloc();
    if (slot < 0) {
        Report("Cannot allocate any more sockets");
        return -1;
    }
    vxSocket* socket = new vxSocket(kind);
    socket->id = slot;
    socket->hasReceiveBuffer = true;
    // The socket is stored in its slot before any handle is made, so the failure path below can
    // hand the whole slot to SocketTable_Destroy.
    SocketTable[slot].socket = socket;
    const bool datagram = kind == SOCKET_KIND_UDP || kind == SOCKET_KIND_DATAGRAM_GROUP ||
                          kind == SOCKET_KIND_DATAGRAM_GROUP_2;
    // Datagram kinds, and any kind given a port, make their handle now; a stream group given a
    // port gets its handle but is not bound.
    if (datagram || withPort) {
        if (socket->CreateHandle() < 0 ||
            (withPort && kind != SOCKET_KIND_STREAM_GROUP && socket->Bind(port) < 0)) {
            SocketTable_Destroy(slot);
            return -1;
        }
    }
    return slot;
}

void F_CreateSocket(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, CreateSocket(VXGI32(args, 0), false, 0));
}

// Argument 0 is the kind and argument 1 the port to bind.
void F_CreateSocketExt(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, CreateSocket(VXGI32(args, 0), true, VXGI32(args, 1)));
}

// The result stays -1 unless the server opens; maxClients must be at least 1 and no more than
// SERVER_MAX_CLIENTS.
void CreateServer(RValue& result, RValue* args, bool raw)
{
    Builtin_SetNumber(result, -1);
    const int32_t kind = VXGI32(args, 0);
    const int32_t port = VXGI32(args, 1);
    const int32_t maxClients = VXGI32(args, 2);
    if (maxClients > SERVER_MAX_CLIENTS) {
        char message[128];
        std::snprintf(message, sizeof message,
                      "Maximum number of clients for server must be less than %d on this platform",
                      SERVER_MAX_CLIENTS);
        Report(message);
        return;
    }
    if (maxClients < 1) {
        Report("Maximum number of clients for server cannot be less than 1");
        return;
    }
    if (kind == SOCKET_KIND_BLUETOOTH)
        Report("Error: Bluetooth not yet implemented");
    // The Bluetooth report above does not stop the call, which goes on to allocate a slot and open
    // the server.
    const int32_t slot = SocketTable_Alloc();
    if (slot < 0) {
        Report("Cannot allocate anymore sockets");
        return;
    }
    vxServer* server = new vxServer(raw);
    if (server->Open(kind, port, maxClients) < 0) {
        delete server;
        // Nothing is stored in the slot yet, so clearing inUse alone gives it back.
        SocketTable[slot].inUse = false;
        return;
    }
    server->SetId(slot);
    SocketTable[slot].server = server;
    Builtin_SetNumber(result, slot);
}

void F_CreateServer(RValue& result, CInstance*, CInstance*, int, RValue* args) { CreateServer(result, args, false); }
void F_CreateServerRaw(RValue& result, CInstance*, CInstance*, int, RValue* args) { CreateServer(result, args, true); }

// Both connects refuse every index that names no socket of a slot in use
// before the socket is touched.
void Connect(RValue& result, int argc, RValue* args, bool raw)
{
    Builtin_SetNumber(result, 0);
    if (argc != 3) {
        Report("Illegal argument count");
        return;
    }
    const int32_t index = VXGI32(args, 0);
    // Out-of-range indexes, free slots and server slots are all refused, so only a plain socket
    // can connect.
    vxSocket* socket = index >= 0 && index < SOCKET_TABLE_SIZE && SocketTable[index].inUse &&
                               SocketTable[index].server == nullptr
                           ? SocketTable[index].socket
                           : nullptr;
    if (socket == nullptr) {
        Report("Illegal socket index");
        return;
    }
    const char* address = VXGS(args, 1);
    const int32_t port = VXGI32(args, 2);
    // Both handshake flags are cleared on every connect, before either connect path runs.
    socket->engineHandshake = false;
    socket->handshakeAfterConnect = false;
    // Plain connects and any websocket go through ConnectSync, with its third argument true only
    // for the plain built-in; only a raw connect of a non-websocket kind uses Connect.
    const int32_t answer = !raw || socket->kind == SOCKET_KIND_WEBSOCKET ? socket->ConnectSync(address, port, !raw)
                                                                          : socket->Connect(address, port);
    Builtin_SetNumber(result, answer);
}

void F_Connect(RValue& result, CInstance*, CInstance*, int argc, RValue* args) { Connect(result, argc, args, false); }
void F_ConnectRaw(RValue& result, CInstance*, CInstance*, int argc, RValue* args) { Connect(result, argc, args, true); }

void SendStream(RValue& result, RValue* args, bool packet)
{
    Builtin_SetNumber(result, -1);
    // The socket is looked up without reporting, so a bad index is silent and yields -1.
    vxSocket* socket = SlotSocket(args, 0, false);
    uint32_t length = 0;
    const uint8_t* bytes = BufferRange(args, 1, 2, &length);
    if (socket == nullptr || bytes == nullptr)
        return;
    int32_t sent = packet ? socket->SendPacket(bytes, length) : socket->SendRaw(bytes, length);
    // A packet sent on a non-websocket socket reports the payload plus the packet header: 100
    // bytes report 100 + NET_PACKET_HEADER_SIZE.
    if (sent >= 0 && packet && socket->kind != SOCKET_KIND_WEBSOCKET)
        sent = int32_t(length + NET_PACKET_HEADER_SIZE);
    Builtin_SetNumber(result, sent);
}

void F_SendPacket(RValue& result, CInstance*, CInstance*, int, RValue* args) { SendStream(result, args, true); }
void F_SendRaw(RValue& result, CInstance*, CInstance*, int, RValue* args) { SendStream(result, args, false); }

void F_SendBroadcast(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, -1);
    vxSocket* socket = SlotSocket(args, 0, false);
    uint32_t length = 0;
    // Argument 1 is the port, argument 2 the buffer and argument 3 the size.
    const uint8_t* bytes = BufferRange(args, 2, 3, &length);
    // The buffer is checked before the socket, so a bad buffer is reported even when the socket
    // index is also bad, which stays silent.
    if (bytes == nullptr) {
        Report("Illegal Buffer ID");
        return;
    }
    if (socket == nullptr)
        return;
    const int32_t sent = socket->SendBroadcast(VXGI32(args, 1), bytes, length);
    // On success the requested length is returned, not the count from SendBroadcast.
    Builtin_SetNumber(result, sent < 0 ? sent : int32_t(length));
}

void SendUdp(RValue& result, RValue* args, bool withHeader)
{
    Builtin_SetNumber(result, -1);
    const int32_t slot = VXGI32(args, 0);
    vxSocket* socket = SocketTable_Socket(slot);
    uint32_t length = 0;
    // Argument 1 is the address, argument 2 the port, argument 3 the buffer and argument 4 the
    // size.
    const uint8_t* bytes = BufferRange(args, 3, 4, &length);
    if (socket == nullptr || bytes == nullptr)
        return;
    const char* address = VXGS(args, 1);
    const int32_t port = VXGI32(args, 2);
    // Only a headed send on a socket with reliable UDP turned on, and never one in a server slot,
    // goes through Rely_Send; the rest pass withHeader on to SendDatagram.
    if (withHeader && socket->reliableUdp && SocketTable[slot].server == nullptr)
        Builtin_SetNumber(result, Rely_Send(slot, address, port, bytes, length));
    else
        Builtin_SetNumber(result, socket->SendDatagram(address, port, bytes, length, withHeader));
}

void F_SendUdp(RValue& result, CInstance*, CInstance*, int, RValue* args) { SendUdp(result, args, true); }
void F_SendUdpRaw(RValue& result, CInstance*, CInstance*, int, RValue* args) { SendUdp(result, args, false); }

void F_Resolve(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const std::string text = Net_ResolveText(VXGS(args, 0));
    // The old value is released before the string is set into it.
    Value_Release(&result);
    Value_SetString(&result, text.c_str());
}

void F_Destroy(RValue&, CInstance*, CInstance*, int, RValue* args) { SocketTable_Destroy(VXGI32(args, 0)); }

void F_SetTimeout(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0);
    // The result is 0 for a missing socket; otherwise it is what SetTimeouts answers for arguments
    // 1 and 2.
    if (vxSocket* socket = SlotSocket(args, 0, false))
        Builtin_SetNumber(result, socket->SetTimeouts(VXGI32(args, 1), VXGI32(args, 2)));
}

void F_SetConfig(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0);
    const int32_t parameter = VXGI32(args, 0);
    // Parameters 0 and 1 set globals, taking no socket; 2 and 3 turn reliable UDP on and off for
    // the socket in argument 1; 4 returns that socket's AvoidTimeWait answer.
    switch (parameter) {
    case 0:
        Net_ConnectTimeoutMs = VXGI32(args, 1);
        return;
    case 1:
        Net_NonBlockingConnect = VXGB(args, 1);
        return;
    case 2:
    case 3:
        if (vxSocket* socket = SlotSocket(args, 1, false))
            socket->reliableUdp = parameter == 2;
        return;
    case 4:
        if (vxSocket* socket = SlotSocket(args, 1, false))
            Builtin_SetNumber(result, socket->AvoidTimeWait());
        return;
    default:
        // Any other parameter is reported and returns -1.
        Report("network_set_config : unknown parameter");
        Builtin_SetNumber(result, -1);
        return;
    }
}

struct NetworkBuiltin {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// Each argc is the argument count registered with the name, and each function relies on it when
// reading its arguments by index.
const NetworkBuiltin kNetworkBuiltins[] = {
    {"network_create_socket", F_CreateSocket, 1},
    {"network_create_socket_ext", F_CreateSocketExt, 2},
    {"network_create_server", F_CreateServer, 3},
    {"network_create_server_raw", F_CreateServerRaw, 3},
    {"network_connect", F_Connect, 3},
    {"network_connect_raw", F_ConnectRaw, 3},
    {"network_send_packet", F_SendPacket, 3},
    {"network_send_raw", F_SendRaw, 3},
    {"network_send_broadcast", F_SendBroadcast, 4},
    {"network_send_udp", F_SendUdp, 5},
    {"network_send_udp_raw", F_SendUdpRaw, 5},
    {"network_resolve", F_Resolve, 1},
    {"network_destroy", F_Destroy, 1},
    {"network_set_timeout", F_SetTimeout, 3},
    {"network_set_config", F_SetConfig, 2},
};

}  // namespace

void InitNetworkingFunctions()
{
    // The socket table is cleared before any built-in is registered, and the HTTP built-ins are
    // registered before the network ones.
    SocketTable_Clear();
    Net_Debug = CommandLine_Options.networkDebug;
    Http_RegisterBuiltins();
    for (const NetworkBuiltin& b : kNetworkBuiltins)
        Function_Register(b.name, b.function, b.argc);
}
