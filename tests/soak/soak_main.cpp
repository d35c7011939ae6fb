// A long unattended run of the whole program on the headless kit: a scripted operator
// plays matches, edits the settings and visits the credits for hours of virtual time,
// while live kit handles, the process's memory and the playing sounds are watched.
//
//   quillmoor_soak [--minutes N] [--report-minutes M] [--seed S]
//
// Exit code 0 when every check held.
#include <time.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/quillmoor_main.h"
#include "core/live_handles.h"
#include "kit/headless.h"
#include "kit/input.h"
#include "kit/sound.h"
#include "kit/text.h"
#include "kit/window.h"
#include "scenes/game.h"
#include "settings/settings.h"
#include "sound/sound_system.h"
#include "support/process_memory.h"
#include "support/temp_folder.h"
#include "widgets/drop_down_list.h"

namespace {

namespace fs = std::filesystem;
using kit::headless::Harness;
using kit::headless::Input;
using kit::headless::SoundAction;

// AddressSanitizer keeps freed memory in quarantine (up to 256 MB), so the process
// grows there however flat the program is: its figures are shown but not judged.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFreedMemoryIsHeldBack = true;
#else
constexpr bool kFreedMemoryIsHeldBack = false;
#endif

struct Options {
  int minutes = 600;
  int reportMinutes = 60;
  unsigned seed = 20261216;
};

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const int value = std::atoi(argv[i + 1]);
    if (name == "--minutes" && value > 0) {
      o.minutes = value;
    } else if (name == "--report-minutes" && value > 0) {
      o.reportMinutes = value;
    } else if (name == "--seed") {
      o.seed = static_cast<unsigned>(value);
    } else {
      return false;
    }
  }
  return argc % 2 == 1;
}

struct HandleCounts {
  int images = 0, fonts = 0, fields = 0, sounds = 0;
  bool operator==(const HandleCounts&) const = default;
  std::string Describe() const {
    char text[96];
    std::snprintf(text, sizeof text, "images %d, fonts %d, text fields %d, sounds %d", images,
                  fonts, fields, sounds);
    return text;
  }
};

HandleCounts LiveHandles() {
  return {kit::detail::LiveImageCount(), kit::detail::LiveFontHandleCount(),
          kit::detail::LiveTextFieldCount(), kit::detail::LoadedSoundCount()};
}

// <chrono> cannot be compiled with the program's character set.
double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Screen spots the operator uses.
struct Spot {
  int x, y;
};
constexpr Spot kMenuTimer{320, 250}, kMenuConfig{300, 280}, kMenuExit{300, 310};
constexpr Spot kTop{25, 10}, kYes{200, 265}, kNo{435, 265}, kOk{320, 265};
constexpr Spot kStart{490, 42}, kReset{580, 42}, kAllReset{320, 267};
constexpr Spot kCountdownOn{525, 10}, kCountdownOff{555, 10};
constexpr Spot kVictory1{20, 270}, kVictory2{620, 270};
constexpr Spot kName1{150, 304}, kName2{480, 304};
constexpr Spot kSave{320, 430}, kRedLeft{220, 355}, kRedRight{420, 355};
constexpr Spot kNowhere{600, 400};
constexpr Spot kScoreButtons[8] = {{40, 465},  {120, 465}, {200, 465}, {280, 465},
                                   {360, 465}, {440, 465}, {520, 465}, {600, 465}};

class Operator {
 public:
  Operator(Harness& h, const Options& o) : h_(h), options_(o), rng_(o.seed) {}

  void Begin() {
    startClock_ = h_.Clock();
    lastReportClock_ = startClock_;
    wallStart_ = WallSeconds();
    h_.OnPresent([this](const kit::headless::Frame&) { OnPresent(); });
    Printf("start: clock %08X, %d minutes, report every %d, seed %u\n", startClock_,
           options_.minutes, options_.reportMinutes, options_.seed);
  }

  // Whether every check held; `endedByCredits`: the program ended itself.
  bool Report(bool endedByCredits) const {
    bool ok = failures_.empty() && endedByCredits && ending_;
    for (const std::string& f : failures_) Printf("FAIL: %s\n", f.c_str());
    if (!endedByCredits || !ending_) Printf("FAIL: the run did not end through the credits\n");
    if (rss_.size() >= 3) {
      const long growth = rss_.back() - rss_[1];
      Printf("RSS from the second report to the last: %+ld KiB\n", growth);
      if (growth > kRssToleranceKiB && !kFreedMemoryIsHeldBack) {
        Printf("FAIL: memory grew by %ld KiB after warm-up\n", growth);
        ok = false;
      }
    }
    Printf("scenarios: %d matches, %d settings visits, %d credits visits; %d handle checks\n",
           matches_, configVisits_, creditVisits_, handleChecks_);
    return ok;
  }

