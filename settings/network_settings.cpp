#include "settings/network_settings.h"

#include <random>
#include <sstream>

#include "record/record_files.h"

namespace {
constexpr char kFileName[] = "Network.ini";
}

std::string NewNetworkPin() {
  std::random_device source;
  std::uniform_int_distribution<int> digit(0, 9);
  std::string pin;
  for (int i = 0; i < 6; ++i) pin += static_cast<char>('0' + digit(source));
  return pin;
}

NetworkSettings LoadNetworkSettings() {
  NetworkSettings network;
  std::string text;
  if (record_files::ReadSmallFile(kFileName, 64 * 1024, text)) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      const auto equals = line.find('=');
      if (equals == std::string::npos) continue;
      auto trim = [](std::string s) {
        const auto b = s.find_first_not_of(" \t\r");
        const auto e = s.find_last_not_of(" \t\r");
        return b == std::string::npos ? std::string{} : s.substr(b, e - b + 1);
      };
      const std::string key = trim(line.substr(0, equals));
      const std::string value = trim(line.substr(equals + 1));
      if (key == "lan") network.lan = value == "on";
      if (key == "port") network.port = std::atoi(value.c_str());
      if (key == "pin" && value.size() == 6) network.pin = value;
    }
  }
  if (network.pin.empty()) {
    network.pin = NewNetworkPin();
    SaveNetworkSettings(network);
  }
  return network;
}

int SaveNetworkSettings(const NetworkSettings& network) {
  const std::string text = std::string("lan = ") + (network.lan ? "on" : "off") +
                           "\nport = " + std::to_string(network.port) + "\npin = " + network.pin +
                           "\n";
  return record_files::Replace(kFileName, text) == record_files::WriteFailure::kNone ? 0 : -1;
}
