/*
 * Builds the JSON by appending to one string in a fixed field order, and compares two states for a
 * visible change. The state's text fields go through AppendString, so their content cannot break
 * the quoting; numbers and flags are written directly.
 */
#include <cstdio>

#include "web/match_state.h"

namespace web {

namespace {

// A JSON string: quotes, backslashes and control characters escaped; "<" too, so that
// the text can never close a script element it might be put into.
void AppendString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would count as below 0x20.
    // As unsigned they pass through unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || c == '<' || c == '>' || c == '&' || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

// The key is written without escaping, so it must be a plain literal.
void AppendTeam(std::string& out, const char* key, const TeamState& team) {
  out += '"';
  out += key;
  out += "\":{\"name\":";
  AppendString(out, team.name);
  out += ",\"score\":" + std::to_string(team.score);
  out += ",\"victory\":";
  out += team.victory ? "true" : "false";
  out += '}';
}

}  // namespace

bool ShowsTheSame(const MatchState& a, const MatchState& b) {
  // With the times made equal, the default comparison covers the rest, including fields added
  // later.
  MatchState withTime = b;
  withTime.remainingMs = a.remainingMs;
  return a == withTime;
}

std::string StateJson(const MatchState& state, std::uint64_t sequence) {
  std::string out = "{\"sequence\":" + std::to_string(sequence);
  out += ",\"screen\":";
  AppendString(out, state.screen);
  out += ",\"phase\":";
  AppendString(out, state.phase);
  out += ",\"remainingMs\":" + std::to_string(state.remainingMs);
  out += ",\"clock\":";
  AppendString(out, state.clock);
  out += ",\"countdown\":" + std::to_string(state.countdown);
  out += ",\"redOnLeft\":";
  out += state.redOnLeft ? "true" : "false";
  out += ',';
  AppendTeam(out, "red", state.red);
  out += ',';
  AppendTeam(out, "blue", state.blue);
  out += '}';
  return out;
}

}  // namespace web
