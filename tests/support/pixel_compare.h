// Pixel checks that explain their failures. A failed check says how many pixels
// differ, which one comes first (row by row) and the box the differences lie in, and
// writes PNGs to look at: the actual picture, the expected one and a difference
// picture (differing pixels magenta, the rest of the compared box the actual picture
// darkened, outside the box black).
//
//   EXPECT_TRUE(PicturesMatch(harness_.GetFrame(3), reference, {0, 240, 640, 280}, "row"));
//
// The PNGs go to $QUILLMOOR_TEST_ARTIFACTS when it is set, otherwise to
// quillmoor-pixels/ in GoogleTest's temporary folder; the message names them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "support/picture.h"

namespace testing_support {

// The pixels x1 <= x < x2, y1 <= y < y2.
struct PixelBox {
  int x1, y1, x2, y2;
};

// Whether an actual pixel counts as the expected one (0x00RRGGBB each).
using SamePixel = std::function<bool(std::uint32_t actual, std::uint32_t expected)>;

// The pixels of `box` in both pictures agree: are equal, or satisfy `same` when given.
// `what` names the check in the message and in the PNG file names.
::testing::AssertionResult PicturesMatch(const Picture& actual, const Picture& expected,
                                         const PixelBox& box, const std::string& what,
                                         const SamePixel& same = nullptr);
// The two pictures are the same size and equal everywhere.
::testing::AssertionResult PicturesMatch(const Picture& actual, const Picture& expected,
                                         const std::string& what);
// Every pixel of `box` has the colour (0x00RRGGBB).
::testing::AssertionResult AreaIs(const Picture& actual, const PixelBox& box, std::uint32_t colour,
                                  const std::string& what);
// Every pixel of `box` passes `wanted`, which `expectation` describes in words. No
// expected picture exists, so only the actual and difference PNGs are written.
::testing::AssertionResult AreaMatches(const Picture& actual, const PixelBox& box,
                                       const std::function<bool(std::uint32_t)>& wanted,
                                       const std::string& expectation, const std::string& what);

// Where the PNGs of failed checks go.
std::string PixelArtifactFolder();

}  // namespace testing_support
