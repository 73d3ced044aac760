// The VGA text-mode renderer.
#include <cstddef>

#include "vga/font.h"
#include "vga/vga.h"

namespace gm::vga {
namespace {

constexpr int kUnderlineRow = 14;

// The cursor's scan lines in a 16-line cell; start > stop or bit 5 of start: no cursor. Modes 2
// and 3 give the shape in the 8 lines of a CGA cell, mode 7 in the 14 of an MDA cell, and the
// VGA BIOS scales them.
bool cursor_rows(const machine::ScreenView& s, int& first, int& last) {
  if ((s.cursor_start & 0x20) != 0 || s.cursor_row >= machine::kRows ||
      s.cursor_col >= machine::kCols)
    return false;
  const int start = s.cursor_start & 0x1F, stop = s.cursor_stop & 0x1F;
  if (start > stop) return false;
  const int lines = s.mode == 7 ? 14 : 8;
  first = start * kCellHeight / lines;
  last = ((stop + 1) * kCellHeight + lines - 1) / lines - 1;
  if (last >= kCellHeight) last = kCellHeight - 1;
  return first <= last;
}

}  // namespace

CellLook cell_look(uint8_t attr, uint8_t mode, Blink phase) {
  const machine::CellStyle style = machine::style_of(attr, mode);
  CellLook look;
  look.fg = style.fg;
  look.bg = style.bg;
  look.glyph = !style.invisible;
  look.underline = style.underline;
  if (style.blink && phase == Blink::hidden) {
    look.glyph = false;
    look.underline = false;
  }
  return look;
}

std::vector<uint8_t> render(const machine::ScreenView& s, Blink phase) {
  std::vector<uint8_t> px(static_cast<std::size_t>(kWidth) * kHeight);
  for (int row = 0; row < machine::kRows; ++row) {
    for (int col = 0; col < machine::kCols; ++col) {
      const auto [ch, attr] = machine::cell_at(s.cells, col, row);
      const CellLook look = cell_look(attr, s.mode, phase);
      const auto& glyph = kFont[ch];
      // The line-drawing characters C0h-DFh carry their eighth pixel into the ninth column,
      // so that frames join up.
      const bool line_char = ch >= 0xC0 && ch <= 0xDF;
      for (int y = 0; y < kCellHeight; ++y) {
        const int bits = look.glyph ? glyph[static_cast<std::size_t>(y)] : 0;
        const bool line = look.underline && y == kUnderlineRow;
        uint8_t* out = &px[static_cast<std::size_t>(row * kCellHeight + y) * kWidth +
                           static_cast<std::size_t>(col * kCellWidth)];
        for (int x = 0; x < kCellWidth; ++x) {
          const int bit = x < 8 ? 7 - x : (line_char ? 0 : -1);
          const bool on = line || (bit >= 0 && ((bits >> bit) & 1) != 0);
          out[x] = on ? look.fg : look.bg;
        }
      }
    }
  }
  int first = 0, last = 0;
  if (phase == Blink::visible && cursor_rows(s, first, last)) {
    const uint8_t attr = machine::cell_at(s.cells, s.cursor_col, s.cursor_row).attr;
    const uint8_t colour = cell_look(attr, s.mode, Blink::visible).fg;
    for (int y = first; y <= last; ++y)
      for (int x = 0; x < kCellWidth; ++x)
        px[static_cast<std::size_t>(s.cursor_row * kCellHeight + y) * kWidth +
           static_cast<std::size_t>(s.cursor_col * kCellWidth + x)] = colour;
  }
  return px;
}

std::vector<uint8_t> to_rgba(const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> out(pixels.size() * 4);
  uint8_t* at = out.data();
  for (const uint8_t p : pixels) {
    const Rgb& c = kPalette[p & 0x0F];
    at[0] = c.r;
    at[1] = c.g;
    at[2] = c.b;
    at[3] = 0xFF;
    at += 4;
  }
  return out;
}

}  // namespace gm::vga
