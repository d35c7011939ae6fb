// The web server's settings in Network.ini beside Settings.dat (whose 528-byte format
// has no room for them): one "key = value" a line.
//   lan = on|off      listening on the local network (off: this computer only)
//   port = N          the port asked for (1024-65535)
//   pin = NNNNNN      the six digits commands need
#pragma once

#include <string>

struct NetworkSettings {
  bool lan = false;
  int port = 8470;
  std::string pin;
};

// Reads Network.ini. When it is missing (or holds no valid PIN), the values read are
// kept, a new PIN is drawn and the file is written. Lines it does not know are ignored;
// a bad value keeps its default.
NetworkSettings LoadNetworkSettings();
// Writes Network.ini in one step a crash cannot leave half done. 0, or -1 on failure.
int SaveNetworkSettings(const NetworkSettings& network);
// Six digits from the system's random source.
std::string NewNetworkPin();
