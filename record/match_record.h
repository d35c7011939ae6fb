// Every match on record: Matches.csv in the working folder, a row a match, appended
// and never rewritten.
//
// A match opens when its clock starts from full time and is closed by AllReset, the
// next match's start, leaving the timer screen or the program's end; its row then holds
// the board as it stands. While it is open, its row (as "interrupted", closed at the last
// change) is kept in Matches.open, replaced whole at every change, so that a match cut
// off by a crash or a power cut is appended at the next start of the program. Rows that
// could not be appended stay in Matches.open too, ahead of the open match's, and go
// into Matches.csv with the next row that can be written.
//
// A file that cannot be written never stops the match: one line on standard error says
// so at once, and the operator is told in a message box when the timer screen is left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record/match_csv.h"

inline constexpr char kMatchesFile[] = "Matches.csv";
inline constexpr char kOpenMatchFile[] = "Matches.open";

// The board and the clock as the timer screen holds them.
struct MatchBoard {
  std::string teamNames[2];  // CP932
  std::int32_t scores[2] = {0, 0};
  int victoryTeam = 0;  // 0, 1 or 2
  bool team1Red = true;
  std::int32_t resetMs = 0;
  std::int32_t remainingMs = 0;
  bool running = false;
};

// Appends what Matches.open holds from an earlier run (a match cut off, rows not yet
// written). Called once as the program starts.
void RecoverInterruptedMatches();

// A match starts from full time (the one still open, if any, should be closed first).
void OpenMatch(const MatchBoard& board);
bool MatchIsOpen();
// The board of the open match, every frame; Matches.open is replaced when something
// that goes into its row changed (not for the clock merely counting on).
void NoteMatchBoard(const MatchBoard& board);
// Closes the open match with the board last noted; nothing when none is open.
void CloseMatch(const char* closedBy);

// What could not be written since the operator was last told, as the message to show
// them (CP932; empty when all went well); telling it clears it.
std::string TakeRecordTroubleNotice();

// Back to no open match and nothing to tell, for tests that run the program again in
// one process.
void ResetMatchRecord();