 private:
  static constexpr long kRssToleranceKiB = 4096;

  // One action of the script: run after a number of presents, or once the clock has
  // moved on by a number of milliseconds.
  struct Act {
    bool byClock;
    std::uint32_t frames;
    std::function<std::uint32_t()> ms;  // asked when the wait begins
    std::function<void(Input&)> run;
  };

  __attribute__((format(printf, 1, 2))) static void Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
  }

  std::uint32_t Elapsed() const { return h_.Clock() - startClock_; }
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Pick(1, 100) <= percent; }

  void Fail(const std::string& what) {
    if (failures_.size() < 50) {
      char at[32];
      std::snprintf(at, sizeof at, " (at %.1f min)", Elapsed() / 60000.0);
      failures_.push_back(what + at);
    }
  }

  // --- the scheduler ---

  void OnPresent() {
    DigestSoundLog();
    if (h_.Clock() - lastReportClock_ >=
        static_cast<std::uint32_t>(options_.reportMinutes) * 60000u) {
      lastReportClock_ += static_cast<std::uint32_t>(options_.reportMinutes) * 60000u;
      PrintReport();
    }
    if (!busy_ && !ending_) PlanNextScenario();
  }

  void Then(int frames, std::function<void(Input&)> run) {
    acts_.push_back(
        {false, static_cast<std::uint32_t>(frames < 1 ? 1 : frames), nullptr, std::move(run)});
  }
  void AfterMs(std::function<std::uint32_t()> ms) {
    acts_.push_back({true, 0, std::move(ms), [](Input&) {}});
  }
  void AfterMs(std::uint32_t ms) {
    AfterMs([ms] { return ms; });
  }
  void RunNext() {
    if (acts_.empty()) {
      busy_ = false;
      return;
    }
    Act act = std::move(acts_.front());
    acts_.pop_front();
    auto step = [this, run = std::move(act.run)](Input& in) {
      run(in);
      RunNext();
    };
    if (act.byClock) {
      h_.AtTime(h_.Clock() + act.ms(), std::move(step));
    } else {
      h_.AtFrame(h_.PresentCount() + static_cast<int>(act.frames), std::move(step));
    }
  }

  // --- input building blocks ---

  void Move(int frames, Spot s) {
    Then(frames, [s](Input& in) { in.MouseMove(s.x, s.y); });
  }
  void Click(int frames, Spot s) {
    Then(frames, [s](Input& in) {
      in.MouseMove(s.x, s.y);
      in.MouseDown(kit::kMouseLeft);
    });
    Then(1, [](Input& in) { in.MouseUp(kit::kMouseLeft); });
  }
  void Tap(int frames, int key) {
    Then(frames, [key](Input& in) { in.KeyDown(key); });
    Then(1, [key](Input& in) { in.KeyUp(key); });
  }
  // The yes/no question of "top": sometimes "いいえ" first, then "top" again and "はい".
  void LeaveByTop() {
    if (Chance(30)) {
      Click(3, kTop);
      Click(5, kNo);
      Move(2, kNowhere);
    }
    Click(3, kTop);
    Click(5, kYes);
    Move(2, kNowhere);
  }
  void Check(int frames, std::function<void()> check) {
    Then(frames, [check = std::move(check)](Input&) { check(); });
  }
  void ExpectNotPlaying(const std::string& suffix, const char* when) {
    Check(2, [this, suffix, when] {
      for (const std::string& path : PlayingPaths()) {
        if (EndsWith(path, suffix)) Fail(path + " playing " + when);
      }
    });
  }

  // --- scenarios; each starts and ends on the settled menu ---

  void PlanNextScenario() {
    busy_ = true;
    if (Elapsed() >= static_cast<std::uint32_t>(options_.minutes) * 60000u) {
      PlanEnd();
    } else {
      // The menu's first fade-in and start-up sound, once.
      if (round_ == 0) Then(60, [](Input&) {});
      // A fixed first round, after which the menu's handles are the baseline.
      const int kind = round_ < 3 ? round_ : Pick(0, 9);
      if (kind == 0 || kind >= 5) {
        PlanMatch();
      } else if (kind == 1 || kind == 3) {
        PlanConfig();
      } else {
        PlanCredits();
      }
      ++round_;
      PlanBackOnMenu();
    }
    RunNext();
  }

  void ChooseOnMenu(Spot item) {
    if (Chance(50)) {
      Click(2, item);
    } else {
      // Hovering selects the item; Enter chooses it.
      Move(2, item);
      Move(2, kNowhere);
      Tap(2, kit::key::kEnter);
    }
  }

  void PlanMatch() {
    ++matches_;
    ChooseOnMenu(kMenuTimer);
    Move(2, kNowhere);
    // The fade and the loading.
    Then(40, [](Input&) {});
    if (Chance(50)) {
      PlanDigitLists();
      // A new reset time takes over the clock on a reset.
      Tap(2, kit::key::kR);
    }
    // The lists show the reset time of this visit, loaded or chosen.
    Check(1, [this] {
      visitResetMs_ = static_cast<std::uint32_t>(
          ((10 * minuteTensList.selected + minuteUnitsList.selected) * 60 +
           10 * secondTensList.selected + secondUnitsList.selected) *
          1000);
    });
    const bool countdown = Chance(50);
    Click(3, countdown ? kCountdownOn : kCountdownOff);
    Move(2, kNowhere);
    if (Chance(50)) {
      Tap(3, kit::key::kSpace);
    } else {
      Click(3, kStart);
      Move(2, kNowhere);
    }
    AfterMs(countdown ? 5600u : 100u);
    // A few things while the clock runs.
    const int actions = Pick(1, 4);
    for (int i = 0; i < actions; ++i) {
      switch (Pick(0, 3)) {
        case 0:
          for (int n = Pick(1, 4); n > 0; --n) {
            Click(3, kScoreButtons[Pick(0, 7)]);
          }
          Move(2, kNowhere);
          break;
        case 1: {
          const bool first = Chance(50);
          Click(3, first ? kName1 : kName2);
          Move(2, kNowhere);
          static const char* const kNames[] = {"Red", "Blue", "\xE8\xA1\xA8 team", "Quillmoor A",
                                               "\xE8\xB5\xA4\xE7\x8E\x8B"};
          const std::string typed = kNames[Pick(0, 4)];
          Then(2, [typed](Input& in) { in.TypeText(typed); });
          Tap(2, kit::key::kEnter);
          break;
        }
        case 2:
          // Pause, hear no music, go on.
          Tap(3, kit::key::kSpace);
          ExpectNotPlaying("sound/bgm.mp3", "while the clock is paused");
          AfterMs(static_cast<std::uint32_t>(Pick(200, 3000)));
          Tap(1, kit::key::kSpace);
          break;
        default:
          Click(3, Chance(50) ? kVictory1 : kVictory2);
          Move(2, kNowhere);
          break;
      }
    }
    if (Chance(60)) {
      // Run out: the clock stops by itself and the music with it.
      AfterMs([this] { return visitResetMs_ + 2000; });
      ExpectNotPlaying("sound/bgm.mp3", "after time up");
    } else if (Chance(50)) {
      Tap(3, kit::key::kR);
      ExpectNotPlaying("sound/bgm.mp3", "after R");
    } else {
      Click(3, kReset);
      Move(2, kNowhere);
      ExpectNotPlaying("sound/bgm.mp3", "after the reset button");
    }
    if (Chance(60)) {
      Click(3, Chance(50) ? kVictory1 : kVictory2);
      Move(2, kNowhere);
      AfterMs(static_cast<std::uint32_t>(Pick(500, 4000)));
    }
    if (Chance(30)) {
      // AllReset acts while the button is held over it.
      Move(3, kAllReset);
      Then(1, [](Input& in) { in.MouseDown(kit::kMouseLeft); });
      Then(3, [](Input& in) { in.MouseUp(kit::kMouseLeft); });
      Move(1, kNowhere);
      ExpectNotPlaying("sound/bgm.mp3", "after AllReset");
      ExpectNotPlaying("sound/victory.mp3", "after AllReset");
    }
    LeaveByTop();
  }

  // Picks a short reset time in the four digit lists: hovering opens a list, a click
  // on a row chooses it.
  void PlanDigitLists() {
    const int digits[4] = {0, 0, Pick(1, 3), Pick(0, 9)};
    DropDownList* const lists[4] = {&minuteTensList, &minuteUnitsList, &secondTensList,
                                    &secondUnitsList};
    for (int i = 0; i < 4; ++i) {
      DropDownList* list = lists[i];
      const int digit = digits[i];
      Then(3, [list](Input& in) { in.MouseMove(list->x + list->width / 2, list->y + 10); });
      Then(2, [list, digit](Input& in) {
        const int h = list->rowHeight;
        int y = list->y + (digit + 1) * h + h / 2;
        if (static_cast<int>(list->items.size()) >= list->visibleRows) {
          // The window shows rows from `scroll`; a chosen digit above or below it is
          // left as it is (the operator just takes the nearest row shown).
          int row = digit - list->scroll;
          if (row < 0) row = 0;
          if (row >= list->visibleRows) row = list->visibleRows - 1;
          y = list->y + (row + 2) * h + h / 2;
        }
        in.MouseMove(list->x + list->width / 2, y);
        in.MouseDown(kit::kMouseLeft);
      });
      Then(1, [](Input& in) { in.MouseUp(kit::kMouseLeft); });
      Move(1, kNowhere);
    }
  }

  void PlanConfig() {
    ++configVisits_;
    ChooseOnMenu(kMenuConfig);
    Move(2, kNowhere);
    Then(40, [](Input&) {});
    // The seconds of the reset time: a click on them, the old digits deleted, new ones.
    const int seconds = Pick(8, 40);
    Then(2, [this](Input& in) {
      const Spot s = SecondsSpot();
      in.MouseMove(s.x, s.y);
      in.MouseDown(kit::kMouseLeft);
    });
    Then(1, [](Input& in) {
      in.MouseUp(kit::kMouseLeft);
      in.MouseMove(kNowhere.x, kNowhere.y);
    });
    Tap(2, kit::key::kBackspace);
    Tap(1, kit::key::kBackspace);
    Then(1, [seconds](Input& in) { in.TypeText(std::to_string(seconds)); });
    Tap(2, kit::key::kEnter);
    Check(2, [this, seconds] {
      if (settings.resetSeconds != seconds) {
        Fail("the settings screen shows " + std::to_string(settings.resetSeconds) +
             " seconds after " + std::to_string(seconds) + " was typed");
      }
    });
    Click(3, Chance(50) ? kRedLeft : kRedRight);
    Move(2, kNowhere);
    if (Chance(20)) {
      // Full screen and back.
      Tap(3, kit::key::kF);
      Tap(3, kit::key::kW);
    }
    if (Chance(80)) {
      Click(3, kSave);
      Move(1, kNowhere);
      Click(5, kOk);
      Move(2, kNowhere);
    }
    LeaveByTop();
  }

  // Where the settings screen shows the seconds, measured as it measures: at size 20.
  static Spot SecondsSpot() {
    const int saved = kit::GetFontSize();
    kit::SetFontSize(20);
    const int x = 100 + kit::GetTextWidth("ResetTime: ", -1) + kit::GetTextWidth("00", -1) +
                  kit::GetTextWidth(":", -1) + kit::GetTextWidth("00", -1) / 2;
    kit::SetFontSize(saved);
    return {x, 260};
  }

  void PlanCredits() {
    ++creditVisits_;
    ChooseOnMenu(kMenuExit);
    Move(2, kNowhere);
    Then(Pick(30, 120), [](Input&) {});
    Tap(1, kit::key::kEscape);
  }

  void PlanBackOnMenu() {
    // The menu's fade-in and its sounds have settled by then.
    Then(90, [](Input&) {});
    Check(1, [this] {
      for (const std::string& path : PlayingPaths()) {
        if (!EndsWith(path, "menu_4.mp3") && !EndsWith(path, "enter.mp3") &&
            !EndsWith(path, "start.mp3")) {
          Fail(path + " playing on the menu");
        }
      }
      const HandleCounts now = LiveHandles();
      if (round_ == 3) {
        baseline_ = now;
        Printf("baseline on the menu after the first visits: %s\n", baseline_.Describe().c_str());
      } else if (round_ > 3) {
        ++handleChecks_;
        if (!(now == baseline_)) Fail("handles on the menu: " + now.Describe());
      }
    });
  }

  void PlanEnd() {
    ending_ = true;
    PrintReport();
    ChooseOnMenu(kMenuExit);
    Move(2, kNowhere);
    // The credits end the program after 151 frames.
  }

  // --- watching ---

  // Keeps the handle of each loaded sound and its path, and empties the kit's log so
  // that it does not grow over the hours.
  void DigestSoundLog() {
    auto& log = kit::detail::SoundLog();
    for (const kit::headless::SoundEvent& e : log) {
      if (e.action == SoundAction::kLoad) soundPaths_[e.handle] = e.path;
      if (e.action == SoundAction::kRelease) soundPaths_.erase(e.handle);
      if (e.action == SoundAction::kPlay) ++plays_;
    }
    log.clear();
  }

  std::vector<std::string> PlayingPaths() {
    DigestSoundLog();
    std::vector<std::string> paths;
    for (const auto& [handle, path] : soundPaths_) {
      if (kit::IsSoundPlaying(handle)) paths.push_back(path);
    }
    if (!kit::detail::SoundVoicePositions(-1).empty()) paths.push_back("(a played file)");
    return paths;
  }

  void PrintReport() {
    const long rss = static_cast<long>(testing_support::ResidentMemoryKiB());
    rss_.push_back(rss);
    std::string playing;
    for (const std::string& path : PlayingPaths()) playing += (playing.empty() ? "" : ", ") + path;
    const double wall = WallSeconds() - wallStart_;
    Printf("%6.1f min: %s; RSS %ld KiB; playing [%s]; presents %d, plays %ld; wall %.1f s\n",
           Elapsed() / 60000.0, LiveHandles().Describe().c_str(), rss, playing.c_str(),
           h_.PresentCount(), plays_, wall);
  }

  Harness& h_;
  Options options_;
  std::mt19937 rng_;
  std::deque<Act> acts_;
  bool busy_ = false;
  bool ending_ = false;
  int round_ = 0;
  int matches_ = 0, configVisits_ = 0, creditVisits_ = 0, handleChecks_ = 0;
  long plays_ = 0;
  std::uint32_t visitResetMs_ = 0;
  std::uint32_t startClock_ = 0;
  std::uint32_t lastReportClock_ = 0;
  double wallStart_ = 0;
  HandleCounts baseline_;
  std::map<int, std::string> soundPaths_;
  std::vector<long> rss_;
  std::vector<std::string> failures_;
};

