// A QR code drawn with boxes: its dark modules on a white square that includes the
// quiet zone a reader needs.
#pragma once

#include "kit/qr_code.h"

// The side in pixels of the drawn picture, quiet zone included.
int QrPictureSide(const kit::QrCode& qr, int moduleSize);
// The largest module size (at least 1) at which the picture fits in `side` pixels.
int QrModuleSizeFor(const kit::QrCode& qr, int side);
// The picture with its top-left corner at (x, y). Leaves the blend mode as it was.
void DrawQrPicture(const kit::QrCode& qr, int x, int y, int moduleSize);
