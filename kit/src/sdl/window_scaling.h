// Inside the kit: where the 640x480 picture lands in a window or screen of any size, and
// how points map between the two. Pure arithmetic, so that every screen size can be
// checked without a display.
#pragma once

namespace kit::detail {

// The picture is scaled by a whole factor with nearest-neighbour sampling (every
// picture pixel an equal square), then by what is left, less than one more step, with
// linear filtering, which only softens the squares' edges. It keeps its 4:3 shape and
// is centred, with black bars where the screen is wider or taller.
struct PictureLayout {
  int factor = 1;  // the whole factor of the first step, at least 1
  // Where the picture lands, in output pixels.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  // Whether the whole factor fills it exactly, so that nearest-neighbour alone draws it.
  bool Exact() const;
};

PictureLayout LayOutPicture(int outputWidth, int outputHeight);

// The picture pixel under an output point: the one whose area holds it. Points on the
// bars give coordinates outside 0-639 / 0-479.
void OutputToPicture(const PictureLayout& layout, int outX, int outY, int* pictureX, int* pictureY);

// The output point at the middle of a picture pixel, which maps back to that pixel.
void PictureToOutput(const PictureLayout& layout, int pictureX, int pictureY, int* outX, int* outY);

}  // namespace kit::detail
