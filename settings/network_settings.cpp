#include "settings/network_settings.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "record/record_files.h"
#include "settings/random_source.h"
#include "settings/settings_storage.h"

namespace {

constexpr char kFileName[] = "Network.ini";
// Three short lines and the operator's comments; anything larger is no file of ours.
constexpr std::size_t kMaxFileBytes = 64 * 1024;
constexpr int kPinDigits = 6;
constexpr int kLowestPort = 1024;
constexpr int kHighestPort = 65535;
// The first multiple of ten above 255 that a byte reaches: 250..255 would make
// 0..5 more likely than 6..9.
constexpr int kUnbiasedByteLimit = 250;

// Written at the top of a Network.ini the program makes, for the operator who opens it.
constexpr std::string_view kNewFileHeader[] = {
    "# Quillmoor's web server.",
    "#   lan = on|off      on: phones and tablets on the local network may connect",
    "#   port = N          the port asked for (1024-65535)",
    "#   pin = NNNNNN      the six digits the remote control needs",
};

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

enum class Key { kLan, kPort, kPin };
constexpr std::array<Key, 3> kKeys = {Key::kLan, Key::kPort, Key::kPin};

std::string_view KeyName(Key key) {
  switch (key) {
    case Key::kLan:
      return "lan";
    case Key::kPort:
      return "port";
    case Key::kPin:
    default:
      return "pin";
  }
}

struct Entry {
  Key key;
  std::string_view value;
};

// The lines of a file without their line ends (LF, or CRLF).
std::vector<std::string_view> SplitLines(std::string_view content) {
  std::vector<std::string_view> lines;
  while (!content.empty()) {
    const std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    content.remove_prefix(end + 1);
  }
  return lines;
}

// A "key = value" line of a key this program knows; nothing for comments, blank lines,
// lines without '=' and unknown keys.
std::optional<Entry> ParseLine(std::string_view line) {
  // Notepad starts a UTF-8 file with a byte order mark.
  if (line.starts_with(kUtf8ByteOrderMark)) line.remove_prefix(kUtf8ByteOrderMark.size());
  line = Trim(line);
  if (line.empty() || line.front() == '#' || line.front() == ';') return std::nullopt;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view name = Trim(line.substr(0, equals));
  for (const Key key : kKeys) {
    if (EqualsIgnoringCase(name, KeyName(key))) return Entry{key, Trim(line.substr(equals + 1))};
  }
  return std::nullopt;
}

std::optional<int> ParsePort(std::string_view value) {
  // Five digits reach 99999; more (leading zeros or not) are no port anyone meant.
  if (value.empty() || value.size() > 5) return std::nullopt;
  int port = 0;
  for (const char c : value) {
    if (!IsDigit(c)) return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port < kLowestPort || port > kHighestPort) return std::nullopt;
  return port;
}

bool IsValidPin(std::string_view value) {
  if (value.size() != kPinDigits) return false;
  for (const char c : value) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// A later valid line wins over an earlier one; a bad value changes nothing.
void Apply(const Entry& entry, NetworkSettings& network) {
  switch (entry.key) {
    case Key::kLan:
      if (EqualsIgnoringCase(entry.value, "on")) network.lan = true;
      if (EqualsIgnoringCase(entry.value, "off")) network.lan = false;
      break;
    case Key::kPort:
      if (const std::optional<int> port = ParsePort(entry.value)) network.port = *port;
      break;
    case Key::kPin:
      if (IsValidPin(entry.value)) network.pin = std::string(entry.value);
      break;
  }
}

std::string FormatEntry(Key key, const NetworkSettings& network) {
  std::string line(KeyName(key));
  line += " = ";
  switch (key) {
    case Key::kLan:
      line += network.lan ? "on" : "off";
      break;
    case Key::kPort:
      line += std::to_string(network.port);
      break;
    case Key::kPin:
      line += network.pin;
      break;
  }
  return line;
}

// The line end the file already uses; CRLF for a new one, which Windows' Notepad and
// every editor here read alike.
std::string_view LineEndOf(std::string_view content) {
  const std::size_t newline = content.find('\n');
  if (newline == std::string_view::npos || (newline > 0 && content[newline - 1] == '\r')) {
    return "\r\n";
  }
  return "\n";
}

std::string Rewrite(std::string_view old, bool fileExists, const NetworkSettings& network) {
  const std::string_view end = LineEndOf(old);
  std::string out;
  std::array<bool, kKeys.size()> written{};
  if (!fileExists) {
    for (const std::string_view line : kNewFileHeader) {
      out += line;
      out += end;
    }
  }
  for (const std::string_view line : SplitLines(old)) {
    const std::optional<Entry> entry = ParseLine(line);
    if (!entry) {
      out += line;
      out += end;
      continue;
    }
    bool& done = written[static_cast<std::size_t>(entry->key)];
    // A key given twice keeps its first place and loses its other lines, so that what the
    // file says is what was saved.
    if (done) continue;
    done = true;
    out += FormatEntry(entry->key, network);
    out += end;
  }
  for (const Key key : kKeys) {
    if (written[static_cast<std::size_t>(key)]) continue;
    out += FormatEntry(key, network);
    out += end;
  }
  return out;
}

}  // namespace

std::string NetworkPinFromBytes(std::span<const std::uint8_t> bytes) {
  std::string pin;
  for (const std::uint8_t byte : bytes) {
    if (pin.size() == kPinDigits) break;
    if (byte >= kUnbiasedByteLimit) continue;
    pin += static_cast<char>('0' + byte % 10);
  }
  return pin;
}

std::string NewNetworkPin() {
  std::string pin;
  // Six bytes are kept with a chance of (250/256)^6, about 87%; rounds of 16 make a
  // second round rare and a third practically never needed.
  for (int round = 0; round < 16 && pin.size() < kPinDigits; ++round) {
    std::array<std::uint8_t, 16> bytes;
    if (!random_source::Fill(bytes)) return {};
    pin += NetworkPinFromBytes(bytes);
  }
  if (pin.size() < kPinDigits) return {};
  pin.resize(kPinDigits);
  return pin;
}

NetworkSettings LoadNetworkSettings() {
  NetworkSettings network;
  std::string content;
  const bool read = record_files::ReadSmallFile(kFileName, kMaxFileBytes, content);
  if (read) {
    for (const std::string_view line : SplitLines(content)) {
      if (const std::optional<Entry> entry = ParseLine(line)) Apply(*entry, network);
    }
  }
  if (!network.pin.empty()) return network;
  network.pin = NewNetworkPin();
  if (network.pin.empty()) return network;
  // A name that exists but cannot be read is the operator's to sort out: never replaced.
  if (read ||
      settings_storage::InspectTarget(kFileName) == settings_storage::TargetState::kMissing) {
    SaveNetworkSettings(network);
  }
  return network;
}

int SaveNetworkSettings(const NetworkSettings& network) {
  // Nothing that could not be read back is written.
  if (!IsValidPin(network.pin) || network.port < kLowestPort || network.port > kHighestPort) {
    return -1;
  }
  std::string old;
  const bool read = record_files::ReadSmallFile(kFileName, kMaxFileBytes, old);
  const bool exists =
      read || settings_storage::InspectTarget(kFileName) != settings_storage::TargetState::kMissing;
  // A file that exists but cannot be read would lose what it holds.
  if (exists && !read) return -1;
  const std::string bytes = Rewrite(old, exists, network);
  return record_files::Replace(kFileName, bytes) == record_files::WriteFailure::kNone ? 0 : -1;
}
