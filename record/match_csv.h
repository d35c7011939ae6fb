// The match record's spreadsheet form: one CSV row a match, UTF-8 with a byte-order
// mark, CRLF line ends, RFC 4180 quoting, read the same by Excel and LibreOffice.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/clock.h"

// What one row says of a match.
struct MatchRow {
  kit::LocalDateTime started;
  kit::LocalDateTime closed;
  const char* closedBy = "";  // one of the kClosedBy... words
  bool clockRanOut = false;
  std::int32_t resetMs = 0;
  std::int32_t timeRunMs = 0;
  std::string teamNames[2];  // CP932, as the screen holds them
  std::int32_t scores[2] = {0, 0};
  bool team1Red = true;
  int victoryTeam = 0;  // 0: no V; 1 or 2: that team's
};

inline constexpr char kClosedByAllReset[] = "AllReset";
inline constexpr char kClosedByNextMatch[] = "next match";
inline constexpr char kClosedByLeavingTimer[] = "left the timer";
inline constexpr char kClosedByProgramEnd[] = "program ended";
inline constexpr char kClosedByInterruption[] = "interrupted";

inline constexpr int kMatchColumns = 13;
// The byte-order mark and the header row, as a new file begins.
std::string MatchesFileStart();

// 2027-01-02T10:15:00+09:00
std::string FormatLocalTime(const kit::LocalDateTime& time);
// One cell, quoted when it holds a comma, a quote or a line end (quotes doubled).
std::string CsvCell(std::string_view utf8);
// A cell of free text: a spreadsheet would take one that starts with =, +, -, @, a tab
// or a carriage return as a formula; an apostrophe before it keeps it text.
std::string TextCell(std::string_view utf8);
// The row with its CRLF.
std::string FormatMatchRow(const MatchRow& row);

// The rows of CSV text (RFC 4180; a leading byte-order mark skipped, CRLF or LF line
// ends), each as its cells. `complete` tells whether the text ended at a row's end
// (not inside a quoted cell).
std::vector<std::vector<std::string>> ParseCsv(std::string_view text, bool* complete = nullptr);
