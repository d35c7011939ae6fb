// Cutting CP932 (Shift-JIS) text without splitting a two-byte character.
#pragma once

// True for a byte that starts a two-byte CP932 character.
bool IsShiftJisLeadByte(unsigned char byte);
// The length of the longest start of `text` (up to its terminator or `maxBytes`, which
// comes first) that ends on a character boundary.
int ShiftJisCutLength(const char* text, int maxBytes);
// Copies at most `maxBytes` bytes of `source`, cut at a character boundary, and
// terminates `dest`. `dest` must hold `maxBytes + 1` bytes.
void CopyShiftJisBounded(char* dest, const char* source, int maxBytes);
