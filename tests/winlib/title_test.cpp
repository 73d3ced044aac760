// Titles in a window's frame lines, and erasing them.
#include "fixture.h"
#include "shell/run.h"

namespace gm::winlib::wtest {
namespace {

// Writes titles into the top and bottom frame lines of a window and checks their cells, their
// truncation and their removal. Each test starts with w open, its interior spanning columns 16 to
// 61. The destructor resets the program state while w still exists, so the window stack keeps no
// pointer to it.
class Title : public ScreenTest {
 protected:
  Title() { EXPECT_EQ(open_window(&w), 0); }
  ~Title() override { shell::reset_program_state(); }
  window_rec w = make_window(15, 3, 62, 13, 0x1F, 0x17);
};

TEST_F(Title, PositionsAndTruncation) {
  const std::string t43(43, 'T');
  const std::string t60 = "0123456789" + std::string(50, 'L');
  struct Case {
    const char* what;
    const std::string& title;
    int position;
    int row, first, last;  // cells the title occupies
  };
  // The interior is 46 wide and a title is cut to 45. Centring 43 characters leaves 3 spare cells,
  // 3 / 2 = 1 of them on the left, hence column 17.
  const Case cases[] = {
      {"43, bottom centre", t43, 5, 13, 17, 59},   {"43, top centre", t43, 2, 3, 17, 59},
      {"43, top left", t43, 1, 3, 16, 58},         {"43, bottom right", t43, 6, 13, 19, 61},
      {"60 cut, top left", t60, 1, 3, 16, 60},     {"60 cut, top right", t60, 3, 3, 17, 61},
      {"60 cut, bottom left", t60, 4, 13, 16, 60}, {"code 0 as 2", t43, 0, 3, 17, 59},
      {"code 7 as 2", t43, 7, 3, 17, 59},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh frame removes the previous title, whose attribute could otherwise remain beside the
    // next one.
    draw_box(15, 3, 62, 13, &w, 0x1F, 0x17);
    title_window(&w, c.title.c_str(), 0x1E, c.position);
    const int n = c.last - c.first + 1;
    EXPECT_EQ(t.text(c.first, c.row, n), c.title.substr(0, static_cast<std::size_t>(n)));
    EXPECT_TRUE(t.attrs(c.first, c.row, n, 0x1E));
    // The frame on either side is left as it was.
    EXPECT_EQ(t.attr(c.first - 1, c.row), 0x1F);
    EXPECT_EQ(t.attr(c.last + 1, c.row), 0x1F);
  }
}

TEST_F(Title, TitlingALowerWindowBringsItOnTop) {
  window_rec top = make_window(10, 2, 30, 8, 0x4F, 0x47);
  ASSERT_EQ(open_window(&top), 0);
  title_window(&w, " Hi ", 0x1E, 1);
  EXPECT_EQ(state.last_wndw, &w);
  EXPECT_EQ(t.text(16, 3, 4), " Hi ");
  EXPECT_EQ(t.ch(10, 2), 0xC9);  // top's corner is outside w and stays
  close_window(&w);
  close_window(&top);
}

TEST_F(Title, ClearingRedrawsTheFrameLine) {
  const Snapshot framed = snapshot();
  title_window(&w, " ESC to Continue... ", 0x1E, 5);
  title_window(&w, " Top ", 0x1E, 2);
  // 1 clears the bottom line, 0 the top one.
  clear_wndw_title(&w, 1);
  EXPECT_EQ(t.text(36, 3, 5), " Top ");  // the other line keeps its title
  clear_wndw_title(&w, 0);
  EXPECT_EQ(snapshot(), framed);
}

}  // namespace
}  // namespace gm::winlib::wtest
