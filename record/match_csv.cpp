/*
 * Turns one match into one CSV line, and CSV text back into cells. FormatMatchRow builds the line
 * from left to right and sends the team names through TextCell, which hands the quoting on to
 * CsvCell. MatchesFileStart supplies the header, whose 13 columns must stay in the order in which
 * FormatMatchRow writes its cells. ParseCsv undoes the quoting but leaves an apostrophe added by
 * TextCell in place. Nothing here opens a file or keeps state between calls.
 */
#include "record/match_csv.h"

#include <cstdio>

#include "kit/encoding.h"

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

std::string Number(long long value) {
  // The longest value takes 20 characters with its sign, plus the terminator.
  char text[24];
  std::snprintf(text, sizeof text, "%lld", value);
  return text;
}

}  // namespace

std::string MatchesFileStart() {
  return std::string(kByteOrderMark) +
         "Started,Closed,Closed by,Clock,Reset time (s),Time run (s),Team 1,Team 1 score,"
         "Team 1 side,Team 2,Team 2 score,Team 2 side,V\r\n";
}

std::string FormatLocalTime(const kit::LocalDateTime& t) {
  // The sign is printed apart from the size, so an offset under an hour keeps it: -30 gives '-',
  // 00 and 30.
  const int offset = t.utcOffsetMinutes < 0 ? -t.utcOffsetMinutes : t.utcOffsetMinutes;
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month,
                t.day, t.hour, t.minute, t.second, t.utcOffsetMinutes < 0 ? '-' : '+', offset / 60,
                offset % 60);
  return text;
}

std::string CsvCell(std::string_view utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(utf8);
  std::string cell = "\"";
  for (char c : utf8) {
    if (c == '"') cell += '"';
    cell += c;
  }
  cell += '"';
  return cell;
}

std::string TextCell(std::string_view utf8) {
  if (!utf8.empty() && std::string_view("=+-@\t\r").find(utf8.front()) != std::string_view::npos) {
    return CsvCell("'" + std::string(utf8));
  }
  return CsvCell(utf8);
}

std::string FormatMatchRow(const MatchRow& row) {
  static const char* const kSides[2] = {"red", "blue"};
  // Whole seconds run, rounded down: the reset time less the seconds the clock showed.
  const std::int32_t run = row.timeRunMs < 0 ? 0 : row.timeRunMs;
  std::string line;
  line += FormatLocalTime(row.started) + ',';
  line += FormatLocalTime(row.closed) + ',';
  line += CsvCell(row.closedBy) + ',';
  line += std::string(row.clockRanOut ? "ran out" : "stopped early") + ',';
  line += Number(row.resetMs / 1000) + ',';
  line += Number(run / 1000) + ',';
  for (int team = 0; team < 2; ++team) {
    line += TextCell(kit::Cp932ToUtf8(row.teamNames[team])) + ',';
    line += Number(row.scores[team]) + ',';
    // With team1Red true, team 0 compares true with true and is red, and team 1 compares false
    // with true and is blue; with it false they swap.
    line += std::string(kSides[(team == 0) == row.team1Red ? 0 : 1]) + ',';
  }
  // Any other value leaves the last cell empty, and the row still has its 13 columns.
  if (row.victoryTeam == 1 || row.victoryTeam == 2) line += "Team " + Number(row.victoryTeam);
  line += "\r\n";
  return line;
}

std::vector<std::vector<std::string>> ParseCsv(std::string_view text, bool* complete) {
  if (text.substr(0, 3) == kByteOrderMark) text.remove_prefix(3);
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string cell;
  bool quoted = false;
  bool rowStarted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') {
        cell += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else {
        quoted = false;
      }
      continue;
    }
    // A line end sets this too, so a blank line becomes a row of one empty cell.
    rowStarted = true;
    if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(cell));
      cell.clear();
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row.push_back(std::move(cell));
      cell.clear();
      rows.push_back(std::move(row));
      row.clear();
      rowStarted = false;
    } else {
      cell += c;
    }
  }
  // An unfinished last row is still returned below; this flag is what tells it from a finished
  // one. Empty text counts as complete.
  if (complete != nullptr) *complete = !quoted && !rowStarted;
  if (rowStarted || quoted) {
    row.push_back(std::move(cell));
    rows.push_back(std::move(row));
  }
  return rows;
}
