// The program's web server: the audience display, the stream overlay, the referee's
// remote and the HTTP API. It runs on threads of its own; the frame never waits for it.
// The frame publishes the match state once a frame (copied only when it changed) and
// takes the commands waiting at the start of its update, answering each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "web/match_state.h"
#include "web/web_command.h"

namespace web {

inline constexpr int kDefaultPort = 8470;

struct ServerOptions {
  bool lan = false;  // false: this computer only (127.0.0.1)
  int port = kDefaultPort;
  std::string pin;  // six digits; commands need it
  // The data pack's web/ files, read once at the start; the fonts come from font/.
  std::string webFolder = "web/";
  // The match record as CSV text for /matches.csv (and the results page): false when
  // there is none. Called on the server's thread at each request.
  std::function<bool(std::string& csv)> readMatches;
};

// Starts (or starts again with new options) the server. A taken port: the next free
// one of the following 100. False, with LastError() saying why, when none could be
// opened; the program goes on without it.
bool Start(const ServerOptions& options);
void Stop();
bool IsRunning();
int Port();  // the port listened on, 0 when not running
bool LanOn();
std::string LastError();

// This computer's own IPv4 addresses, loopback left out.
std::vector<std::string> HostAddresses();

// From the frame: hands the state to the pages when it differs from the last one.
void Publish(const MatchState& state);

struct PendingCommand {
  std::uint64_t id = 0;
  Command command;
};
// From the frame: the commands that came in since the last call, oldest first. Each must
// be answered with Answer(); one left unanswered for 2 s is answered 503 by the server.
std::vector<PendingCommand> TakeCommands();
void Answer(std::uint64_t id, const CommandOutcome& outcome);
// Commands received and not yet answered (for tests and diagnostics).
std::size_t CommandsWaiting();

}  // namespace web
