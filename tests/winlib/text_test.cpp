// Text output in the top window and on the screen, formatted output, fixed-width strings.
#include <cstring>

#include "fixture.h"
#include "shell/run.h"

namespace gm::winlib::wtest {
namespace {

class WindowText : public ScreenTest {
 protected:
  WindowText() { EXPECT_EQ(open_window(&w), 0); }
  ~WindowText() override { shell::reset_program_state(); }
  window_rec w = make_window(15, 3, 62, 13, 0x1F, 0x17);  // interior 16..61 x 4..12
};

TEST_F(WindowText, StartsInsideAndFollowsLineFeeds) {
  cursor(1, 25);
  wprint_string("AB\n");
  EXPECT_EQ(t.text(16, 4, 2), "AB");
  EXPECT_TRUE(t.attrs(16, 4, 2, 0x17));
  EXPECT_EQ(cursor_pos(), std::make_pair(16, 5));
  wprint_string_att("x\ry", 0x4E);  // carriage return goes back to the first column
  EXPECT_EQ(t.ch(16, 5), 'y');
  EXPECT_EQ(t.attr(16, 5), 0x4E);
  EXPECT_EQ(cursor_pos(), std::make_pair(17, 5));
}

TEST_F(WindowText, WrapsBeforeTheFrame) {
  cursor_window(0, 0);
  const std::string line(46, 'x');
  wprint_string(line.c_str());
  EXPECT_EQ(t.text(16, 4, 46), line);
  EXPECT_EQ(t.ch(62, 4), 0xBA);  // frame untouched
  EXPECT_EQ(cursor_pos(), std::make_pair(16, 5));
  wprint_string("y");
  EXPECT_EQ(t.ch(16, 5), 'y');

  cursor_window(44, 2);
  wprint_string("abcd");
  EXPECT_EQ(t.text(60, 6, 2), "ab");
  EXPECT_EQ(t.text(16, 7, 2), "cd");
}

TEST_F(WindowText, NewLineOnTheLastRowScrollsInWindowAtt) {
  cursor_window(0, 0);
  wprint_string("top");
  cursor_window(0, 8);
  wprint_string_att("last\n", 0x4E);
  EXPECT_EQ(t.text(16, 11, 4), "last");
  EXPECT_EQ(t.attr(16, 11), 0x4E);
  EXPECT_EQ(t.text(16, 12, 46), std::string(46, ' '));
  EXPECT_TRUE(t.attrs(16, 12, 46, 0x17));
  EXPECT_EQ(t.text(16, 3, 3), "\xCD\xCD\xCD");  // the frame did not scroll
  EXPECT_EQ(cursor_pos(), std::make_pair(16, 12));

  // A wrap on the last row scrolls the same way.
  cursor_window(45, 8);
  wprint_string_att("pq", 0x4E);
  EXPECT_EQ(t.ch(61, 11), 'p');
  EXPECT_EQ(t.ch(16, 12), 'q');
}

TEST_F(WindowText, TabsStopEveryEightInteriorColumns) {
  struct Case {
    int col;
    int spaces;
  };
  // The spaces of a tab wrap like any character: from interior column 44 two of its four
  // spaces go on the next row.
  const Case cases[] = {{0, 8}, {3, 5}, {8, 8}, {7, 1}, {44, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    cursor_window(c.col, 1);
    h_line(16, 5, 0x17, '.', 46);
    h_line(16, 6, 0x17, '.', 46);
    wprint_string("\t|");
    const int bar = c.col + c.spaces;  // interior position of the bar, counted along the rows
    EXPECT_EQ(t.ch(16 + bar % 46, 5 + bar / 46), '|');
    for (int i = c.col; i < bar; ++i) EXPECT_EQ(t.ch(16 + i % 46, 5 + i / 46), ' ') << i;
  }
}

TEST_F(WindowText, EmptyTextOnlyFixesAnOutsideCursor) {
  const Snapshot before = snapshot();
  cursor_window(5, 3);
  wprint_string("");
  EXPECT_EQ(cursor_pos(), std::make_pair(21, 7));
  cursor(70, 20);
  wprint_string("");
  EXPECT_EQ(cursor_pos(), std::make_pair(16, 4));
  EXPECT_EQ(snapshot(), before);
}

TEST_F(WindowText, FormattedOutputGoesToTheWindow) {
  cursor_window(0, 0);
  EXPECT_EQ(wprintf("%d-%s", 42, "ok"), 5);
  EXPECT_EQ(t.text(16, 4, 5), "42-ok");
  EXPECT_STREQ(state.temp_str, "42-ok");

  // fprint_window brings a lower window on top first, then writes at the cursor.
  window_rec top = make_window(20, 6, 40, 10, 0x4F, 0x47);
  ASSERT_EQ(open_window(&top), 0);
  cursor_window(0, 0);  // (21, 7), inside both windows
  EXPECT_EQ(fprint_window(&w, "%s", "below"), 5);
  EXPECT_EQ(state.last_wndw, &w);
  EXPECT_EQ(t.text(21, 7, 5), "below");
  EXPECT_TRUE(t.attrs(21, 7, 5, 0x17));
  EXPECT_EQ(t.ch(20, 6), ' ');  // top's frame is covered by w again
  close_window(&w);
  EXPECT_EQ(t.ch(20, 6), 0xC9);
  close_window(&top);
}

TEST_F(WindowText, LongFormattedOutputIsCutAt255) {
  const std::string long_text(400, 'z');
  cursor_window(0, 0);
  EXPECT_EQ(wprintf("%s", long_text.c_str()), 255);
  EXPECT_EQ(std::strlen(state.temp_str), 255u);
  EXPECT_EQ(aprintf(0x07, "%s!", long_text.c_str()), 255);
}

TEST(ScreenText, PrintStringNeverWritesColumn79) {
  test::TestPc t;
  vid_type();
  h_line(0, 3, 0x07, '.', 80);
  cursor(0, 3);
  print_string(std::string(79, 'a').c_str(), 0x1F);
  EXPECT_EQ(t.text(0, 3, 79), std::string(79, 'a'));
  EXPECT_EQ(t.ch(79, 3), '.');
  int col = 0;
  int row = 0;
  get_cursor(&col, &row);
  EXPECT_EQ(col, 0);
  EXPECT_EQ(row, 4);

  // A new line on row 24 scrolls the screen, the new row in the text's attribute.
  write_str(0, 0, "gone", 0x07);
  write_str(0, 1, "kept", 0x07);
  cursor(0, 24);
  EXPECT_EQ(aprintf(0x4E, "%s\tx\n", "end"), 6);
  EXPECT_EQ(t.text(0, 0, 4), "kept");
  EXPECT_EQ(t.text(0, 23, 9), "end     x");
  EXPECT_TRUE(t.attrs(0, 24, 80, 0x4E));
}

TEST(JustifiedStrings, PadOrCutToWidth) {
  struct Case {
    const char* source;
    int width;
    const char* left;
    const char* right;
  };
  const Case cases[] = {
      {"abc", 5, "abc  ", "  abc"},
      {"abcdef", 4, "abcd", "abcd"},
      {"abcd", 4, "abcd", "abcd"},
      {"", 3, "   ", "   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    char dest[16];
    std::memset(dest, '#', sizeof dest);
    left_just_str(c.source, dest, c.width);
    EXPECT_STREQ(dest, c.left);
    std::memset(dest, '#', sizeof dest);
    right_just_str(c.source, dest, c.width);
    EXPECT_STREQ(dest, c.right);
  }
}

TEST(WriteStr, WritesEveryCharacterAsIsWithoutMovingTheCursor) {
  test::TestPc t;
  vid_type();
  cursor(3, 3);
  write_str(70, 10, "a\tb\nc", 0x70);
  EXPECT_EQ(t.text(70, 10, 5), "a\tb\nc");
  EXPECT_TRUE(t.attrs(70, 10, 5, 0x70));
  int col = 0;
  int row = 0;
  get_cursor(&col, &row);
  EXPECT_EQ(col, 3);
  EXPECT_EQ(row, 3);
}

}  // namespace
}  // namespace gm::winlib::wtest
