// Which Host a request may name: this computer's own names and addresses only, so that
// a web page elsewhere cannot rebind a name of its own onto the timer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace web {

// The host part of a Host header, lower case, without its port and (for IPv6) its
// brackets; empty when the header is malformed (a bad port, stray characters).
std::string HostNameOf(std::string_view header);

// `allowed` holds lower-case names and addresses; "localhost", "127.0.0.1" and "::1" are
// always allowed.
bool HostAllowed(std::string_view header, const std::vector<std::string>& allowed);

}  // namespace web
