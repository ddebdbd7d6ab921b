#pragma once
// The registrar of the networking group of built-ins: the http_* requests
// and the network_* sockets and servers.

void InitNetworkingFunctions();
