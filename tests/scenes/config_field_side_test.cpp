// The field-side switch on the settings screen: it starts from the loaded redOnLeft and
// follows a held button one frame behind, also onto it and across it, and redOnLeft
// follows every change.
#include <vector>

#include "scenes/config_fixture.h"

namespace {

using kit::headless::Frame;
using testing_support::ConfigTest;

// Points inside each half, clear of the labels.
constexpr int kLeftHalfX = 125;
constexpr int kRightHalfX = 515;
constexpr int kSwitchY = 345;

TEST_F(ConfigTest, DragOntoAndAcrossTheSwitchSelectsTheHalfUnderTheCursor) {
  std::vector<int> redOnLeft;
  harness_.OnPresent([&redOnLeft](const Frame&) { redOnLeft.push_back(settings.redOnLeft); });
  EnterConfig();
  Move(27, 600, 355);  // beside the switch
  Press(28);
  Move(30, 420, 355);
  Move(32, 220, 355);
  Move(34, 420, 355);
  // Released over the left half: the frame of the release still follows the button.
  harness_.AtFrame(36, [](kit::headless::Input& in) {
    in.MouseMove(220, 355);
    in.MouseUp(kit::kMouseLeft);
  });
  Move(38, 420, 355);  // no button: hover only
  Close(41);
  Run();

  ASSERT_EQ(redOnLeft.size(), 41u);
  const std::vector<int> expected{1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1};
  EXPECT_EQ(std::vector<int>(redOnLeft.begin() + 27, redOnLeft.end()), expected);

  // Right half selected and hovered; the left half shows the background.
  const Frame& right = harness_.GetFrame(35);
  EXPECT_EQ(right.Pixel(kRightHalfX, kSwitchY), 0xFF6700u);  // (255, 51, 0) + 52 of yellow
  EXPECT_EQ(right.Pixel(kLeftHalfX, kSwitchY), 0x202020u);
  EXPECT_EQ(right.Pixel(319, kSwitchY), 0x8C8C8Cu);  // the divider
  EXPECT_EQ(right.Pixel(120, 340), 0x2F2F2Fu);       // the outline, added at 52
  // Left half selected, right half hovered.
  const Frame& left = harness_.GetFrame(40);
  EXPECT_EQ(left.Pixel(kLeftHalfX, kSwitchY), 0xFF3300u);
  EXPECT_EQ(left.Pixel(kRightHalfX, kSwitchY), 0x545420u);
}

struct LoadedSide {
  int redOnLeft;
  bool leftSelected;
};

class LoadedSideTest : public ConfigTest, public ::testing::WithParamInterface<LoadedSide> {};

TEST_P(LoadedSideTest, SwitchStartsFromTheFile) {
  SettingsRecord record = DefaultSettings();
  record.redOnLeft = static_cast<std::uint8_t>(GetParam().redOnLeft);
  WriteSettingsFile(record);
  EnterConfig();
  Close(kFirstFrame + 2);
  Run();
  const Frame& first = harness_.GetFrame(kFirstFrame);
  ASSERT_TRUE(IsConfigFrame(first));
  const int selectedX = GetParam().leftSelected ? kLeftHalfX : kRightHalfX;
  const int otherX = GetParam().leftSelected ? kRightHalfX : kLeftHalfX;
  EXPECT_EQ(first.Pixel(selectedX, kSwitchY), 0xFF3300u);
  EXPECT_EQ(first.Pixel(otherX, kSwitchY), 0x202020u);
  // Loading alone does not rewrite the byte: only a change of the switch does.
  EXPECT_EQ(settings.redOnLeft, GetParam().redOnLeft);
}

INSTANTIATE_TEST_SUITE_P(Values, LoadedSideTest,
                         ::testing::Values(LoadedSide{1, true}, LoadedSide{0, false},
                                           LoadedSide{2, false}));

}  // namespace
