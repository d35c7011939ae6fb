// The web API against the window: each command does what the operator's key or button
// does, with the PIN, on the timer screen only; the state and the event stream follow
// what the window shows.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "kit/input.h"
#include "program_fixture.h"
#include "support/http_client.h"
#include "web/web_server.h"

namespace {

using kit::headless::Frame;
using testing_support::EventStreamClient;
using testing_support::HttpReply;
using testing_support::ProgramTest;

constexpr char kPinHeader[] = "X-Quillmoor-Pin: 123456\r\n";

bool ShowsCountdown(const Frame& f) { return f.Pixel(320, 10) == 0xE1E1FFu; }
bool OnTimerScreen(const Frame& f) { return f.Pixel(380, 10) == 0x18222Cu; }
// The banner and "TIME UP" in the area where the clock is otherwise.
int CountInClockArea(const Frame& f, std::uint32_t colour) {
  int n = 0;
  for (int y = 100; y < 200; y += 2) {
    for (int x = 40; x < 600; x += 2) n += f.Pixel(x, y) == colour;
  }
  return n;
}

class WebApiTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    LinkData("web");
    // Tests run side by side: each asks for a port of its own (a taken one moves on).
    std::ofstream("Network.ini") << "lan = off\nport = " << 20000 + getpid() % 30000
                                 << "\npin = 123456\n";
    // A Settings.dat of its own, as an operator has one, with the pack's victory sound.
    std::snprintf(settings.victorySoundPath, sizeof settings.victorySoundPath, "%s",
                  "sound/victory.mp3");
    ASSERT_EQ(SaveSettings(), 0);
  }

  static HttpReply Post(const std::string& target, const std::string& headers = kPinHeader) {
    return testing_support::Request(web::Port(), "POST", target, headers);
  }
  static std::string State() {
    return testing_support::Request(web::Port(), "GET", "/api/state").body;
  }

  // Sends the request from another thread and holds this frame until the server has
  // it waiting for the program (or has answered it itself).
  static std::future<HttpReply> SendDuringFrame(std::function<HttpReply()> send) {
    std::future<HttpReply> reply = std::async(std::launch::async, std::move(send));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (web::CommandsWaiting() == 0 &&
           reply.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline) {
    }
    return reply;
  }
};

struct CommandCase {
  int frame;
  const char* method;
  const char* target;
  bool withPin;
  int status;
  const char* message;  // in the answer's body
  const char* state;    // in /api/state afterwards ("" for no check)
};

