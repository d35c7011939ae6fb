/*
 * Reads the adapters and the computer name through the Windows API, and converts between socket
 * addresses and bytes or text. Failed lookups give an empty list or string. The adapter list is
 * walked in two levels, since one adapter can hold several addresses.
 */
#include <iphlpapi.h>
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <vector>

#include "web/host_identity.h"

namespace web {

std::vector<std::string> LocalIpv4Addresses() {
  std::vector<std::string> addresses;
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  // Starting with the overflow code lets the loop make its first attempt.
  ULONG result = ERROR_BUFFER_OVERFLOW;
  // On overflow the call writes the size it needs into `size`, and the next pass grows the buffer
  // to that. Adapters can appear between two calls, so one retry may not be enough; after three
  // attempts the result is an empty list.
  for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    result = GetAdaptersAddresses(
        AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
        nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  if (result != NO_ERROR) return addresses;
  // The entries and the addresses they point to lie inside `buffer`, which must therefore stay
  // unchanged during the walk. There is no separate list to free.
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
       adapter = adapter->Next) {
    if (adapter->OperStatus != IfOperStatusUp || adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK) {
      continue;
    }
    for (auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
         unicast = unicast->Next) {
      const sockaddr* address = unicast->Address.lpSockaddr;
      if (address == nullptr || address->sa_family != AF_INET) continue;
      char text[INET_ADDRSTRLEN] = {};
      const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
      if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text) == nullptr) continue;
      // Leaves out loopback addresses that sit on an adapter of another type.
      if (std::string_view(text).starts_with("127.")) continue;
      if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) {
        addresses.emplace_back(text);
      }
    }
  }
  return addresses;
}

std::string LocalHostName() {
  char name[256] = {};
  DWORD size = sizeof name;
  // `size` goes in as the capacity and comes back as the length without the final zero, which the
  // string below relies on.
  if (!GetComputerNameExA(ComputerNameDnsHostname, name, &size)) return {};
  std::string lower(name, size);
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
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(anyAddress ? INADDR_ANY : INADDR_LOOPBACK);
  // The length is explicit because zero bytes in the structure would otherwise end the string
  // early.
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
