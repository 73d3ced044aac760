// Code page 437, the character set of the PC's text screen and of DOS file names, as Unicode.
#pragma once

#include <cstdint>
#include <string_view>

namespace gm::machine {

// The character as UTF-8; 00h as a blank, FFh as U+00A0, 01h-1Fh and 7Fh as their glyphs.
std::string_view cp437_utf8(uint8_t ch);
// The character's Unicode code point.
char32_t cp437_unicode(uint8_t ch);
// The code page 437 byte of a code point, or -1 when it has none (0 has none).
int cp437_from_unicode(char32_t cp);

}  // namespace gm::machine
