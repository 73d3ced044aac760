// The PC's text screen as video memory holds it: 25 rows of 80 cells, row after row, each cell
// a character byte (code page 437) followed by its attribute byte; and what an attribute shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace gm::machine {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;
inline constexpr std::size_t kScreenBytes = 2 * kRows * kCols;  // 4000

using ScreenCells = std::span<const uint8_t, kScreenBytes>;

// Offset of the character byte of the cell at (col, row), both counted from 0; its attribute
// is the next byte.
constexpr std::size_t cell_offset(int col, int row) {
  return 2 * (static_cast<std::size_t>(row) * kCols + static_cast<std::size_t>(col));
}

struct Cell {
  uint8_t ch = 0;
  uint8_t attr = 0;
};

constexpr Cell cell_at(ScreenCells cells, int col, int row) {
  const std::size_t at = cell_offset(col, row);
  return {cells[at], cells[at + 1]};
}

// What an attribute byte shows. Bits 0-3 are the foreground colour (bit 3 its intensity), bits
// 4-6 the background, bit 7 blink (the adapters' default, not bright backgrounds). In mode 7,
// the monochrome adapter's, the colours mean normal, bright, underline (foreground 1),
// reverse (foreground 0 on background 7) and invisible (foreground 0 on background 0).
struct CellStyle {
  uint8_t fg = 7;  // colour 0-15 of the character; mode 7: 7 or 15 (bright), 0 in reverse
  uint8_t bg = 0;  // colour 0-7 behind it; mode 7: 0, or 7 in reverse
  bool bright = false;
  bool blink = false;
  bool underline = false;  // mode 7 only
  bool reverse = false;    // mode 7 only
  bool invisible = false;  // mode 7 only: the cell shows blank
};

constexpr CellStyle style_of(uint8_t attr, uint8_t mode) {
  CellStyle s;
  const int fg = attr & 0x07, bg = (attr >> 4) & 0x07;
  s.bright = (attr & 0x08) != 0;
  s.blink = (attr & 0x80) != 0;
  if (mode != 7) {
    s.fg = static_cast<uint8_t>(attr & 0x0F);
    s.bg = static_cast<uint8_t>(bg);
    return s;
  }
  s.reverse = fg == 0 && bg == 7;
  s.invisible = fg == 0 && bg == 0;
  s.underline = fg == 1;
  s.fg = s.reverse ? 0 : (s.bright ? 15 : 7);
  s.bg = s.reverse ? 7 : 0;
  return s;
}

}  // namespace gm::machine
