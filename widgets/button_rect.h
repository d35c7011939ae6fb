// An on-screen button area. Width and height are stored, and always equal x2 - x1
// and y2 - y1.
#pragma once

#include <cstdint>

struct ButtonRect {
  std::uint32_t fontSize;
  std::int32_t image;       // 0 until loaded
  std::int32_t hoverImage;  // 0 until loaded
  std::int32_t x1, y1, x2, y2;
  std::uint32_t width, height;
};
