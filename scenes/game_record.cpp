// What the timer screen hands the match record.
#include "scenes/game.h"
#include "settings/settings.h"

MatchBoard Game::RecordBoard() const {
  MatchBoard board;
  board.teamNames[0] = teamNames[0];
  board.teamNames[1] = teamNames[1];
  board.scores[0] = score1;
  board.scores[1] = score2;
  // ToggleVictory leaves at most one flag at 1; with neither set the board carries 0.
  board.victoryTeam = victory1 == 1 ? 1 : (victory2 == 1 ? 2 : 0);
  board.team1Red = settings.redOnLeft == 1;
  board.resetMs = resetMs;
  // The stored value, not a fresh reading of the timer.
  board.remainingMs = remainingMs;
  board.running = running;
  return board;
}