TEST_F(WebApiTest, CommandsDoWhatTheOperatorsKeysDo) {
  const CommandCase cases[] = {
      // The title menu: nothing to command.
      {5, "POST", "/api/command/toggle", true, 409, "not on the timer screen",
       "\"screen\":\"menu\""},
      {8, "POST", "/api/command/toggle", false, 401, "PIN is missing", ""},
      {11, "GET", "/api/command/toggle", true, 405, "POST", ""},
      {14, "POST", "/api/command/score?team=red&delta=2", true, 400, "delta", ""},
      {17, "POST", "/api/command/score?team=purple&delta=1", true, 400, "team", ""},
      {20, "POST", "/api/command/launch", true, 404, "no such command", ""},
      // The timer screen, ready at 03:00.
      {80, "GET", "/api/state", false, 200, "\"phase\":\"ready\"", "\"clock\":\"03:00\""},
      {83, "POST", "/api/command/score?team=red&delta=5", true, 200, "red score 5",
       "\"red\":{\"name\":\"Team1\",\"score\":5"},
      {86, "POST", "/api/command/score?team=blue&delta=-1", true, 200, "blue score -1",
       "\"blue\":{\"name\":\"Team2\",\"score\":-1"},
      {89, "POST", "/api/command/score?team=blue&delta=-5&pin=123456", false, 200, "blue score -6",
       "\"score\":-6"},
      {92, "POST", "/api/command/victory?team=red", true, 200, "red victory shown",
       "\"red\":{\"name\":\"Team1\",\"score\":5,\"victory\":true}"},
      // One banner at a time, as the window's V buttons do.
      {95, "POST", "/api/command/victory?team=blue", true, 200, "blue victory shown",
       "\"victory\":false},\"blue\":{\"name\":\"Team2\",\"score\":-6,\"victory\":true}"},
      {98, "POST", "/api/command/victory?team=blue", true, 200, "blue victory hidden",
       "\"score\":-6,\"victory\":false}"},
      // Space on the ready clock: the start countdown (300 presents at its 60 a second),
      // which takes no other command.
      {110, "POST", "/api/command/toggle", true, 200, "start countdown", ""},
      {140, "POST", "/api/command/score?team=red&delta=1", true, 409, "countdown is running",
       "\"phase\":\"countdown\""},
      {450, "POST", "/api/command/toggle", true, 200, "paused", "\"phase\":\"paused\""},
      {453, "POST", "/api/command/toggle", true, 200, "resumed", "\"phase\":\"running\""},
      {456, "POST", "/api/command/reset", true, 200, "reset",
       "\"phase\":\"ready\",\"remainingMs\":180000,\"clock\":\"03:00\""},
      {459, "POST", "/api/command/score?team=red&delta=-1", true, 200, "red score 4", ""},
  };

  harness_.SetPresentLimit(600);
  std::vector<std::future<HttpReply>> replies(std::size(cases));
  std::vector<bool> countdownSeen(std::size(cases), false);
  std::vector<bool> bannerSeen(std::size(cases), false);
  harness_.OnPresent([&](const Frame& f) {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const CommandCase& c = cases[i];
      if (f.index == c.frame) {
        const std::string headers = c.withPin ? kPinHeader : "";
        replies[i] = SendDuringFrame([c, headers] {
          return testing_support::Request(web::Port(), c.method, c.target, headers);
        });
      }
      // Two frames on, the program has taken it and the window shows it.
      if (f.index == c.frame + 2) {
        SCOPED_TRACE(std::string(c.method) + " " + c.target + " at frame " +
                     std::to_string(c.frame));
        ASSERT_TRUE(replies[i].valid());
        const HttpReply reply = replies[i].get();
        EXPECT_EQ(reply.status, c.status) << reply.body;
        EXPECT_NE(reply.body.find(c.message), std::string::npos) << reply.body;
        if (*c.state != '\0') {
          const std::string state = State();
          EXPECT_NE(state.find(c.state), std::string::npos) << state;
        }
        countdownSeen[i] = ShowsCountdown(f);
        bannerSeen[i] = OnTimerScreen(f) && CountInClockArea(f, 0xFF3300u) > 0;
      }
    }
  });
  Tap(40, kit::key::kEnter);  // "タイマー"
  Close(500);
  EXPECT_EQ(Run(), 0);

  // The window itself: the banner while red's V was on, the countdown after the toggle.
  EXPECT_TRUE(bannerSeen[10]);
  EXPECT_FALSE(bannerSeen[12]);
  EXPECT_TRUE(countdownSeen[13]);
  EXPECT_FALSE(countdownSeen[15]);
  EXPECT_EQ(CountPlays("victory.mp3"), 2);
}

TEST_F(WebApiTest, RedIsTheRightTeamWhenRedIsOnTheRight) {
  settings.redOnLeft = 0;
  ASSERT_EQ(SaveSettings(), 0);
  harness_.SetPresentLimit(200);
  std::future<HttpReply> reply;
  std::string state;
  harness_.OnPresent([&](const Frame& f) {
    if (f.index == 80) {
      reply = SendDuringFrame([] { return Post("/api/command/score?team=red&delta=5"); });
    }
    if (f.index == 82) state = State();
  });
  Tap(40, kit::key::kEnter);
  Close(100);
  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(reply.valid());
  EXPECT_EQ(reply.get().status, 200);
  EXPECT_NE(state.find("\"redOnLeft\":false,\"red\":{\"name\":\"Team2\",\"score\":5"),
            std::string::npos)
      << state;
  EXPECT_NE(state.find("\"blue\":{\"name\":\"Team1\",\"score\":0"), std::string::npos) << state;
}

