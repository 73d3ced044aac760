// Code page 437 as Unicode: the characters of the PC's text screen, with the graphic glyphs the
// display shows for the control codes 01h-1Fh and 7Fh. 00h shows as a blank.
#include "machine/cp437.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace gm::machine {
namespace {

// The index is the code page byte, so the order of the entries is the mapping itself. Each entry
// must hold exactly one character, because cp437_unicode decodes only the first one. The blank
// stands at both 00h and 20h.
constexpr std::array<std::string_view, 256> kCp437 = {
    " ", "☺", "☻",  "♥", "♦", "♣", "♠",  "•",      "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",  //
    "►", "◄", "↕",  "‼", "¶", "§", "▬",  "↨",      "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",  //
    " ", "!", "\"", "#", "$", "%", "&",  "'",      "(", ")", "*", "+", ",", "-", ".", "/", "0", "1",
    "2", "3", "4",  "5", "6", "7", "8",  "9",      ":", ";", "<", "=", ">", "?", "@", "A", "B", "C",
    "D", "E", "F",  "G", "H", "I", "J",  "K",      "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X",  "Y", "Z", "[", "\\", "]",      "^", "_", "`", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j",  "k", "l", "m", "n",  "o",      "p", "q", "r", "s", "t", "u", "v", "w", "x", "y",
    "z", "{", "|",  "}", "~", "⌂", "Ç",  "ü",      "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï",
    "î", "ì", "Ä",  "Å", "É", "æ", "Æ",  "ô",      "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥",
    "₧", "ƒ", "á",  "í", "ó", "ú", "ñ",  "Ñ",      "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓",  "│", "┤", "╡", "╢",  "╖",      "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐", "└", "┴",
    "┬", "├", "─",  "┼", "╞", "╟", "╚",  "╔",      "╩", "╦", "╠", "═", "╬", "╧", "╨", "╤", "╥", "╙",
    "╘", "╒", "╓",  "╫", "╪", "┘", "┌",  "█",      "▄", "▌", "▐", "▀", "α", "ß", "Γ", "π", "Σ", "σ",
    "µ", "τ", "Φ",  "Θ", "Ω", "δ", "∞",  "φ",      "ε", "∩", "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈",
    "°", "∙", "·",  "√", "ⁿ", "²", "■",  "\u00A0",
};

}  // namespace

std::string_view cp437_utf8(uint8_t ch) { return kCp437[ch]; }

char32_t cp437_unicode(uint8_t ch) {
  const std::string_view s = kCp437[ch];
  const auto lead = static_cast<uint8_t>(s[0]);
  if (lead < 0x80) return lead;
  // The lead byte tells how many continuation bytes follow, and the shift leaves 0x1F, 0x0F or
  // 0x07 as the mask that strips its length marks. For 82h the bytes are C3h A9h: extra is 1, the
  // lead gives 3, and 3 << 6 | 29h makes U+00E9.
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  char32_t cp = lead & (0x3Fu >> extra);
  for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<uint8_t>(s[k]) & 0x3Fu);
  return cp;
}

int cp437_from_unicode(char32_t cp) {
  // ASCII answers as itself, so U+000A gives 0Ah although the table shows that byte as a glyph;
  // the glyph's own code point finds the same byte in the scan below.
  if (cp < 0x80) return cp == 0 ? -1 : static_cast<int>(cp);
  for (int b = 1; b < 0x100; ++b)
    if (cp437_unicode(static_cast<uint8_t>(b)) == cp) return b;
  return -1;
}

}  // namespace gm::machine
