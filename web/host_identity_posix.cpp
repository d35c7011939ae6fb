/*
 * Reads the interface list and the host name through POSIX calls, and converts between socket
 * addresses and bytes or text. A failed lookup gives an empty list or string, and no state is kept
 * between calls.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "web/host_identity.h"

namespace web {

std::vector<std::string> LocalIpv4Addresses() {
  std::vector<std::string> addresses;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return addresses;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // An interface without an address has a null ifa_addr, so that test must come before the
    // family is read.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) == nullptr) continue;
    // An address listed twice is kept at its first place, which preserves the system's order.
    if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) {
      addresses.emplace_back(text);
    }
  }
  // The texts are copied by now, so the system's list can go. The early return above has nothing
  // to free.
  freeifaddrs(list);
  return addresses;
}

std::string LocalHostName() {
  char name[256] = {};
  // One byte is held back so that a truncated name still ends in a zero.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace web

namespace web {

std::string Ipv4ListenAddress(bool anyAddress, int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port goes in network byte order: 8470 is 0x2116 and is stored as 0x21, 0x16.
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(anyAddress ? INADDR_ANY : INADDR_LOOPBACK);
  // The length is passed explicitly because the structure contains zero bytes.
  return std::string(reinterpret_cast<const char*>(&address), sizeof address);
}

std::string AddressText(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address == nullptr) return "?";
  if (address->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address->sa_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
              sizeof text);
  } else {
    return "?";
  }
  return text;
}

}  // namespace web
