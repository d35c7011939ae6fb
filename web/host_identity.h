// This computer's name and addresses, as the network screen shows them and the Host
// check accepts them. One implementation per platform.
#pragma once

#include <string>
#include <vector>

namespace web {

// IPv4 addresses of the interfaces that are up, loopback left out, in the system's order.
std::vector<std::string> LocalIpv4Addresses();
// The computer's own name (lower case), empty when it has none.
std::string LocalHostName();

}  // namespace web

struct sockaddr;

namespace web {

// An IPv4 socket address (struct sockaddr_in) for 127.0.0.1 or, with `anyAddress`, for
// every interface, on `port`; as bytes, so that callers need no system header.
std::string Ipv4ListenAddress(bool anyAddress, int port);
// A client's address as text ("192.168.1.20", "::1"); "?" for a family we do not know.
std::string AddressText(const sockaddr* address);

}  // namespace web
