// The API's own parsing: command names, their parameters and the query's encoding.
#include "web/web_command.h"

#include <gtest/gtest.h>

namespace {

using web::Command;
using web::CommandKind;
using web::Team;

// The expected command is compared only when the status is 200, so refused cases leave it as {}.
struct CommandCase {
  const char* name;
  const char* query;
  int status;
  Command expected;
};

TEST(WebCommand, ParsesEachCommandAndRefusesBadParameters) {
  // In the case with "%2B5" the value decodes to "+5". A bare plus sign would decode to a space
  // instead, and " 5" is not an accepted step.
  const CommandCase cases[] = {
      {"toggle", "", 200, {CommandKind::kToggle, Team::kRed, 0}},
      {"reset", "pin=1", 200, {CommandKind::kReset, Team::kRed, 0}},
      {"score", "team=red&delta=-5", 200, {CommandKind::kScore, Team::kRed, -5}},
      {"score", "delta=1&team=blue", 200, {CommandKind::kScore, Team::kBlue, 1}},
      {"score", "team=blue&delta=%2B5", 200, {CommandKind::kScore, Team::kBlue, 5}},
      {"score", "team=red&delta=-1", 200, {CommandKind::kScore, Team::kRed, -1}},
      {"victory", "team=blue", 200, {CommandKind::kVictory, Team::kBlue, 0}},
      {"victory", "team=%72ed", 200, {CommandKind::kVictory, Team::kRed, 0}},
      // Only the four steps the window's buttons have.
      {"score", "team=red&delta=2", 400, {}},
      {"score", "team=red&delta=-5000000000", 400, {}},
      {"score", "team=red&delta=", 400, {}},
      {"score", "team=red", 400, {}},
      {"score", "delta=1", 400, {}},
      {"score", "team=Red&delta=1", 400, {}},
      {"victory", "team=green", 400, {}},
      {"victory", "team=%", 400, {}},
      {"victory", "team=red%2", 400, {}},
      {"victory", "team=re%zzd", 400, {}},
      {"Toggle", "", 404, {}},
      {"", "", 404, {}},
      {"toggle/", "", 404, {}},
      {"../toggle", "", 404, {}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "?" + c.query);
    const web::ParsedCommand parsed = web::ParseCommand(c.name, c.query);
    EXPECT_EQ(parsed.status, c.status);
    if (c.status == 200) {
      // An ASSERT, not an EXPECT: the next line dereferences the optional, so the test has to stop
      // here if it is empty.
      ASSERT_TRUE(parsed.command.has_value());
      EXPECT_EQ(*parsed.command, c.expected);
    } else {
      EXPECT_FALSE(parsed.command.has_value());
      // The error wording is left open; a refusal only has to carry some text.
      EXPECT_FALSE(parsed.error.empty());
    }
  }
}

TEST(WebCommand, QueryValuesAreDecodedAndTheFirstOneCounts) {
  struct Case {
    const char* query;
    const char* key;
    std::optional<std::string> value;
  };
  // A key without "=" and a key with nothing after it both give an empty string, while a missing
  // key gives nullopt. A broken escape in the value gives nullopt too, so callers cannot tell it
  // from a missing key. The "%00" case builds its expected string with a length, since a plain
  // literal would end at the zero byte and compare as empty.
  const Case cases[] = {
      {"a=1&b=2", "b", "2"},
      {"a=1&a=2", "a", "1"},
      {"a", "a", ""},
      {"a=", "a", ""},
      {"a=x+y%20z", "a", "x y z"},
      {"%61=1", "a", "1"},
      {"a=%00", "a", std::string(1, '\0')},
      {"a=%4", "a", std::nullopt},
      {"a=%G0", "a", std::nullopt},
      {"b=1", "a", std::nullopt},
      {"", "a", std::nullopt},
      {"&&a=3&", "a", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    // Empty pairs, as in "&&a=3&", have an empty name, match no key here and are passed over.
    EXPECT_EQ(web::QueryValue(c.query, c.key), c.value);
  }
}

}  // namespace
