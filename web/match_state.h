// What the web pages and the API show of the program: a small copy the frame hands
// over whenever something in it changed.
#pragma once

#include <cstdint>
#include <string>

namespace web {

struct TeamState {
  std::string name;  // UTF-8
  std::int32_t score = 0;
  bool victory = false;

  bool operator==(const TeamState&) const = default;
};

struct MatchState {
  // "menu", "timer", "settings", "credits" or "network": the screen the window shows.
  std::string screen = "menu";
  // On the timer screen: "ready" (stopped at the reset time), "countdown" (the start
  // countdown), "running", "paused" (stopped part-way) or "timeUp" (at zero).
  std::string phase = "ready";
  std::int32_t remainingMs = 0;
  std::string clock = "00:00";  // MM:SS as the window shows it
  int countdown = 0;            // 5 to 1 during the start countdown, else 0
  bool redOnLeft = true;
  TeamState red;
  TeamState blue;

  bool operator==(const MatchState&) const = default;
};

// Whether the pages would show anything different: all but the milliseconds, which
// move every frame while the clock runs (the shown MM:SS moves once a second).
bool ShowsTheSame(const MatchState& a, const MatchState& b);

// The state as the API's JSON object; `sequence` counts the changes published.
std::string StateJson(const MatchState& state, std::uint64_t sequence);

}  // namespace web
