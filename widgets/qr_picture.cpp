#include "widgets/qr_picture.h"

#include "kit/draw.h"

int QrPictureSide(const kit::QrCode& qr, int moduleSize) {
  return (qr.size + 2 * kit::kQrQuietZone) * moduleSize;
}

int QrModuleSizeFor(const kit::QrCode& qr, int side) {
  const int modules = qr.size + 2 * kit::kQrQuietZone;
  return side / modules > 1 ? side / modules : 1;
}

void DrawQrPicture(const kit::QrCode& qr, int x, int y, int moduleSize) {
  if (qr.size <= 0 || moduleSize <= 0) return;
  kit::BlendMode previousMode;
  int previousParam = 0;
  kit::GetBlendMode(&previousMode, &previousParam);
  // Pure black on pure white: a camera needs the contrast, whatever was drawn before.
  kit::SetBlendMode(kit::BlendMode::kNone, 255);
  const int side = QrPictureSide(qr, moduleSize);
  kit::DrawBox(x, y, x + side, y + side, kit::MakeColour(255, 255, 255), true);
  const kit::Colour black = kit::MakeColour(0, 0, 0);
  const int left = x + kit::kQrQuietZone * moduleSize;
  const int top = y + kit::kQrQuietZone * moduleSize;
  // One box per run of dark modules in a row, not one per module.
  for (int row = 0; row < qr.size; ++row) {
    int column = 0;
    while (column < qr.size) {
      if (!qr.Dark(column, row)) {
        ++column;
        continue;
      }
      const int start = column;
      while (column < qr.size && qr.Dark(column, row)) ++column;
      kit::DrawBox(left + start * moduleSize, top + row * moduleSize, left + column * moduleSize,
                   top + (row + 1) * moduleSize, black, true);
    }
  }
  kit::SetBlendMode(previousMode, previousParam);
}