// A scratch working folder that sees the data pack and holds its own Settings.dat.
fs::path MakeWorkFolder() {
  const fs::path work = testing_support::MakeTempFolder("quillmoor-soak");
  if (work.empty()) return {};
  for (const char* dir : {"image", "sound", "font"}) {
    const fs::path source = fs::path(QUILLMOOR_PACK_DIR) / dir;
    if (fs::exists(source)) testing_support::ShowFolderAs(source, work / dir);
  }
  return work;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--minutes N] [--report-minutes M] [--seed S]\n", argv[0]);
    return 2;
  }
  const fs::path work = MakeWorkFolder();
  if (work.empty()) return 2;
  const fs::path previous = fs::current_path();
  fs::current_path(work);

  settings = DefaultSettings();
  settings.resetMinutes = 0;
  settings.resetSeconds = 20;
  std::snprintf(settings.musicPath, sizeof settings.musicPath, "%s", "sound/bgm.mp3");
  std::snprintf(settings.victorySoundPath, sizeof settings.victorySoundPath, "%s",
                "sound/victory.mp3");
  if (SaveSettings() != 0) return 2;
  settings = DefaultSettings();

  bool ok = true;
  {
    Harness harness;
    // The clock wraps during the run: at its middle, or after 20 minutes.
    const std::uint32_t wrapAfterMs =
        std::min<std::uint32_t>(static_cast<std::uint32_t>(options.minutes) * 30000u, 1200000u);
    harness.SetClock(0u - wrapAfterMs);
    // A safety net well above the 30 presents of a second.
    const int presentLimit = options.minutes * 60 * 40 + 10000;
    harness.SetPresentLimit(presentLimit);
    harness.AnswerMessageBoxes({kit::kAnswerNo});
    Operator op(harness, options);
    op.Begin();
    const int rc = QuillmoorMain();
    std::printf("QuillmoorMain returned %d after %d presents\n", rc, harness.PresentCount());
    ok = op.Report(harness.PresentCount() < presentLimit) && rc == 0;
  }
  fs::current_path(previous);
  std::error_code ec;
  fs::remove_all(work, ec);
  std::printf("%s\n", ok ? "soak passed" : "soak FAILED");
  return ok ? 0 : 1;
}
