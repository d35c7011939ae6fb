/*
 * Compares pictures inside a box and turns the outcome into a GoogleTest result. The public checks
 * validate the box first, because Picture::At does no range check, and then describe a differing
 * pixel to Compare as a predicate. Compare walks the box and, only when something differs, builds
 * a marked picture, has the PNG files written and puts their paths in the message. Boxes are
 * half-open: x2 and y2 lie just outside.
 */
#include "support/pixel_compare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <system_error>

#include "support/png_file.h"

namespace testing_support {
namespace {

// Dimmed pixels have no channel above 0x3F, so this colour cannot be mistaken for one of them.
constexpr std::uint32_t kMarked = 0xFF00FFu;

std::string Hex(std::uint32_t colour) {
  char text[48];
  std::snprintf(text, sizeof text, "0x%06X (%u, %u, %u)", static_cast<unsigned>(colour),
                static_cast<unsigned>((colour >> 16) & 0xFF),
                static_cast<unsigned>((colour >> 8) & 0xFF), static_cast<unsigned>(colour & 0xFF));
  return text;
}

std::string BoxText(const PixelBox& b) {
  std::ostringstream s;
  s << "(" << b.x1 << ", " << b.y1 << ")-(" << b.x2 << ", " << b.y2 << ")";
  return s.str();
}

// Letters, digits, '-', '_' and '.' only (no folders): names come from test names and
// free text.
std::string FileNamePart(const std::string& text) {
  // Works byte by byte, so "a/b c" becomes "a_b_c" and a multi-byte character becomes several
  // underscores. Empty text gives "_", which keeps the part from vanishing from the name.
  std::string out;
  for (const char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    out += plain ? c : '_';
  }
  return out.empty() ? "_" : out;
}

// Where a check's box can be read in the picture: non-empty and inside it.
std::optional<std::string> BoxProblem(const PixelBox& box, const Picture& p, const char* which) {
  // Since x2 and y2 are exclusive, they may equal the picture's size: (0, 0)-(4, 4) fits a 4x4
  // picture, while an x2 of 5 does not.
  std::ostringstream s;
  if (box.x1 >= box.x2 || box.y1 >= box.y2) {
    s << "the box " << BoxText(box) << " is empty";
  } else if (box.x1 < 0 || box.y1 < 0 || box.x2 > p.width || box.y2 > p.height) {
    s << "the box " << BoxText(box) << " does not lie within the " << which << " picture ("
      << p.width << "x" << p.height << ")";
  } else {
    return std::nullopt;
  }
  return s.str();
}

// The darkened picture with the differing pixels of the box marked.
Picture DifferencePicture(const Picture& actual, const PixelBox& box,
                          const std::function<bool(int, int)>& differs) {
  // Starts out black, so everything outside the box stays black.
  Picture diff(actual.width, actual.height, 0);
  for (int y = box.y1; y < box.y2; ++y) {
    for (int x = box.x1; x < box.x2; ++x) {
      const std::uint32_t p = actual.At(x, y);
      // Divides each channel by four. The mask removes the bits that the shift pushes in from the
      // channel above: 0xFF8040 becomes 0x3FE010, then 0x3F2010.
      const std::uint32_t dim = ((p >> 2) & 0x3F3F3Fu);
      diff.At(x, y) = differs(x, y) ? kMarked : dim;
    }
  }
  return diff;
}

// Writes the pictures of a failed check and says where they are.
std::string WritePictures(const std::string& what, const Picture& actual, const Picture* expected,
                          const Picture* diff) {
  // Counts for the whole process and is never reset, so a test that fails twice with the same
  // `what` does not overwrite its earlier pictures.
  static int failures = 0;
  ++failures;
  const std::string folder = PixelArtifactFolder();
  std::error_code error;
  // The error is not looked at here; a picture that cannot be written is reported at the end of
  // the message.
  std::filesystem::create_directories(folder, error);

  // Stays in the name when a check runs outside a test.
  std::string test = "no-test";
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
    test = std::string(info->test_suite_name()) + "." + info->name();
  }
  // For the test Suite.Name, the text "left half" and the second failure, the actual picture's
  // file is named "Suite.Name.left_half.2.actual.png".
  const std::string stem = folder + "/" + FileNamePart(test) + "." + FileNamePart(what) + "." +
                           std::to_string(failures) + ".";

