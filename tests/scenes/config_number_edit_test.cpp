// The reset time's minutes and seconds, typed on the settings screen: only 0 to 59 is
// stored, Esc ends an edit as Enter does, and the row shows the value with "%02d".
#include <ostream>

#include "kit/input.h"
#include "scenes/config_fixture.h"

namespace {

using testing_support::ConfigTest;
using testing_support::PicturesMatch;

struct NumberCase {
  const char* name;
  bool seconds;       // the seconds field, else the minutes
  const char* typed;  // after the field's text has been erased
  int endKey;         // Enter or Esc
  int stored;         // the value afterwards (3:00 before)
  const char* shown;  // the row's text for it
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class NumberEditTest : public ConfigTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberEditTest, StoresOnlyZeroToFiftyNine) {
  const NumberCase& c = GetParam();
  EnterConfig();
  ClickAt(27, c.seconds ? SecondsPoint() : MinutesPoint());
  Tap(29, kit::key::kBackspace);
  Type(30, c.typed);
  Tap(32, c.endKey);
  Move(33, kRestX, kRestY);
  Close(36);
  Run();

  const int expectedMinutes = c.seconds ? 3 : c.stored;
  const int expectedSeconds = c.seconds ? c.stored : 0;
  EXPECT_EQ(settings.resetMinutes, expectedMinutes);
  EXPECT_EQ(settings.resetSeconds, expectedSeconds);

  const kit::headless::Frame& shown = harness_.GetFrame(35);
  ASSERT_TRUE(IsConfigFrame(shown));
  const kit::headless::Frame expected =
      c.seconds ? ResetTimeRowReference("03", c.shown) : ResetTimeRowReference(c.shown, "00");
  EXPECT_TRUE(PicturesMatch(shown, expected, ResetRow(), "reset-time row"));
}

constexpr int kEnter = kit::key::kEnter;
constexpr int kEsc = kit::key::kEscape;

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberEditTest,
    ::testing::Values(NumberCase{"SixtyLeavesTheMinutes", false, "60", kEnter, 3, "03"},
                      NumberCase{"FiveIsShownWithALeadingZero", false, "5", kEnter, 5, "05"},
                      NumberCase{"EscStoresLikeEnter", false, "5", kEsc, 5, "05"},
                      NumberCase{"EmptyLeavesTheMinutes", false, "", kEnter, 3, "03"},
                      NumberCase{"NegativeLeavesTheMinutes", false, "-5", kEnter, 3, "03"},
                      NumberCase{"LeadingZeroReadsAsSeven", false, "07", kEnter, 7, "07"},
                      NumberCase{"FiftyNineSeconds", true, "59", kEnter, 59, "59"},
                      NumberCase{"DecimalPointIsCutOff", true, "5.", kEnter, 5, "05"},
                      NumberCase{"ZeroSecondsStayZero", true, "0", kEsc, 0, "00"}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

}  // namespace
