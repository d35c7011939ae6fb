// A picture for tests: 0x00RRGGBB pixels, row-major, taken from a presented frame or
// from the kit's draw target, or made by the test itself.
#pragma once

#include <cstdint>
#include <vector>

namespace kit::headless {
struct Frame;
}

namespace testing_support {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // alpha is left out, as Frame::Pixel leaves it out

  Picture() = default;
  Picture(int w, int h, std::uint32_t fill);
  // Implicit, so that a presented frame can be handed to a comparison as it is.
  Picture(const kit::headless::Frame& frame);  // NOLINT(google-explicit-constructor)

  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  std::uint32_t At(int x, int y) const { return pixels[Index(x, y)]; }
  std::uint32_t& At(int x, int y) { return pixels[Index(x, y)]; }

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
  }
};

// The kit's current draw target (the back buffer or a surface), read pixel by pixel.
// Needs a started kit.
Picture PictureOfDrawTarget();

}  // namespace testing_support
