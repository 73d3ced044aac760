// Pieces of the terminal front end that need no terminal: key translation and the ANSI text
// of a screen.
#include <curses.h>

#include <cstdio>

#include "host/headless.h"
#include "host/terminal.h"
#include "machine/text_screen.h"

namespace gm::host {
namespace {

// PC colour number (blue = 1, red = 4) to the ANSI / curses number (red = 1, blue = 4).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::deque<uint8_t> extended(uint8_t scan) { return {0, scan}; }

}  // namespace

std::deque<uint8_t> dos_key_bytes(bool is_key, unsigned code) {
  if (is_key) {
    if (code >= static_cast<unsigned>(KEY_F(1)) && code <= static_cast<unsigned>(KEY_F(10)))
      return extended(static_cast<uint8_t>(0x3B + (code - KEY_F(1))));
    switch (code) {
      case KEY_UP:
        return extended(0x48);
      case KEY_DOWN:
        return extended(0x50);
      case KEY_LEFT:
        return extended(0x4B);
      case KEY_RIGHT:
        return extended(0x4D);
      case KEY_PPAGE:
        return extended(0x49);
      case KEY_NPAGE:
        return extended(0x51);
      case KEY_HOME:
        return extended(0x47);
      case KEY_END:
        return extended(0x4F);
      case KEY_IC:
        return extended(0x52);
      case KEY_DC:
        return extended(0x53);
      case KEY_BTAB:
        return extended(0x0F);
      case KEY_BACKSPACE:
        return {0x08};
      case KEY_ENTER:
        return {0x0D};
      default:
        return {};
    }
  }
  if (code == '\n' || code == '\r') return {0x0D};
  if (code == 0x7F) return {0x08};
  if (code == 0) return {};  // a lone 0 would read as the start of an extended key
  if (code < 0x80) return {static_cast<uint8_t>(code)};
  // A typed non-ASCII character: its code page 437 byte, if it has one.
  const int b = cp437_from_unicode(static_cast<char32_t>(code));
  if (b < 0) return {};
  return {static_cast<uint8_t>(b)};
}

std::string ansi_screen(const machine::ScreenView& screen,
                        const std::array<std::string, 256>* glyphs) {
  std::string out;
  for (int r = 0; r < machine::kRows; ++r) {
    int last = -1;
    for (int c = 0; c < machine::kCols; ++c) {
      const auto [ch, a] = machine::cell_at(screen.cells, c, r);
      const machine::CellStyle style = machine::style_of(a, screen.mode);
      const bool invisible = style.invisible;
      char sgr[40];
      if (screen.mode == 7) {
        std::snprintf(sgr, sizeof sgr, "\x1b[0%s%s%s%sm", style.bright ? ";1" : "",
                      style.underline ? ";4" : "", style.reverse ? ";7" : "",
                      style.blink ? ";5" : "");
      } else {
        const int fg = style.fg, bg = style.bg;
        const int f = fg < 8 ? 30 + kAnsiColour[fg] : 90 + kAnsiColour[fg - 8];
        std::snprintf(sgr, sizeof sgr, "\x1b[0;%d;%d%sm", f, 40 + kAnsiColour[bg],
                      style.blink ? ";5" : "");
      }
      const int key = (screen.mode == 7 && invisible) ? 0x100 : a;
      if (key != last) out += sgr;
      last = key;
      if (invisible) {
        out += ' ';
      } else if (glyphs != nullptr) {
        out += (*glyphs)[ch];
      } else {
        out += cp437_utf8(ch);
      }
    }
    out += "\x1b[0m\n";
  }
  return out;
}

}  // namespace gm::host
