// The state as JSON: names are outside input and must come out as plain strings.
#include <gtest/gtest.h>

#include "web/match_state.h"

namespace {

TEST(MatchStateJson, HoldsEveryFieldInOrder) {
  web::MatchState state;
  state.screen = "timer";
  state.phase = "running";
  state.remainingMs = 170000;
  // The clock is set by hand to match 170000 ms (2 min 50 s), because StateJson writes both fields
  // as given and derives neither from the other.
  state.clock = "02:50";
  state.redOnLeft = false;
  state.red = {"Team1", -3, false};
  state.blue = {"チーム", 2147483647, true};
  // The countdown was left at its default, hence the 0. The largest 32-bit score must print in
  // full, and the non-ASCII name must pass through as unescaped UTF-8.
  EXPECT_EQ(web::StateJson(state, 12),
            "{\"sequence\":12,\"screen\":\"timer\",\"phase\":\"running\",\"remainingMs\":170000,"
            "\"clock\":\"02:50\",\"countdown\":0,\"redOnLeft\":false,"
            "\"red\":{\"name\":\"Team1\",\"score\":-3,\"victory\":false},"
            "\"blue\":{\"name\":\"チーム\",\"score\":2147483647,\"victory\":true}}");
}

TEST(MatchStateJson, NamesAreEscaped) {
  struct Case {
    std::string name;
    const char* json;
  };
  const Case cases[] = {
      {"a\"b", "a\\\"b"},
      {"a\\b", "a\\\\b"},
      {"</script><b>", "\\u003c/script\\u003e\\u003cb\\u003e"},
      {"a&b", "a\\u0026b"},
      {std::string("a\nb\x01\x7f", 5), "a\\u000ab\\u0001\\u007f"},
  };
  for (const Case& c : cases) {
    web::MatchState state;
    state.red.name = c.name;
    const std::string json = web::StateJson(state, 1);
    // Including the key and the closing quote in the search makes the whole name match, not just
    // its beginning.
    EXPECT_NE(json.find(std::string("\"red\":{\"name\":\"") + c.json + "\""), std::string::npos)
        << json;
  }
}

TEST(MatchStateJson, OnlyTheMillisecondsDoNotCountAsAChange) {
  web::MatchState a;
  web::MatchState b = a;
  b.remainingMs = 1234;
  EXPECT_TRUE(web::ShowsTheSame(a, b));
  b.clock = "00:02";
  EXPECT_FALSE(web::ShowsTheSame(a, b));
  // Copied from a because b already differs in its clock; this way the score alone explains the
  // result.
  web::MatchState c = a;
  c.blue.score = 1;
  EXPECT_FALSE(web::ShowsTheSame(a, c));
}

}  // namespace
