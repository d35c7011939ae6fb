#include "kit/qr_code.h"

#include <qrencode.h>

#include <memory>

namespace kit {

QrCode MakeQrCode(std::string_view text) {
  // The library refuses an empty input too, but says so through errno only.
  if (text.empty() || text.size() > 0x7FFFFFFF) return {};
  // Version 0: the smallest that fits. Eight-bit data whatever the bytes, so that a text
  // holding a zero byte is not cut there.
  const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(static_cast<int>(text.size()),
                        reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M),
      &QRcode_free);
  if (!code || code->width <= 0) return {};
  QrCode qr;
  qr.size = code->width;
  const std::size_t modules = static_cast<std::size_t>(qr.size) * static_cast<std::size_t>(qr.size);
  qr.dark.resize(modules);
  // Bit 0 of each byte is the module's colour; the other bits say what part it is.
  for (std::size_t i = 0; i < modules; ++i) qr.dark[i] = code->data[i] & 1u;
  return qr;
}

}  // namespace kit