// Each change the window shows is on the event stream before the window's next frame:
// the frame is held (at most 2 s) until the stream has it.
TEST_F(WebApiTest, EventStreamHasEachChangeBeforeTheNextFrame) {
  settings.resetMinutes = 0;
  settings.resetSeconds = 3;
  ASSERT_EQ(SaveSettings(), 0);
  harness_.SetPresentLimit(700);
  std::unique_ptr<EventStreamClient> stream;
  struct Change {
    const char* name;
    const char* data;
    int frame = -1;
    int event = -1;
  };
  std::vector<Change> changes = {{"timer screen", "\"screen\":\"timer\""},
                                 {"countdown", "\"countdown\":5"},
                                 {"time up", "\"phase\":\"timeUp\""},
                                 {"banner", "\"victory\":true"}};
  std::size_t next = 0;
  harness_.OnPresent([&](const Frame& f) {
    if (f.index == 2) stream = std::make_unique<EventStreamClient>(web::Port());
    if (next >= changes.size() || stream == nullptr) return;
    const bool shown[] = {OnTimerScreen(f), ShowsCountdown(f),
                          OnTimerScreen(f) && CountInClockArea(f, 0xFF0000u) > 0,
                          OnTimerScreen(f) && CountInClockArea(f, 0xFF3300u) > 0};
    if (!shown[next]) return;
    changes[next].frame = f.index;
    changes[next].event = stream->WaitFor(changes[next].data, 0, 2000);
    ++next;
  });
  Tap(40, kit::key::kEnter);
  Tap(80, kit::key::kSpace);
  // V of team 1, pressed through the API once the clock has run out.
  std::future<HttpReply> victory;
  harness_.AtFrame(550, [&victory](kit::headless::Input&) {
    victory = SendDuringFrame([] { return Post("/api/command/victory?team=red"); });
  });
  Close(650);
  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(victory.valid());
  EXPECT_EQ(victory.get().status, 200);
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(c.frame, -1) << "the window never showed it";
    EXPECT_NE(c.event, -1) << "no event by the next frame";
  }
  ASSERT_NE(stream, nullptr);
  const auto events = stream->Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().name, "state");
  EXPECT_NE(events.front().data.find("\"screen\":\"menu\""), std::string::npos);
}

}  // namespace

namespace {

// The match record as it is on the disk, and the results page that lists it.
TEST_F(WebApiTest, MatchRecordIsServedAsItIsOnTheDisk) {
  const std::string record =
      "\xEF\xBB\xBFStarted,Closed,Closed by,Clock,Reset time (s),Time run (s),Team 1,"
      "Team 1 score,Team 1 side,Team 2,Team 2 score,Team 2 side,V\r\n"
      "2027-01-02T10:00:00+09:00,2027-01-02T10:03:00+09:00,next match,ran out,180,180,"
      "\"A, B\",3,red,'=x,-1,blue,Team 1\r\n";
  harness_.SetPresentLimit(60);
  testing_support::HttpReply missing, csv, page;
  harness_.OnPresent([&](const Frame& f) {
    if (f.index == 5) missing = testing_support::Request(web::Port(), "GET", "/matches.csv");
    if (f.index == 6) std::ofstream("Matches.csv", std::ios::binary) << record;
    if (f.index == 7) csv = testing_support::Request(web::Port(), "GET", "/matches.csv");
    if (f.index == 8) page = testing_support::Request(web::Port(), "GET", "/results");
  });
  Close(20);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(csv.status, 200);
  EXPECT_NE(csv.headers.find("text/csv; charset=utf-8"), std::string::npos) << csv.headers;
  EXPECT_EQ(csv.body, record);
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("/web/results.js"), std::string::npos);
}

}  // namespace
