// The commands the API takes, as parsed from a request's path and query, before any
// of them reaches the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace web {

enum class CommandKind { kToggle, kReset, kScore, kVictory };
enum class Team { kRed, kBlue };

struct Command {
  CommandKind kind = CommandKind::kToggle;
  Team team = Team::kRed;
  int delta = 0;  // kScore: -5, -1, 1 or 5
  bool operator==(const Command&) const = default;
};

// How the program answered a command: the HTTP status and a short English message.
struct CommandOutcome {
  int status = 200;
  std::string message;
};

struct ParsedCommand {
  std::optional<Command> command;
  std::string error;  // why there is none: for a 400 or 404 answer
  int status = 200;   // 404 for an unknown command, 400 for bad parameters
};

// `name` is what follows "/api/command/"; `query` is the raw query string (no '?').
ParsedCommand ParseCommand(std::string_view name, std::string_view query);

// The value of `key` in a raw query string, percent-decoded; nullopt when absent or
// badly encoded.
std::optional<std::string> QueryValue(std::string_view query, std::string_view key);

}  // namespace web
