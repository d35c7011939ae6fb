#include "settings/shift_jis_text.h"

#include <cstring>

bool IsShiftJisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

int ShiftJisCutLength(const char* text, int maxBytes) {
  // Walks forward from the start: a trail byte may look like a lead byte (0x889F), so
  // a boundary can only be known by counting characters from the beginning. Bytes at
  // or beyond `maxBytes` are never read.
  int length = 0;
  while (length < maxBytes && text[length] != '\0') {
    if (!IsShiftJisLeadByte(static_cast<unsigned char>(text[length]))) {
      ++length;
      continue;
    }
    // A lead byte whose trail is cut off, or missing, ends the text before it.
    if (length + 1 >= maxBytes || text[length + 1] == '\0') break;
    length += 2;
  }
  return length;
}

void CopyShiftJisBounded(char* dest, const char* source, int maxBytes) {
  int length = ShiftJisCutLength(source, maxBytes);
  std::memmove(dest, source, static_cast<std::size_t>(length));
  dest[length] = '\0';
}