  std::ostringstream s;
  bool allWritten = true;
  auto write = [&](const char* kind, const Picture* p) {
    // A picture that was not given or is empty is left out and does not count as a failed write.
    if (p == nullptr || p->width <= 0 || p->height <= 0) return;
    const std::string path = stem + kind + ".png";
    if (WritePng(path, *p)) {
      s << "\n  " << kind << ": " << path;
    } else {
      allWritten = false;
    }
  };
  write("actual", &actual);
  write("expected", expected);
  write("diff", diff);
  if (!allWritten) s << "\n  (some pictures could not be written to " << folder << ")";
  return s.str();
}

// The shared walk: counts the pixels of `box` that `differs` finds, and reports them.
::testing::AssertionResult Compare(const Picture& actual, const Picture* expected,
                                   const PixelBox& box, const std::string& what,
                                   const std::function<bool(int, int)>& differs,
                                   const std::function<std::string(int, int)>& expectedText) {
  long count = 0;
  int firstX = 0, firstY = 0;
  // The bounds start inside out, so the first differing pixel replaces all four. For a box with x1
  // = 2 and x2 = 5, minX starts at 5 and maxX at 1; a difference at x = 3 makes both 3.
  int minX = box.x2, minY = box.y2, maxX = box.x1 - 1, maxY = box.y1 - 1;
  for (int y = box.y1; y < box.y2; ++y) {
    for (int x = box.x1; x < box.x2; ++x) {
      if (!differs(x, y)) continue;
      // Rows are walked from the top, so the first difference is the leftmost one in the topmost
      // differing row.
      if (count++ == 0) {
        firstX = x;
        firstY = y;
      }
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  if (count == 0) return ::testing::AssertionSuccess();

  const long area = static_cast<long>(box.x2 - box.x1) * (box.y2 - box.y1);
  // Asks `differs` about the whole box a second time, so the predicate must give the same answer
  // for the same pixel.
  const Picture diff = DifferencePicture(actual, box, differs);
  return ::testing::AssertionFailure()
         << what << ": " << count << " of " << area << " pixels differ in the box " << BoxText(box)
         << "\n  first at (" << firstX << ", " << firstY << "): actual "
         << Hex(actual.At(firstX, firstY)) << ", expected " << expectedText(firstX, firstY)
         << "\n  differing pixels lie in x " << minX << ".." << maxX << ", y " << minY << ".."
         << maxY << WritePictures(what, actual, expected, &diff);
}

}  // namespace

std::string PixelArtifactFolder() {
  const char* env = std::getenv("QUILLMOOR_TEST_ARTIFACTS");
  // An empty variable counts as unset.
  if (env != nullptr && env[0] != '\0') return env;
  return ::testing::TempDir() + "quillmoor-pixels";
}

::testing::AssertionResult PicturesMatch(const Picture& actual, const Picture& expected,
                                         const PixelBox& box, const std::string& what,
                                         const SamePixel& same) {
  // The box must fit both pictures, but their sizes may differ.
  for (const auto& [picture, which] : {std::pair{&actual, "actual"}, {&expected, "expected"}}) {
    if (auto problem = BoxProblem(box, *picture, which)) {
      return ::testing::AssertionFailure() << what << ": " << *problem;
    }
  }
  auto differs = [&](int x, int y) {
    const std::uint32_t a = actual.At(x, y), e = expected.At(x, y);
    // Without a `same` function the colours must be exactly equal.
    return same ? !same(a, e) : a != e;
  };
  return Compare(actual, &expected, box, what, differs,
                 [&](int x, int y) { return Hex(expected.At(x, y)); });
}

::testing::AssertionResult PicturesMatch(const Picture& actual, const Picture& expected,
                                         const std::string& what) {
  // Pictures of different sizes are not compared pixel by pixel, so both are written but no
  // difference picture.
  if (actual.width != expected.width || actual.height != expected.height) {
    return ::testing::AssertionFailure()
           << what << ": the pictures differ in size: actual " << actual.width << "x"
           << actual.height << ", expected " << expected.width << "x" << expected.height
           << WritePictures(what, actual, &expected, nullptr);
  }
  // Two pictures of size 0x0 fail here, because their box is empty; a picture that could not be
  // taken never passes as a match.
  return PicturesMatch(actual, expected, PixelBox{0, 0, actual.width, actual.height}, what);
}

::testing::AssertionResult AreaIs(const Picture& actual, const PixelBox& box, std::uint32_t colour,
                                  const std::string& what) {
  if (auto problem = BoxProblem(box, actual, "actual")) {
    return ::testing::AssertionFailure() << what << ": " << *problem;
  }
  // The expected picture: the actual one with the box in the colour.
  Picture expected = actual;
  for (int y = box.y1; y < box.y2; ++y) {
    // Pictures hold no alpha, so a colour given as 0xFFFF0000 has to be cut to 0xFF0000 before it
    // can match.
    for (int x = box.x1; x < box.x2; ++x) expected.At(x, y) = colour & 0xFFFFFFu;
  }
  return PicturesMatch(actual, expected, box, what);
}

::testing::AssertionResult AreaMatches(const Picture& actual, const PixelBox& box,
                                       const std::function<bool(std::uint32_t)>& wanted,
                                       const std::string& expectation, const std::string& what) {
  if (auto problem = BoxProblem(box, actual, "actual")) {
    return ::testing::AssertionFailure() << what << ": " << *problem;
  }
  // There is no expected picture to write here, so the message carries the caller's wording in
  // place of an expected colour.
  return Compare(
      actual, nullptr, box, what, [&](int x, int y) { return !wanted(actual.At(x, y)); },
      [&](int, int) { return expectation; });
}

}  // namespace testing_support
