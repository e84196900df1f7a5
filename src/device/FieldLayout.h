#pragma once
// Device addresses of single fields of the settings and program images, and
// the fixed-width text fields in which the device stores names.

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace olvo {

// n bytes: the text's characters, then blanks. A text longer than n is cut to
// n characters (nothing past byte n-1 is ever written).
std::vector<uint8_t> TextToFieldBytes(std::string_view text, int n);
// The same from a display text, in the 8-bit code page the device uses;
// characters it cannot hold become "?".
std::vector<uint8_t> TextToFieldBytes(const QString& text, int n);

} // namespace olvo
