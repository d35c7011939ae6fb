/*
 * Links the web server to the frame loop in both directions. ApplyWebCommands takes the queued
 * commands, carries them out through the press and score methods of Game and answers each by its
 * id; PublishWebState copies the current screen into the shared state and publishes it. The start
 * countdown blocks inside a single press, so a hook set by StartWebInterface publishes and refuses
 * commands while it lasts.
 */
#include "app/web_bridge.h"

#include <cstdio>

#include "kit/encoding.h"
#include "scenes/game.h"
#include "scenes/network.h"
#include "settings/network_settings.h"
#include "settings/settings.h"
#include "web/web_server.h"

namespace {

// The teams as last seen on the timer screen: the pages keep showing them elsewhere.
web::MatchState shown;
// The port whose address was printed last, 0 for none.
int printedPort = 0;

// Printed at the start and again whenever the server moves to another port (started
// anew from the network screen).
void PrintAddressIfNew() {
  const int port = web::Port();
  if (port == printedPort) return;
  // Port 0 is remembered as well, so a server that goes from 8080 to 0 and back to 8080 has its
  // address printed again.
  printedPort = port;
  if (port == 0) return;
  std::printf("quillmoor: audience display at http://127.0.0.1:%d/\n", port);
  std::fflush(stdout);
}

const char* ScreenName(SceneId id) {
  switch (id) {
    case SceneId::Game:
      return "timer";
    case SceneId::Config:
      return "settings";
    case SceneId::End:
      return "credits";
    case SceneId::Network:
      return "network";
    case SceneId::Menu:
    case SceneId::None:
      break;
  }
  return "menu";
}

// Null also while a change of screen is pending: the manager deletes currentScene at its next
// Update, so a command would act on a scene about to go. The cast relies on SceneMgr changing
// currentId and currentScene together.
Game* TimerScreen(SceneMgr& manager) {
  if (manager.currentId != SceneId::Game || manager.nextScene != SceneId::None) return nullptr;
  return static_cast<Game*>(manager.currentScene);
}

// The order of the tests matters: a clock at 0 reads timeUp even if running is still set. With
// resetMs 60000, a stopped clock is ready at 60000 and paused at 59000.
const char* PhaseOf(const Game& game) {
  if (game.countdownDigit != 0) return "countdown";
  if (game.remainingMs == 0) return "timeUp";
  if (game.running) return "running";
  return game.remainingMs == game.resetMs ? "ready" : "paused";
}

// The game counts by side and the pages by colour, so the teams are swapped here when red is on
// the right: with redOnLeft 0, team 2 fills state.red.
void Describe(const Game& game, web::MatchState& state) {
  state.screen = "timer";
  state.phase = PhaseOf(game);
  state.remainingMs = game.remainingMs;
  state.clock = game.timeText;
  state.countdown = game.countdownDigit;
  state.redOnLeft = settings.redOnLeft == 1;
  web::TeamState team1{kit::Cp932ToUtf8(game.teamNames[0]), game.score1, game.victory1 == 1};
  web::TeamState team2{kit::Cp932ToUtf8(game.teamNames[1]), game.score2, game.victory2 == 1};
  state.red = state.redOnLeft ? std::move(team1) : std::move(team2);
  state.blue = state.redOnLeft ? std::move(team2) : std::move(team1);
}

// Team 1 is on the left; red is on the left when the settings say so.
int TeamNumber(web::Team team) {
  const bool redLeft = settings.redOnLeft == 1;
  // Blue with redOnLeft 0 compares false with false, which is equal, and gives team 1.
  return (team == web::Team::kRed) == redLeft ? 1 : 2;
}

const char* TeamWord(web::Team team) { return team == web::Team::kRed ? "red" : "blue"; }

bool StartsCountdown(const Game& game) {
  return !game.running && game.remainingMs == game.resetMs && game.countdownEnabled == 1;
}

void RefuseAll(const std::vector<web::PendingCommand>& commands, std::size_t from,
               const char* why) {
  for (std::size_t i = from; i < commands.size(); ++i) web::Answer(commands[i].id, {409, why});
}

// Answers first, then acts: the start countdown holds the frame for five seconds.
void Carry(Game& game, const web::PendingCommand& pending) {
  const web::Command& command = pending.command;
  switch (command.kind) {
    case web::CommandKind::kToggle:
      if (game.running) {
        web::Answer(pending.id, {200, "paused"});
      } else if (game.remainingMs == game.resetMs) {
        web::Answer(pending.id, {200, game.countdownEnabled == 1 ? "start countdown" : "started"});
      } else if (game.remainingMs != 0) {
        web::Answer(pending.id, {200, "resumed"});
      } else {
        // Refused without a press, as the clock has nothing left to run.
        web::Answer(pending.id, {409, "time is up: reset the clock first"});
        return;
      }
      game.PressStartOrPause();
      return;
    case web::CommandKind::kReset:
      game.PressReset();
      web::Answer(pending.id, {200, "reset"});
      return;
    case web::CommandKind::kScore: {
      const int team = TeamNumber(command.team);
      game.AddScore(team, command.delta);
      // Read back after the change, so the reply carries the score the game now holds, whatever it
      // made of delta.
      const int score = team == 1 ? game.score1 : game.score2;
      web::Answer(pending.id,
                  {200, std::string(TeamWord(command.team)) + " score " + std::to_string(score)});
      return;
    }
    case web::CommandKind::kVictory: {
      const int team = TeamNumber(command.team);
      game.PressVictory(team);
      const bool shownNow = (team == 1 ? game.victory1 : game.victory2) == 1;
      web::Answer(pending.id, {200, std::string(TeamWord(command.team)) +
                                        (shownNow ? " victory shown" : " victory hidden")});
      return;
    }
  }
}

// Each frame of the start countdown: the pages count along, and commands wait for no
// one (the window takes no input then either).
void DuringCountdown(Game& game) {
  RefuseAll(web::TakeCommands(), 0, "the start countdown is running");
  Describe(game, shown);
  web::Publish(shown);
  PrintAddressIfNew();
}

}  // namespace

