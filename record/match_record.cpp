/*
 * Holds the open match and the closed rows not yet written in memory, and mirrors both to
 * Matches.open so that they outlast the process. OpenMatch starts a match, NoteMatchBoard feeds it
 * the board, and CloseMatch turns it into a waiting row that AppendWaitingRows moves to
 * Matches.csv. RecoverInterruptedMatches has to run before the first match opens, because opening
 * one replaces the file it reads. Failed writes collect in a list until TakeRecordTroubleNotice
 * hands them over. The state is global and has no lock, so the calls belong on one thread.
 */
#include "record/match_record.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "kit/encoding.h"
#include "record/record_files.h"

namespace {

using record_files::WriteFailure;

// Matches.open holds a match and the rows that wait for Matches.csv: a few hundred bytes
// each. Anything larger is no file of ours.
constexpr std::size_t kOpenFileLimit = 4 << 20;

struct OpenMatchState {
  bool open = false;
  kit::LocalDateTime started;
  // Full time, taken from the clock's remaining time as the match opens; the time run is measured
  // from it.
  std::int32_t startResetMs = 0;
  bool ranOut = false;
  std::int32_t timeRunMs = 0;
  MatchBoard board;
};

struct Trouble {
  // Not a copy: the name must outlive the list, as the file name constants passed here do.
  const char* file;
  WriteFailure why;
};

OpenMatchState current;
// Rows closed but not yet in Matches.csv, in order.
std::string waitingRows;
std::vector<Trouble> troubles;

const char* EnglishReason(WriteFailure why) {
  switch (why) {
    case WriteFailure::kReadOnly:
      return "read-only";
    case WriteFailure::kDiskFull:
      return "the disk is full";
    case WriteFailure::kNotAFile:
      return "a folder or other non-file has that name";
    default:
      return "cannot be written";
  }
}

const char* JapaneseReason(WriteFailure why) {
  switch (why) {
    case WriteFailure::kReadOnly:
      return "読み取り専用です";
    case WriteFailure::kDiskFull:
      return "ディスクに空きがありません";
    case WriteFailure::kNotAFile:
      return "同じ名前のフォルダなどがあります";
    default:
      return "書き込めません";
  }
}

// Where the file is, as UTF-8: the working folder and the name.
std::string FullPathUtf8(const char* file) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::current_path(ec);
  // Without a working folder to name, the bare file name still serves the message.
  if (ec) return file;
  const std::u8string name = (folder / file).u8string();
  return std::string(name.begin(), name.end());
}

void NoteTrouble(const char* file, WriteFailure why) {
  if (why == WriteFailure::kNone) return;
  for (const Trouble& t : troubles) {
    // Each pair of file and reason is reported once until the notice is taken, however many saves
    // fail in between. The names are compared as text, not as pointers.
    if (std::string_view(t.file) == file && t.why == why) return;
  }
  troubles.push_back({file, why});
  std::fprintf(stderr, "quillmoor: cannot write the match record \"%s\": %s\n",
               FullPathUtf8(file).c_str(), EnglishReason(why));
}

MatchRow RowOf(const OpenMatchState& match, const char* closedBy) {
  MatchRow row;
  row.started = match.started;
  // The time of this call, so the row of a match still open carries the time of its latest save.
  row.closed = kit::LocalNow();
  row.closedBy = closedBy;
  row.clockRanOut = match.ranOut;
  row.resetMs = match.startResetMs;
  row.timeRunMs = match.timeRunMs;
  for (int team = 0; team < 2; ++team) {
    row.teamNames[team] = match.board.teamNames[team];
    row.scores[team] = match.board.scores[team];
  }
  row.team1Red = match.board.team1Red;
  row.victoryTeam = match.board.victoryTeam;
  return row;
}

// Matches.open as it should be now: the waiting rows, then the open match as it would
// read if the program stopped here.
void SaveOpenFile() {
  std::string content = waitingRows;
  if (current.open) content += FormatMatchRow(RowOf(current, kClosedByInterruption));
  // With nothing waiting and no match open the file goes away, so the next start finds nothing to
  // recover.
  if (content.empty()) {
    if (!record_files::Remove(kOpenMatchFile)) NoteTrouble(kOpenMatchFile, WriteFailure::kOther);
    return;
  }
  NoteTrouble(kOpenMatchFile, record_files::Replace(kOpenMatchFile, content));
}

// Tries to put the waiting rows into Matches.csv.
void AppendWaitingRows() {
  if (waitingRows.empty()) return;
  const WriteFailure result = record_files::Append(kMatchesFile, MatchesFileStart(), waitingRows);
  if (result == WriteFailure::kNone) {
    // Cleared only after a successful append; otherwise the next call tries all the rows again, in
    // order.
    waitingRows.clear();
  } else {
    NoteTrouble(kMatchesFile, result);
  }
}

