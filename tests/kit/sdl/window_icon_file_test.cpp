// The icon file that becomes quillmoor.exe's icon resource on Windows holds the very
// images the kit gives the window at run time, in the layout Windows reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/backend.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t Le16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

TEST(WindowIconFileTest, HoldsTheKitsIconsWithAlphaAndMask) {
  std::ifstream in(QUILLMOOR_ICON_FILE, std::ios::binary);
  ASSERT_TRUE(in) << QUILLMOOR_ICON_FILE;
  const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(file.size(), 6u);
  EXPECT_EQ(Le16(file, 0), 0);
  EXPECT_EQ(Le16(file, 2), 1);  // an icon, not a cursor
  ASSERT_EQ(Le16(file, 4), 3);
  ASSERT_GE(file.size(), 6u + 3 * 16);
  for (int i = 0; i < 3; ++i) {
    const kit::detail::IconImage& icon = kit::detail::kWindowIcons[i];
    const int size = icon.size;
    SCOPED_TRACE(size);
    const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
    EXPECT_EQ(file[entry], size);
    EXPECT_EQ(file[entry + 1], size);
    EXPECT_EQ(Le16(file, entry + 6), 32);  // bits per pixel
    const std::uint32_t length = Le32(file, entry + 8);
    const std::uint32_t offset = Le32(file, entry + 12);
    ASSERT_LE(std::size_t{offset} + length, file.size());
    // The image: a 40-byte header (height counts colour and mask), bottom-up rows of
    // B, G, R, A, then the mask, one bit a pixel, rows padded to 4 bytes.
    ASSERT_EQ(Le32(file, offset), 40u);
    EXPECT_EQ(Le32(file, offset + 4), static_cast<std::uint32_t>(size));
    EXPECT_EQ(Le32(file, offset + 8), static_cast<std::uint32_t>(size * 2));
    const std::size_t maskStride = (static_cast<std::size_t>(size) + 31) / 32 * 4;
    const std::size_t colourBytes = static_cast<std::size_t>(size) * size * 4;
    ASSERT_EQ(length, 40 + colourBytes + maskStride * size);
    int wrong = 0;
    for (int y = 0; y < size; ++y) {
      const std::size_t row = static_cast<std::size_t>(size - 1 - y);
      for (int x = 0; x < size; ++x) {
        const std::uint32_t expected = icon.argb[y * size + x];
        const std::uint32_t stored = Le32(file, offset + 40 + (row * size + x) * 4);
        const std::uint8_t maskByte = file[offset + 40 + colourBytes + row * maskStride + x / 8];
        const bool masked = (maskByte & (0x80 >> (x % 8))) != 0;
        if (stored != expected || masked != ((expected >> 24) == 0)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "pixels differing from the run-time icon";
  }
}

}  // namespace
