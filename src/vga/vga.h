// The text screen as a VGA adapter draws it: 80x25 cells of 9x16 pixels (720x400), the 16
// colours of the VGA palette, blink, the hardware cursor, and the monochrome meanings of the
// attribute bits in mode 7. One renderer for every picture of the screen.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/frontend.h"
#include "machine/text_screen.h"

namespace gm::vga {

constexpr int kCellWidth = 9, kCellHeight = 16;
constexpr int kWidth = machine::kCols * kCellWidth, kHeight = machine::kRows * kCellHeight;

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
// The VGA's 16 text colours, by colour number.
constexpr std::array<Rgb, 16> kPalette = {{{0x00, 0x00, 0x00},
                                           {0x00, 0x00, 0xAA},
                                           {0x00, 0xAA, 0x00},
                                           {0x00, 0xAA, 0xAA},
                                           {0xAA, 0x00, 0x00},
                                           {0xAA, 0x00, 0xAA},
                                           {0xAA, 0x55, 0x00},
                                           {0xAA, 0xAA, 0xAA},
                                           {0x55, 0x55, 0x55},
                                           {0x55, 0x55, 0xFF},
                                           {0x55, 0xFF, 0x55},
                                           {0x55, 0xFF, 0xFF},
                                           {0xFF, 0x55, 0x55},
                                           {0xFF, 0x55, 0xFF},
                                           {0xFF, 0xFF, 0x55},
                                           {0xFF, 0xFF, 0xFF}}};

// Blinking characters and the cursor are shown in the visible phase (as in a still picture)
// and hidden in the other.
enum class Blink : uint8_t { visible, hidden };

// How one cell of a given attribute is drawn, as colour numbers.
struct CellLook {
  uint8_t fg = 7, bg = 0;
  bool glyph = true;       // false: the character is not drawn (blinked off, or invisible)
  bool underline = false;  // mode 7: a line under the character in the foreground colour
  friend bool operator==(const CellLook&, const CellLook&) = default;
};
CellLook cell_look(uint8_t attr, uint8_t mode, Blink phase);

// The screen as kWidth x kHeight colour numbers, row by row from the top left.
std::vector<uint8_t> render(const machine::ScreenView& screen, Blink phase = Blink::visible);

// Colour numbers as 8-bit red, green, blue and alpha (opaque), four bytes a pixel.
std::vector<uint8_t> to_rgba(const std::vector<uint8_t>& pixels);

}  // namespace gm::vga
