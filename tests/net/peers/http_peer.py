"""HTTP (and, with a certificate, HTTPS) peer for the network tests.

Prints its kernel-chosen port on the first line of standard output, then
serves until it is killed. Usage: http_peer.py [certfile keyfile]
"""
import json
import ssl
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse


# The longest any answer goes on.
LIMIT_SECONDS = 120


def pattern(n):
    return bytes(97 + (i * 7 + i // 251) % 26 for i in range(n))


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def reply(self, body, status=200, headers=(), length=True):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def answer(self):
        url = urlparse(self.path)
        query = parse_qs(url.query)
        size = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(size) if size > 0 else b""
        if url.path == "/big":
            # no Content-Length: the body ends when the connection does
            self.reply(pattern(int(query["n"][0])), length=False)
        elif url.path == "/twice":
            self.reply(b"ok", headers=[("X-Twice", "first"), ("X-Twice", "second")])
        elif url.path == "/echo":
            report = {
                "method": self.command,
                "agent": self.headers.get("User-Agent"),
                "type": self.headers.get("Content-Type"),
                "length": self.headers.get("Content-Length"),
                "custom": self.headers.get("X-Custom"),
                "injected": self.headers.get("X-Injected"),
                "body": body.decode("latin-1"),
            }
            self.reply(json.dumps(report, sort_keys=True).encode())
        elif url.path == "/slow":
            time.sleep(int(query["ms"][0]) / 1000.0)
            self.reply(b"slow")
        elif url.path == "/length":
            self.send_response(200)
            self.send_header("Content-Length", query["v"][0])
            self.end_headers()
            self.wfile.write(b"abc")
        elif url.path == "/silent":
            self.close_connection = True
            self.connection.close()
        elif url.path in ("/hold", "/stall", "/trickle", "/endless"):
            try:
                self.misbehave(url.path)
            except OSError:
                pass  # the client gave up, as it should
        elif url.path == "/moved":
            self.reply(b"", status=302, headers=[("Location", "/big?n=1000")])
        else:
            self.reply(b"not here", status=404)

    # Servers that never finish, each bounded so that the peer stops by
    # itself: /hold reads the request and answers nothing; /stall sends the
    # headers and 10 of 1,000 bytes, then nothing; /trickle sends one byte a
    # second; /endless sends as fast as the client takes it.
    def misbehave(self, path):
        deadline = time.monotonic() + LIMIT_SECONDS
        if path == "/hold":
            time.sleep(LIMIT_SECONDS)
            return
        self.send_response(200)
        if path == "/stall":
            self.send_header("Content-Length", "1000")
        self.end_headers()
        if path == "/stall":
            self.wfile.write(b"0123456789")
            time.sleep(LIMIT_SECONDS)
            return
        chunk = b"z" * (1 if path == "/trickle" else 65536)
        while time.monotonic() < deadline:
            self.wfile.write(chunk)
            if path == "/trickle":
                time.sleep(1)

    do_GET = answer
    do_POST = answer
    do_PUT = answer


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) == 3:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[1], sys.argv[2])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


main()
