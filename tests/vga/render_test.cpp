// The VGA renderer against small screens: glyph pixels, colours, the ninth column, blink, the
// cursor and the monochrome meanings of mode 7.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "machine/text_screen.h"
#include "support/blank_screen.h"
#include "vga/font.h"
#include "vga/vga.h"

namespace gm::vga {
namespace {

class Screen : public ::testing::Test, public test::BlankScreen {
 protected:
  [[nodiscard]] machine::ScreenView view() const {
    machine::ScreenView v = BlankScreen::view(mode);
    v.cursor_row = cursor_row;
    v.cursor_col = cursor_col;
    v.cursor_start = cursor_start;
    v.cursor_stop = cursor_stop;
    return v;
  }
  // The colour numbers of one cell, row by row.
  [[nodiscard]] std::vector<uint8_t> cell(int col, int row, Blink phase = Blink::visible) const {
    const std::vector<uint8_t> px = render(view(), phase);
    std::vector<uint8_t> out;
    for (int y = 0; y < kCellHeight; ++y)
      for (int x = 0; x < kCellWidth; ++x)
        out.push_back(px[static_cast<std::size_t>(row * kCellHeight + y) * kWidth +
                         static_cast<std::size_t>(col * kCellWidth + x)]);
    return out;
  }
  // The cell a glyph of ch gives in fg on bg, the ninth column as wide as the rule says.
  static std::vector<uint8_t> expected(uint8_t ch, uint8_t fg, uint8_t bg, bool ninth) {
    std::vector<uint8_t> out;
    for (int y = 0; y < kCellHeight; ++y) {
      const int bits = kFont[ch][static_cast<std::size_t>(y)];
      for (int x = 0; x < 8; ++x) out.push_back(((bits >> (7 - x)) & 1) != 0 ? fg : bg);
      out.push_back(ninth && (bits & 1) != 0 ? fg : bg);
    }
    return out;
  }
  uint8_t mode = 3, cursor_row = 25, cursor_col = 0, cursor_start = 6, cursor_stop = 7;
};

TEST(Font, EveryCharacterButTheBlanksHasPixels) {
  for (int ch = 0; ch < 256; ++ch) {
    int set = 0;
    for (const uint8_t row : kFont[static_cast<std::size_t>(ch)]) set += row != 0;
    const bool blank = ch == 0 || ch == 0x20 || ch == 0xFF;
    EXPECT_EQ(set == 0, blank) << "character " << ch;
  }
  // 'A' is not 'B', and the full block fills its cell.
  EXPECT_NE(kFont['A'], kFont['B']);
  for (const uint8_t row : kFont[0xDB]) EXPECT_EQ(row, 0xFF);
}

TEST_F(Screen, GlyphsAreDrawnInTheAttributesColours) {
  struct Case {
    uint8_t ch, attr, fg, bg;
    bool ninth;  // the line-drawing characters C0h-DFh repeat their last column
  } cases[] = {
      {'A', 0x1E, 14, 1, false}, {0xC4, 0x4F, 15, 4, true}, {0xCD, 0x70, 0, 7, true},
      {0xDF, 0x02, 2, 0, true},  {0xB3, 0x07, 7, 0, false}, {0xBF, 0x07, 7, 0, false},
      {'x', 0xFC, 12, 7, false},  // bit 7 blinks, so the background keeps 3 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "character " << int{c.ch} << " attr " << int{c.attr});
    put(40, 12, c.ch, c.attr);
    EXPECT_EQ(cell(40, 12), expected(c.ch, c.fg, c.bg, c.ninth));
  }
  // Neighbours stay in 07h.
  EXPECT_EQ(cell(39, 12), expected(' ', 7, 0, false));
}

TEST_F(Screen, BlinkingCharactersShowOnlyInTheVisiblePhase) {
  put(3, 4, 'Z', 0x9E);
  put(4, 4, 'Z', 0x1E);
  EXPECT_EQ(cell(3, 4, Blink::visible), expected('Z', 14, 1, false));
  EXPECT_EQ(cell(3, 4, Blink::hidden), expected(' ', 14, 1, false));
  EXPECT_EQ(cell(4, 4, Blink::hidden), expected('Z', 14, 1, false));
}

TEST_F(Screen, TheCursorIsDrawnInItsShapeAndTheCellsForeground) {
  put(10, 5, 'a', 0x1E);
  cursor_row = 5;
  cursor_col = 10;
  struct Case {
    uint8_t mode, start, stop;
    int first, last;  // scan lines of a 16-line cell; first > last: no cursor
  } cases[] = {
      {3, 6, 7, 12, 15},   {3, 0, 7, 0, 15},   {2, 6, 7, 12, 15},
      {7, 11, 12, 12, 14}, {3, 0x26, 7, 1, 0},  // bit 5: hidden
      {3, 7, 6, 1, 0},                          // start after stop: none on a VGA
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "mode " << int{c.mode} << " shape " << int{c.start} << "-" << int{c.stop});
    mode = c.mode;
    cursor_start = c.start;
    cursor_stop = c.stop;
    const uint8_t fg = c.mode == 7 ? 15 : 14, bg = c.mode == 7 ? 0 : 1;
    std::vector<uint8_t> want = expected('a', fg, bg, false);
    for (int y = c.first; y <= c.last; ++y)
      for (int x = 0; x < kCellWidth; ++x) want[static_cast<std::size_t>(y * kCellWidth + x)] = fg;
    EXPECT_EQ(cell(10, 5, Blink::visible), want);
    EXPECT_EQ(cell(10, 5, Blink::hidden), expected('a', fg, bg, false));
  }
  cursor_start = 6;
  cursor_row = 25;  // parked below the screen
  mode = 3;
  EXPECT_EQ(cell(10, 5), expected('a', 14, 1, false));
}

TEST(CellLook, ModeSevenHasTheMonochromeMeanings) {
  struct Case {
    uint8_t attr;
    CellLook look;
  } cases[] = {
      {0x07, {7, 0, true, false}},  {0x0F, {15, 0, true, false}}, {0x70, {0, 7, true, false}},
      {0x01, {7, 0, true, true}},   {0x09, {15, 0, true, true}},  {0x00, {7, 0, false, false}},
      {0x1F, {15, 0, true, false}},  // colours mean nothing on a monochrome screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.attr});
    EXPECT_EQ(cell_look(c.attr, 7, Blink::visible), c.look);
  }
  EXPECT_EQ(cell_look(0x81, 7, Blink::hidden), (CellLook{7, 0, false, false}));
  EXPECT_EQ(cell_look(0x01, 3, Blink::visible), (CellLook{1, 0, true, false}));
}

TEST_F(Screen, ModeSevenUnderlinesAcrossTheWholeCell) {
  mode = 7;
  put(0, 0, ' ', 0x01);
  std::vector<uint8_t> want = expected(' ', 7, 0, false);
  for (int x = 0; x < kCellWidth; ++x) want[static_cast<std::size_t>(14 * kCellWidth + x)] = 7;
  EXPECT_EQ(cell(0, 0), want);
}

TEST(Rgba, ColourNumbersBecomeThePalettesOpaqueColours) {
  EXPECT_EQ(to_rgba({0, 1, 14, 15}),
            (std::vector<uint8_t>{0, 0, 0, 255, 0, 0, 0xAA, 255, 0xFF, 0xFF, 0x55, 255, 0xFF, 0xFF,
                                  0xFF, 255}));
}

}  // namespace
}  // namespace gm::vga
