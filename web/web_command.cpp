/*
 * Turns a command name and a raw query into either a checked command or a refusal with a status
 * and a text. ParseCommand settles the name first, giving 404 for an unknown one, then fetches
 * each parameter through QueryValue and answers 400 when one is missing or unsuitable.
 */
#include "web/web_command.h"

#include <array>

namespace web {

namespace {

// Gives 0 to 15, or -1 for a character that is no hex digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding with '+' as a space, as forms send it; nullopt for a broken escape.
std::optional<std::string> Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both digits must be there: in "red%2" the percent sign is at 3 and the size is 5, so 3 + 2
      // reaches the end and the text is refused.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // For "%72" this is 7 * 16 + 2 = 114, the letter "r".
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<Team> TeamNamed(std::string_view name) {
  if (name == "red") return Team::kRed;
  if (name == "blue") return Team::kBlue;
  return std::nullopt;
}

ParsedCommand Refused(int status, std::string error) {
  ParsedCommand parsed;
  parsed.status = status;
  parsed.error = std::move(error);
  return parsed;
}

ParsedCommand Accepted(const Command& command) {
  ParsedCommand parsed;
  parsed.command = command;
  return parsed;
}

}  // namespace

std::optional<std::string> QueryValue(std::string_view query, std::string_view key) {
  while (!query.empty()) {
    const std::size_t end = query.find('&');
    const std::string_view pair = query.substr(0, end);
    // The rest is cut off before any `continue`, so the loop always moves on and ends.
    query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
    const std::size_t equals = pair.find('=');
    // Splitting comes before decoding, so an escaped "&" or "=" stays part of the name or value.
    const std::optional<std::string> name = Decode(pair.substr(0, equals));
    // A name with a broken escape is skipped like one that does not match.
    if (!name || *name != key) continue;
    if (equals == std::string_view::npos) return std::string{};
    // The first match decides, even if its value is broken; later pairs are not tried.
    return Decode(pair.substr(equals + 1));
  }
  return std::nullopt;
}

ParsedCommand ParseCommand(std::string_view name, std::string_view query) {
  // Toggle and reset ignore the query, and their team and delta are mere fillers.
  if (name == "toggle") return Accepted({CommandKind::kToggle, Team::kRed, 0});
  if (name == "reset") return Accepted({CommandKind::kReset, Team::kRed, 0});
  if (name != "score" && name != "victory") return Refused(404, "no such command");

  const std::optional<std::string> teamText = QueryValue(query, "team");
  if (!teamText) return Refused(400, "team= is missing (red or blue)");
  const std::optional<Team> team = TeamNamed(*teamText);
  if (!team) return Refused(400, "team= must be red or blue");
  if (name == "victory") return Accepted({CommandKind::kVictory, *team, 0});

  const std::optional<std::string> deltaText = QueryValue(query, "delta");
  if (!deltaText) return Refused(400, "delta= is missing (-5, -1, 1 or 5)");
  // "+1" arrives as "%2B1" from tools that write the sign.
  static constexpr std::array<std::pair<std::string_view, int>, 6> kDeltas = {
      {{"-5", -5}, {"-1", -1}, {"1", 1}, {"+1", 1}, {"5", 5}, {"+5", 5}}};
  // Comparing texts rather than parsing a number means that no value can overflow and that forms
  // such as "05" are refused.
  for (const auto& [text, delta] : kDeltas) {
    if (*deltaText == text) return Accepted({CommandKind::kScore, *team, delta});
  }
  return Refused(400, "delta= must be -5, -1, 1 or 5");
}

}  // namespace web
