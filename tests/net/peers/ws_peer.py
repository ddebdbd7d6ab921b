"""WebSocket peer for the network tests (python3-websockets).

server: prints its kernel-chosen port, then echoes every message back.
client PORT: connects to ws://127.0.0.1:PORT/, sends b"hello", prints
"got <text>" for the first message it receives, then closes.
"""
import asyncio
import sys

import websockets


async def echo(connection, *unused):
    async for message in connection:
        await connection.send(message)


async def serve():
    async with websockets.serve(echo, "127.0.0.1", 0) as server:
        print(server.sockets[0].getsockname()[1], flush=True)
        await asyncio.Future()


async def client(port):
    print(0, flush=True)
    async with websockets.connect("ws://127.0.0.1:%d/" % port) as connection:
        await connection.send(b"hello")
        reply = await connection.recv()
        if isinstance(reply, bytes):
            reply = reply.decode("latin-1")
        print("got " + reply, flush=True)


if sys.argv[1] == "server":
    asyncio.run(serve())
else:
    asyncio.run(client(int(sys.argv[2])))
