// The text screen's cells and the meaning of an attribute byte, which the terminal, the ANSI
// dump and the VGA pictures all take from the same place.
#include "machine/text_screen.h"

#include <gtest/gtest.h>

#include <array>

namespace gm::machine {
namespace {

TEST(TextScreen, CellsFollowRowAfterRow) {
  EXPECT_EQ(cell_offset(0, 0), 0u);
  EXPECT_EQ(cell_offset(79, 0), 158u);
  EXPECT_EQ(cell_offset(0, 1), 160u);
  EXPECT_EQ(cell_offset(79, 24) + 2, kScreenBytes);
  std::array<uint8_t, kScreenBytes> cells{};
  cells[cell_offset(5, 3)] = 'Q';
  cells[cell_offset(5, 3) + 1] = 0x1E;
  const Cell c = cell_at(cells, 5, 3);
  EXPECT_EQ(c.ch, 'Q');
  EXPECT_EQ(c.attr, 0x1E);
}

TEST(TextScreen, AttributesMeanColoursOrTheMonochromeStyles) {
  struct Case {
    uint8_t attr, mode;
    int fg, bg;
    bool bright, blink, underline, reverse, invisible;
  };
  // clang-format off
  const Case cases[] = {
      {0x1F, 3, 15, 1, true,  false, false, false, false},  // bright white on blue
      {0x9E, 3, 14, 1, true,  true,  false, false, false},  // blinking yellow on blue
      {0x70, 3, 0,  7, false, false, false, false, false},  // black on grey: colours only
      {0x00, 2, 0,  0, false, false, false, false, false},  // black on black in colour modes
      {0x07, 7, 7,  0, false, false, false, false, false},  // normal
      {0x0F, 7, 15, 0, true,  false, false, false, false},  // bright
      {0x01, 7, 7,  0, false, false, true,  false, false},  // underline
      {0x89, 7, 15, 0, true,  true,  true,  false, false},  // bright, underlined, blinking
      {0x70, 7, 0,  7, false, false, false, true,  false},  // reverse
      {0x00, 7, 7,  0, false, false, false, false, true},   // invisible
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attr " << int{c.attr} << " mode " << int{c.mode});
    const CellStyle s = style_of(c.attr, c.mode);
    EXPECT_EQ(s.fg, c.fg);
    EXPECT_EQ(s.bg, c.bg);
    EXPECT_EQ(s.bright, c.bright);
    EXPECT_EQ(s.blink, c.blink);
    EXPECT_EQ(s.underline, c.underline);
    EXPECT_EQ(s.reverse, c.reverse);
    EXPECT_EQ(s.invisible, c.invisible);
  }
}

}  // namespace
}  // namespace gm::machine
