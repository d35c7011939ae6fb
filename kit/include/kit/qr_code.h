// QR codes (made with libqrencode, which only the kit knows), for the program to draw
// with its own boxes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kit {

// The light margin a reader needs around the code, in modules on each side.
inline constexpr int kQrQuietZone = 4;

struct QrCode {
  int size = 0;                    // modules on a side, quiet zone not included; 0: none
  std::vector<std::uint8_t> dark;  // size * size, row by row from the top: 1 dark, 0 light
  bool Dark(int x, int y) const {
    return x >= 0 && y >= 0 && x < size && y < size &&
           dark[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                static_cast<std::size_t>(x)] != 0;
  }
};

// The text's bytes in the smallest version that holds them, error correction level M
// (15% of the code may be hidden or soiled). Empty (size 0) for an empty text, one too
// long for any version, or when the library fails.
QrCode MakeQrCode(std::string_view text);

}  // namespace kit
