/*
 * Reduces a Host header to a bare lower-case name, then looks for that name among the loopback
 * names and the caller's list. Malformed input becomes an empty string, which HostAllowed refuses
 * before it compares anything.
 */
#include "web/host_check.h"

#include <algorithm>

namespace web {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsPort(std::string_view text) {
  if (text.empty() || text.size() > 5) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

}  // namespace

std::string HostNameOf(std::string_view header) {
  std::string host;
  if (!header.empty() && header.front() == '[') {
    const std::size_t close = header.find(']');
    if (close == std::string_view::npos) return {};
    const std::string_view rest = header.substr(close + 1);
    // After the bracket only a port may follow: "[::1]:8470" leaves ":8470" and passes, "[::1]x"
    // leaves "x" and fails.
    if (!rest.empty() && (rest.front() != ':' || !IsPort(rest.substr(1)))) return {};
    for (const char c : header.substr(1, close - 1)) {
      const char l = Lower(c);
      // Hex digits, colons and dots only, so a zone suffix such as "%eth0" is refused.
      if (!((l >= '0' && l <= '9') || (l >= 'a' && l <= 'f') || l == ':' || l == '.')) return {};
      host += l;
    }
    return host;
  }
  const std::size_t colon = header.find(':');
  if (colon != std::string_view::npos && !IsPort(header.substr(colon + 1))) return {};
  // Without a colon the count is npos and substr takes the whole header.
  for (const char c : header.substr(0, colon)) {
    const char l = Lower(c);
    if (!IsNameCharacter(l)) return {};
    host += l;
  }
  // A name may end in the root's dot.
  if (!host.empty() && host.back() == '.') host.pop_back();
  return host;
}

bool HostAllowed(std::string_view header, const std::vector<std::string>& allowed) {
  const std::string host = HostNameOf(header);
  if (host.empty()) return false;
  if (host == "localhost" || host == "127.0.0.1" || host == "::1") return true;
  // The whole name must be equal, so "localhost.attacker.example" gains nothing from how it
  // begins.
  return std::find(allowed.begin(), allowed.end(), host) != allowed.end();
}

}  // namespace web
