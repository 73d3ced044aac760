// Pieces of the terminal front end that need no terminal: key translation and the ANSI text
// of a screen.
#include <curses.h>

#include <cstdio>
#include <string_view>

#include "frontends/headless.h"
#include "frontends/terminal.h"
#include "machine/keys.h"
#include "machine/text_screen.h"

namespace gm::frontends {
namespace {

// PC colour number (blue = 1, red = 4) to the ANSI / curses number (red = 1, blue = 4).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The curses key codes of the PC's special keys (machine/keys.h).
struct CursesKey {
  int code;
  std::string_view name;
};
constexpr CursesKey kCursesKeys[] = {
    {KEY_ENTER, "Enter"}, {KEY_BACKSPACE, "Bksp"}, {KEY_UP, "Up"},      {KEY_DOWN, "Down"},
    {KEY_LEFT, "Left"},   {KEY_RIGHT, "Right"},    {KEY_PPAGE, "PgUp"}, {KEY_NPAGE, "PgDn"},
    {KEY_HOME, "Home"},   {KEY_END, "End"},        {KEY_IC, "Ins"},     {KEY_DC, "Del"},
    {KEY_F(1), "F1"},     {KEY_F(2), "F2"},        {KEY_F(3), "F3"},    {KEY_F(4), "F4"},
    {KEY_F(5), "F5"},     {KEY_F(6), "F6"},        {KEY_F(7), "F7"},    {KEY_F(8), "F8"},
    {KEY_F(9), "F9"},     {KEY_F(10), "F10"},
};

std::deque<uint8_t> bytes_of(std::string_view name) {
  const machine::KeyBytes b = machine::dos_bytes(machine::key(name));
  return {b.begin(), b.end()};
}

}  // namespace

std::deque<uint8_t> dos_key_bytes(bool is_key, unsigned code) {
  if (is_key) {
    for (const CursesKey& k : kCursesKeys)
      if (static_cast<unsigned>(k.code) == code) return bytes_of(k.name);
    // Shift+Tab: the BIOS gives the Tab key's scan code as an extended key.
    if (code == static_cast<unsigned>(KEY_BTAB)) return {0, machine::key("Tab").scan};
    return {};
  }
  if (code == '\n' || code == '\r') return bytes_of("Enter");
  if (code == 0x7F) return bytes_of("Bksp");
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

}  // namespace gm::frontends
