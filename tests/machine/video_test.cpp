/*
 * Drives the emulated PC's screen through BIOS calls, standard output and error, and the console
 * calls, then reads back cells, attributes and the cursor, which all of them share. The BIOS calls
 * count from 0 and set the cursor by row, then column; con_gotoxy counts from 1 and takes the
 * column first, as do cell_offset and the Rig's text and attr, which count from 0. Each test, or
 * each case of a table, builds a fresh Rig, so no screen state carries over.
 */
#include <gtest/gtest.h>

#include "machine/fake_front.h"
#include "machine/text_screen.h"

namespace gm::test {
namespace {

using machine::PcConfig;

// Fills every cell with the letter of its row ('A' + row) and attribute 10h + row.
void rows_by_letter(machine::EmulatedPc& pc) {
  // Letter and attribute both tell the row a cell came from, so a test can see where a scroll took
  // it: row 24 holds 'Y' with attribute 28h.
  for (int r = 0; r < machine::kRows; ++r)
    for (int c = 0; c < machine::kCols; ++c) {
      const auto off = static_cast<uint16_t>(machine::cell_offset(c, r));
      pc.pokeb(0xB800, off, static_cast<uint8_t>('A' + r));
      pc.pokeb(0xB800, static_cast<uint16_t>(off + 1), static_cast<uint8_t>(0x10 + r));
    }
}

TEST(VideoBios, StartsBlankWithTheCursorHomeAndTheModeShape) {
  struct Case {
    uint8_t mode;
    uint16_t seg;
    uint8_t start, stop;
  } cases[] = {{3, 0xB800, 6, 7}, {2, 0xB800, 6, 7}, {7, 0xB000, 11, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.mode});
    PcConfig config;
    config.video_mode = c.mode;
    Rig rig(std::move(config));
    EXPECT_EQ(rig.pc.video_mode(), c.mode);
    machine::CursorInfo cur = rig.pc.read_cursor();
    EXPECT_EQ(cur.row, 0);
    EXPECT_EQ(cur.col, 0);
    EXPECT_EQ(cur.start, c.start);
    EXPECT_EQ(cur.stop, c.stop);
    EXPECT_EQ(rig.text(0, 0, 80), std::string(80, ' '));
    EXPECT_EQ(rig.attr(79, 24), 0x07);
    // The visible page is the mode's buffer.
    rig.pc.pokeb(c.seg, static_cast<uint16_t>(machine::cell_offset(79, 24)), 'Z');
    EXPECT_EQ(rig.text(79, 24, 1), "Z");
    EXPECT_EQ(rig.pc.screen().mode, c.mode);
  }
}

TEST(VideoBios, CursorPositionAndShape) {
  Rig rig;
  rig.pc.set_cursor_pos(12, 40);
  rig.pc.set_cursor_shape(0x20, 0);  // hidden
  machine::CursorInfo cur = rig.pc.read_cursor();
  EXPECT_EQ(cur.row, 12);
  EXPECT_EQ(cur.col, 40);
  EXPECT_EQ(cur.start, 0x20);
  EXPECT_EQ(rig.pc.screen().cursor_start, 0x20);
  rig.pc.set_cursor_pos(25, 0);  // parked below the screen
  EXPECT_EQ(rig.pc.screen().cursor_row, 25);
}

TEST(VideoBios, ScrollMovesARectangleAndFillsWithTheAttribute) {
  // For "up 2", rows 1-5 hold BCDEF: DEF moves to rows 1-3 and rows 4-5 turn blank, while A and G
  // outside stay. A count of 0, or one larger than the rectangle, blanks all five rows.
  struct Case {
    const char* what;
    bool down;
    uint8_t lines;
    const char* column5;   // rows 0..6 at column 5 after the scroll
    const char* column20;  // outside the rectangle: unchanged
  } cases[] = {
      {"up 2", false, 2, "ADEF  G", "ABCDEFG"},
      {"down 1", true, 1, "A BCDEG", "ABCDEFG"},
      {"0 lines blanks", false, 0, "A     G", "ABCDEFG"},
      {"more lines than rows", true, 9, "A     G", "ABCDEFG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rows_by_letter(rig.pc);
    rig.pc.scroll(c.down, c.lines, 0x4E, 1, 2, 5, 10);  // rows 1-5, columns 2-10
    std::string col5, col20;
    for (int r = 0; r < 7; ++r) {
      col5 += rig.text(5, r, 1);
      col20 += rig.text(20, r, 1);
    }
    EXPECT_EQ(col5, c.column5);
    EXPECT_EQ(col20, c.column20);
    for (int r = 1; r <= 5; ++r) {
      if (rig.text(5, r, 1) == " ") {
        EXPECT_EQ(rig.attr(5, r), 0x4E);
      } else {
        // After "up 2" row 1 shows 'D', which is 3 letters past 'A', so its attribute must be 13h.
        EXPECT_EQ(rig.attr(5, r), 0x10 + (rig.text(5, r, 1)[0] - 'A'));  // moved with its text
      }
    }
  }
}

TEST(VideoBios, WriteCharAttrRepeatsWithoutMovingTheCursor) {
  Rig rig;
  rig.pc.set_cursor_pos(3, 78);
  rig.pc.write_char_attr('x', 0x1F, 4);  // runs on into the next row
  EXPECT_EQ(rig.text(78, 3, 2), "xx");
  EXPECT_EQ(rig.text(0, 4, 3), "xx ");
  EXPECT_EQ(rig.attr(1, 4), 0x1F);
  EXPECT_EQ(rig.attr(2, 4), 0x07);
  EXPECT_EQ(rig.pc.read_cursor().row, 3);
  EXPECT_EQ(rig.pc.read_cursor().col, 78);
  rig.pc.set_cursor_pos(24, 79);
  rig.pc.write_char_attr('y', 0x70, 500);  // the page ends the run
  EXPECT_EQ(rig.text(79, 24, 1), "y");
  // The page is 80 * 25 * 2 = 4000 bytes, so offset 4000 is the first byte behind it and must stay
  // untouched by the 500 repeats.
  EXPECT_EQ(rig.pc.peekb(0xB800, 4000), 0x00);
}

TEST(VideoBios, StatusPortToggleEndsRetraceWaits) {
  Rig rig;
  // Both loops share one counter, so a bit that never changes brings it to 10 and fails the test
  // instead of hanging it.
  int reads = 0;
  while ((rig.pc.inportb(0x3DA) & 1) != 0 && reads < 10) ++reads;
  while ((rig.pc.inportb(0x3DA) & 1) == 0 && reads < 10) ++reads;
  EXPECT_LT(reads, 10);
}

TEST(Teletype, NewLineIsCarriageReturnAndLineFeedKeepingAttributes) {
  Rig rig;
  rig.pc.set_cursor_pos(2, 0);
  // Colours the row first, so that the write below can be seen to leave attributes alone.
  rig.pc.write_char_attr(' ', 0x1E, 80);
  rig.pc.set_cursor_pos(2, 10);
  // After "ab" the new line goes to column 0 of row 3; the bell prints nothing, and the backspace
  // steps back onto 'd', which 'X' replaces. That leaves "cX" and the cursor at column 2.
  rig.pc.std_write("ab\ncd\a\bX");
  EXPECT_EQ(rig.text(10, 2, 2), "ab");
  EXPECT_EQ(rig.attr(10, 2), 0x1E);  // characters only
  EXPECT_EQ(rig.text(0, 3, 3), "cX ");
  EXPECT_EQ(rig.pc.read_cursor().row, 3);
  EXPECT_EQ(rig.pc.read_cursor().col, 2);
}

TEST(Teletype, ScrollsAtTheBottomTakingTheAttributeAtTheCursor) {
  Rig rig;
  rows_by_letter(rig.pc);
  rig.pc.set_cursor_pos(24, 78);
  rig.pc.err_write("12");  // fills the last two cells, wraps, scrolls
  // Written on row 24 and found on row 23, because the wrap behind the last cell moved the screen
  // up by one row.
  EXPECT_EQ(rig.text(78, 23, 2), "12");
  EXPECT_EQ(rig.text(0, 0, 1), "B");
  EXPECT_EQ(rig.text(0, 24, 80), std::string(80, ' '));
  EXPECT_EQ(rig.attr(0, 24), 0x10 + 24);  // the row that held the cursor
  EXPECT_EQ(rig.pc.read_cursor().row, 24);
  EXPECT_EQ(rig.pc.read_cursor().col, 0);
}

TEST(Console, PositionsFromOneAndTheConsoleAttribute) {
  Rig rig;
  rows_by_letter(rig.pc);
  rig.pc.con_textattr(0x0F);
  rig.pc.con_clrscr();
  EXPECT_EQ(rig.text(0, 0, 80), std::string(80, ' '));
  EXPECT_EQ(rig.attr(40, 12), 0x0F);
  EXPECT_EQ(rig.pc.con_wherex(), 1);
  EXPECT_EQ(rig.pc.con_wherey(), 1);

  rig.pc.con_gotoxy(10, 12);
  EXPECT_EQ(rig.pc.read_cursor().col, 9);
  EXPECT_EQ(rig.pc.read_cursor().row, 11);
  rig.pc.con_gotoxy(0, 30);  // outside the screen: ignored
  // Neither coordinate of the rejected call is taken over: the column is still 10.
  EXPECT_EQ(rig.pc.con_wherex(), 10);
  rig.pc.con_textattr(0x8C);
  // Counted from 0, "ab" starts at column 9 of row 11 and the line feed keeps column 11 for "cd"
  // on row 12. The carriage return then puts 'e' at column 0, so the cursor ends at 2, 13 counted
  // from 1.
  rig.pc.con_write("ab\ncd\re");
  EXPECT_EQ(rig.text(9, 11, 2), "ab");
  EXPECT_EQ(rig.attr(9, 11), 0x8C);
  EXPECT_EQ(rig.text(11, 12, 2), "cd");  // "\n" only moves down
  EXPECT_EQ(rig.text(0, 12, 1), "e");
  EXPECT_EQ(rig.pc.con_wherex(), 2);
  EXPECT_EQ(rig.pc.con_wherey(), 13);
}

TEST(Console, ClearToEndOfLineAndScrollInTheConsoleAttribute) {
  Rig rig;
  rows_by_letter(rig.pc);
  rig.pc.con_textattr(0x1F);
  rig.pc.con_gotoxy(76, 5);
  rig.pc.con_clreol();
  // con_gotoxy(76, 5) is column 75 of row 4, so column 74 keeps its 'E' and attribute 14h, and
  // clearing starts at the cursor's own cell.
  EXPECT_EQ(rig.text(74, 4, 6), "E     ");
  EXPECT_EQ(rig.attr(75, 4), 0x1F);
  EXPECT_EQ(rig.attr(74, 4), 0x14);
  EXPECT_EQ(rig.pc.con_wherex(), 76);

  rig.pc.con_gotoxy(5, 25);
  rig.pc.con_write("\n");
  EXPECT_EQ(rig.text(0, 23, 1), "Y");
  EXPECT_EQ(rig.text(0, 24, 80), std::string(80, ' '));
  // The new row takes the console attribute, unlike the teletype scroll, which takes the one at
  // the cursor.
  EXPECT_EQ(rig.attr(0, 24), 0x1F);
  EXPECT_EQ(rig.pc.con_wherey(), 25);
}

}  // namespace
}  // namespace gm::test
