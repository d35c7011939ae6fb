// The web server's settings in Network.ini beside Settings.dat (whose 528-byte format
// has no room for them): one "key = value" a line.
//   lan = on|off      listening on the local network (off: this computer only)
//   port = N          the port asked for (1024-65535)
//   pin = NNNNNN      the six digits commands need
// Lines may end in CRLF or LF; lines starting with '#' or ';' are comments. Keys and the
// words on/off are read in any letter case.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct NetworkSettings {
  bool lan = false;
  int port = 8470;
  std::string pin;
};

// Reads Network.ini. When it is missing (or holds no valid PIN), the values read are
// kept, a new PIN is drawn and the file is written. Lines it does not know are ignored;
// a bad value keeps its default. A Network.ini that cannot be read (a folder, a file
// too large to be one) is left alone: the new PIN then lives in memory only.
NetworkSettings LoadNetworkSettings();
// Writes Network.ini in one step a crash cannot leave half done. The operator's comments
// and lines it does not know stay as they were; the three values are written where they
// stood (once each), or added at the end. 0, or -1 on failure (the file then unchanged).
int SaveNetworkSettings(const NetworkSettings& network);
// Six digits from the system's random source; empty when that cannot be read.
std::string NewNetworkPin();
// The digits a PIN takes from random bytes, in order: a byte of 250 or more is skipped,
// so that each digit is equally likely; stops at six digits.
std::string NetworkPinFromBytes(std::span<const std::uint8_t> bytes);