void StartWebInterface() {
  startCountdownFrameHook = &DuringCountdown;
  if (!web::Start(WebServerOptions(LoadNetworkSettings()))) {
    std::fprintf(stderr, "quillmoor: the web interface did not start: %s\n",
                 web::LastError().c_str());
    return;
  }
  PrintAddressIfNew();
}

void StopWebInterface() {
  // Removed before the server stops, so that no countdown frame publishes to a stopped server.
  startCountdownFrameHook = nullptr;
  web::Stop();
  printedPort = 0;
}

void ApplyWebCommands(SceneMgr& manager) {
  const std::vector<web::PendingCommand> commands = web::TakeCommands();
  if (commands.empty()) return;
  Game* game = TimerScreen(manager);
  if (game == nullptr) {
    RefuseAll(commands, 0, "not on the timer screen");
    return;
  }
  for (std::size_t i = 0; i < commands.size(); ++i) {
    // Asked before Carry, because it concerns the state the press starts from.
    const bool countdown =
        commands[i].command.kind == web::CommandKind::kToggle && StartsCountdown(*game);
    // Refused before Carry, which does not return until the countdown is over: with four commands
    // and the toggle at index 1, those at 2 and 3 get their 409 at once.
    if (countdown) RefuseAll(commands, i + 1, "the start countdown is running");
    Carry(*game, commands[i]);
    // The rest of the batch is already answered; going on would carry out refused commands and
    // answer them twice.
    if (countdown) return;
  }
}

void PublishWebState(const SceneMgr& manager) {
  // Unlike TimerScreen, this ignores a pending change: the old scene is still the one just drawn,
  // and it still exists.
  if (manager.currentId == SceneId::Game) {
    Describe(*static_cast<const Game*>(manager.currentScene), shown);
  } else {
    shown.screen = ScreenName(manager.currentId);
  }
  web::Publish(shown);
  PrintAddressIfNew();
}
