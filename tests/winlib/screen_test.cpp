// Display detection, cell primitives, rectangle copies, BIOS scroll and cursor, key codes.
#include <array>

#include "fixture.h"

namespace gm::winlib::wtest {
namespace {

// Runs the screen primitives on an emulated PC and reads the results back from its screen.
// vid_type() first derives the video globals from the mode; drawing, copying, scrolling and cursor
// calls follow. Several tests paint a background and take a snapshot beforehand, so that a
// comparison shows stray writes as well as missing ones. The last test feeds scripted keys to
// key().
TEST(VidType, ModesSetTheVideoGlobals) {
  struct Case {
    uint8_t mode;
    int result;
    // Both segments are above 32767, so the cast makes them negative: 0xB000 becomes -20480.
    int16_t buf;
    int16_t type, color, retrace;
  };
  const Case cases[] = {
      {7, 0, static_cast<int16_t>(0xB000), 0, 0, 0},
      {2, 0, static_cast<int16_t>(0xB800), 1, 0, 1},
      {3, 0, static_cast<int16_t>(0xB800), 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int{c.mode});
    test::TestPc t("", mode(c.mode));
    EXPECT_EQ(vid_type(), c.result);
    EXPECT_EQ(state._vid_buf, c.buf);
    EXPECT_EQ(state._vid_type, c.type);
    EXPECT_EQ(state._color, c.color);
    EXPECT_EQ(state._retrace, c.retrace);
  }
}

TEST(VidType, MonochromeWritesReachTheMonochromeScreen) {
  test::TestPc t("", mode(7));
  vid_type();
  write_al(3, 2, 0x0F, 'M');
  EXPECT_EQ(t.ch(3, 2), 'M');
  EXPECT_EQ(t.attr(3, 2), 0x0F);
}

class Cells : public ScreenTest {};

TEST_F(Cells, RunsWriteCountCellsAndNothingForCountsBelowOne) {
  paint_background();
  const Snapshot before = snapshot();
  h_line(10, 5, 0x1F, '-', 0);
  h_line(10, 5, 0x1F, '-', -3);
  v_line(10, 5, 0x1F, '|', 0);
  v_line(10, 5, 0x1F, '|', -1);
  EXPECT_EQ(snapshot(), before);

  h_line(10, 5, 0x1F, '-', 4);
  EXPECT_EQ(t.text(10, 5, 4), "----");
  EXPECT_TRUE(t.attrs(10, 5, 4, 0x1F));
  EXPECT_EQ(changed_outside(before, snapshot(), 10, 5, 13, 5), 0);

  v_line(70, 20, 0x70, '|', 5);
  for (int row = 20; row < 25; ++row) EXPECT_EQ(t.ch(70, row), '|') << row;
  // The five bars lie outside the rectangle, so exactly 5 changed cells are expected; a sixth
  // would be a stray write.
  EXPECT_EQ(changed_outside(before, snapshot(), 10, 5, 13, 5) - 5, 0);
}

TEST_F(Cells, ChangeAttReturnsTheOldAttributeAndKeepsCharacters) {
  write_str(10, 5, "abcd", 0x17);
  EXPECT_EQ(change_att(10, 5, 3, 0x70), 0x17);
  EXPECT_EQ(t.text(10, 5, 4), "abcd");
  EXPECT_TRUE(t.attrs(10, 5, 3, 0x70));
  EXPECT_EQ(t.attr(13, 5), 0x17);
  EXPECT_EQ(change_att(10, 5, 1, 0x1F), 0x70);
}

TEST_F(Cells, SaveAndRestoreARectangleImage) {
  paint_background();
  const Snapshot before = snapshot();
  // A 3 x 2 rectangle is 12 bytes, laid out row by row as in video memory.
  std::array<uint8_t, 14> image{};
  // The two bytes past the 12 of the image are a guard: a copy that runs on would overwrite the
  // 0xEE.
  image[12] = image[13] = 0xEE;
  save_scn(20, 7, 22, 8, image.data());
  EXPECT_EQ(image[12], 0xEE);
  EXPECT_EQ(image[0], t.ch(20, 7));
  EXPECT_EQ(image[1], t.attr(20, 7));
  EXPECT_EQ(image[4], t.ch(22, 7));
  // Three cells of 2 bytes come before the second row, so it starts at index 6; its last attribute
  // is at (3 + 2) * 2 + 1 = 11.
  EXPECT_EQ(image[6], t.ch(20, 8));
  EXPECT_EQ(image[11], t.attr(22, 8));

  h_line(20, 7, 0x4E, '#', 3);
  h_line(20, 8, 0x4E, '#', 3);
  rest_scn(20, 7, 22, 8, image.data());
  EXPECT_EQ(snapshot(), before);

  // An image goes back wherever it is put.
  rest_scn(0, 0, 2, 1, image.data());
  EXPECT_EQ(t.text(0, 0, 3), t.text(20, 7, 3));
  EXPECT_EQ(t.text(0, 1, 3), t.text(20, 8, 3));
}

TEST_F(Cells, ScrollBlanksOrMovesARectangle) {
  paint_background();
  const Snapshot before = snapshot();
  // A line count of 0 blanks the whole rectangle instead of moving it.
  scroll(5, 2, 20, 8, 0, 0, 0x17);
  for (int row = 2; row <= 8; ++row) {
    EXPECT_EQ(t.text(5, row, 16), std::string(16, ' ')) << row;
    EXPECT_TRUE(t.attrs(5, row, 16, 0x17)) << row;
  }
  EXPECT_EQ(changed_outside(before, snapshot(), 5, 2, 20, 8), 0);

  paint_background();
  // Also used for the downward scroll below, which relies on paint_background() drawing the same
  // picture each time.
  const std::string row10 = t.row(10);
  scroll(0, 0, 79, 24, 1, 0, 0x07);
  EXPECT_EQ(t.row(9), row10);
  EXPECT_EQ(t.row(24), std::string(80, ' '));
  EXPECT_TRUE(t.attrs(0, 24, 80, 0x07));

  paint_background();
  scroll(0, 0, 79, 24, 1, 1, 0x07);  // down
  EXPECT_EQ(t.row(11), row10);
  EXPECT_EQ(t.row(0), std::string(80, ' '));
}

TEST_F(Cells, ClsBlanksEverythingAndHomesTheCursor) {
  paint_background();
  cursor(40, 12);
  cls();
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(t.row(row), std::string(80, ' ')) << row;
    EXPECT_TRUE(t.attrs(0, row, 80, 0x07)) << row;
  }
  EXPECT_EQ(cursor_pos(), std::make_pair(0, 0));
}

TEST_F(Cells, CursorPackedAndParkedBelowTheScreen) {
  // Row 25 is one past the last row and is not clamped. The packed form has the row in the high
  // byte: 25 * 256 + 1 = 6401.
  cursor(1, 25);
  EXPECT_EQ(get_curs(), 25 * 256 + 1);
  curs(12 * 256 + 34);
  EXPECT_EQ(cursor_pos(), std::make_pair(34, 12));
}

TEST_F(Cells, VertLineGoesThroughTheBiosFromTheCursor) {
  cursor(10, 4);
  vert_line(0xB3, 0x1E, 3);
  for (int row = 4; row <= 6; ++row) {
    EXPECT_EQ(t.ch(10, row), 0xB3) << row;
    EXPECT_EQ(t.attr(10, row), 0x1E) << row;
  }
  EXPECT_NE(t.ch(10, 7), 0xB3);
  // Three cells from row 4 end on row 6; the cursor stays on the last one, not below it.
  EXPECT_EQ(cursor_pos(), std::make_pair(10, 6));
}

TEST(Key, ScriptedKeysGiveLibraryCodes) {
  test::TestPc t("<Up><F1><Enter>a<Esc><Bksp><Ins><Del><Left><Right><Down>");
  const int expected[] = {keys::up,  keys::f1,  keys::enter, 'a',         keys::esc, keys::bksp,
                          keys::ins, keys::del, keys::left,  keys::right, keys::down};
  for (int code : expected) EXPECT_EQ(key(), code);
  // The loop compares with named constants only, so two of them are pinned here: scan code in the
  // high byte, low byte zero.
  EXPECT_EQ(0x4800, keys::up);
  EXPECT_EQ(0x3B00, keys::f1);
}

}  // namespace
}  // namespace gm::winlib::wtest
