// Images and off-screen surfaces.
//
// Choices the kit makes:
// - PNG, BMP (uncompressed, bit fields, RLE8 and RLE4) and JPEG (baseline and
//   progressive) load, told apart by the file's first bytes, whatever its name says. A
//   truncated BMP or a JPEG cut before its end marker is refused rather than padded.
// - Pictures of more than 7680 x 4320 = 33,177,600 pixels (8K UHD), or more than 16384
//   on a side, are refused, loaded or made (4320 x 7680 loads; 7681 x 4320 does not).
//   A file is judged by its header first: a picture beyond the limits, or a BMP whose
//   rows would not fit in the file, is refused after reading only the header (for a
//   JPEG, its markers). Decoding then reads and allocates no more than the header's
//   size can justify, so a PNG whose data claims or inflates to far more than its
//   picture is refused too; a JPEG of more than 64 scans is refused, as each scan may
//   cost a pass over the whole picture.
// - Paths are found as path_lookup.h (inside the kit) describes: '\' separates folders,
//   letter case may differ. A file that cannot be used is named on standard error
//   (file_report.h).
// - Capturing ignores the clip area; parts outside the draw target come out black.
// - The blur spreads about param/100 pixels for kernel width 8 (twice that for 16, four
//   times for 32), cut off at three times the spread and at 48 pixels at most: a spread
//   above 16 pixels (param above 1600 at width 8, 800 at 16, 400 at 32) is cut short at
//   48, its kept weights scaled up to the full total, so it blurs less widely than the
//   Gaussian would. Weights are in 1/256ths and the tail below that is dropped, so the
//   reach is shorter still (36 pixels for a spread of 16). It blurs alpha too, so an
//   opaque image stays opaque. It remembers its last few results and gives them back
//   when the same picture is blurred again.
// - Screen-blending images of different sizes blends where they overlap, from the
//   top-left corner.
#pragma once

namespace kit {

// Loads a PNG, BMP or JPEG file (CP932 path). -1 when missing, not a regular file,
// empty, corrupt or beyond the size limits.
int LoadImage(const char* path);
// A blank opaque black image, to capture into.
int MakeBlankImage(int width, int height);
// An off-screen surface that can be a draw target. With an alpha channel a new
// surface is fully transparent; without, it is opaque black.
int MakeSurface(int width, int height, bool withAlpha);
// Releases an image or surface. Releasing the current draw target makes the back
// buffer the draw target again.
void DeleteImage(int handle);
bool GetImageSize(int handle, int* width, int* height);

// Draws at (x, y). With transparency the per-pixel alpha weighs the image.
void DrawImage(int x, int y, int handle, bool transparent);
// Stretched into x1 <= x < x2, y1 <= y < y2 (nearest pixel).
void DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent);

// Copies the rectangle (x1, y1)-(x2, y2) of the draw target into the image, which must
// be exactly that size; the copy is opaque and black where the rectangle leaves the
// target. Returns 0, or -1 when the sizes differ.
int CaptureDrawTarget(int x1, int y1, int x2, int y2, int handle);

// Gaussian blur in place: kernelWidth 8, 16 or 32 (others are taken as 8), param in
// hundredths: 100 is one standard unit, 0 or less leaves the image as it is.
void GaussianBlur(int handle, int kernelWidth, int param);
// Screen blend of src over dst at ratio 0..255: each colour channel of dst becomes
// a + b - a*b/255 (mixed with its old value by ratio); dst keeps its own alpha.
void ScreenBlend(int srcHandle, int dstHandle, int ratio);

// Writes a PNG of the back buffer (or an image). Returns 0 on success.
int SaveImagePng(int handle, const char* utf8Path);

}  // namespace kit