// The clock's part of the row: whether it ran out, and the most it had run (R brings
// it back to full time, and the match keeps what it ran).
void TakeClock(const MatchBoard& board) {
  if (!board.running && board.remainingMs == 0) current.ranOut = true;
  const std::int64_t run = static_cast<std::int64_t>(current.startResetMs) -
                           static_cast<std::int64_t>(board.remainingMs);
  // Opened at 180000 with 170000 left, the run is 10000; once the clock is back at 180000 the run
  // is 0 and the stored 10000 stays.
  if (run > current.timeRunMs) {
    current.timeRunMs = static_cast<std::int32_t>(run);
  }
}

// What a row shows, apart from the clock counting on.
bool SameRow(const MatchBoard& a, const MatchBoard& b) {
  // The running flag is compared although no cell shows it: starting or stopping the clock then
  // saves the time run so far.
  return a.teamNames[0] == b.teamNames[0] && a.teamNames[1] == b.teamNames[1] &&
         a.scores[0] == b.scores[0] && a.scores[1] == b.scores[1] &&
         a.victoryTeam == b.victoryTeam && a.team1Red == b.team1Red && a.running == b.running;
}

bool IsRecordOfMatches(std::string_view content) {
  bool complete = false;
  const auto rows = ParseCsv(content, &complete);
  // One unfinished row or one wrong cell count refuses the whole text, so no part of it reaches
  // Matches.csv.
  if (!complete || rows.empty()) return false;
  for (const auto& row : rows) {
    if (row.size() != static_cast<std::size_t>(kMatchColumns)) return false;
  }
  return true;
}

}  // namespace

void RecoverInterruptedMatches() {
  std::string content;
  if (!record_files::ReadSmallFile(kOpenMatchFile, kOpenFileLimit, content)) return;
  if (!IsRecordOfMatches(content)) {
    std::fprintf(stderr, "quillmoor: \"%s\" holds no match rows; a new match replaces it\n",
                 FullPathUtf8(kOpenMatchFile).c_str());
    return;
  }
  waitingRows = content + waitingRows;
  AppendWaitingRows();
  // If the append failed, Matches.open is left alone, since it still holds these rows.
  if (waitingRows.empty()) SaveOpenFile();
}

void OpenMatch(const MatchBoard& board) {
  current = OpenMatchState{};
  current.open = true;
  current.started = kit::LocalNow();
  current.startResetMs = board.remainingMs;
  current.board = board;
  TakeClock(board);
  SaveOpenFile();
}

bool MatchIsOpen() { return current.open; }

void NoteMatchBoard(const MatchBoard& board) {
  if (!current.open) return;
  const bool ranOutBefore = current.ranOut;
  const bool changed = !SameRow(board, current.board);
  // Stored even when nothing is saved, so that CloseMatch works from the latest board and not from
  // the last saved one.
  current.board = board;
  TakeClock(board);
  if (changed || current.ranOut != ranOutBefore) SaveOpenFile();
}

void CloseMatch(const char* closedBy) {
  if (!current.open) return;
  waitingRows += FormatMatchRow(RowOf(current, closedBy));
  // The row is made before this clears the match, and the match is cleared before the save;
  // otherwise SaveOpenFile would add it again as interrupted.
  current = OpenMatchState{};
  AppendWaitingRows();
  SaveOpenFile();
}

std::string TakeRecordTroubleNotice() {
  if (troubles.empty()) return {};
  std::string text = "試合の記録を書き込めませんでした。\n";
  bool openFileFailed = false;
  for (const Trouble& t : troubles) {
    text += kit::Utf8ToCp932(FullPathUtf8(t.file)) + "\n（" + JapaneseReason(t.why) + "）\n";
    openFileFailed = openFileFailed || std::string_view(t.file) == kOpenMatchFile;
  }
  // Rows still waiting are promised for later only if Matches.open had no trouble of its own;
  // otherwise they exist in memory alone, and the text says they will be lost.
  if (!waitingRows.empty() && !openFileFailed) {
    text += "書き込めなかった試合は Matches.open に残してあり、次に書き込めたときに " +
            std::string(kMatchesFile) + " に加えます。";
  } else if (!waitingRows.empty()) {
    text += "書き込めなかった試合は、このプログラムを終えると失われます。";
  }
  troubles.clear();
  return text;
}

void ResetMatchRecord() {
  // Only memory is reset; the files stay as they are.
  current = OpenMatchState{};
  waitingRows.clear();
  troubles.clear();
}
