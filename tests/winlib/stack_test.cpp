// The window stack: opening and closing in any order, re-layering, the window-relative cursor,
// scrolling and moving, and allocation failures.
#include "fixture.h"
#include "shell/run.h"
#include "winlib/alloc.h"

namespace gm::winlib::wtest {
namespace {

class Stack : public ScreenTest {
 protected:
  Stack() { paint_background(); }

  // Writes a letter over a window's whole interior, so its picture can be told apart.
  static void mark(window_rec& w, int ch) {
    for (int row = w.top + 1; row < w.bottom; ++row)
      h_line(w.left + 1, row, w.window_att, ch, w.right - w.left - 1);
  }

  // Windows a test leaves open are forgotten before the records go.
  ~Stack() override { shell::reset_program_state(); }

  window_rec a = make_window(5, 4, 75, 20, 0x1F, 0x17);
  window_rec b = make_window(15, 3, 62, 13, 0x4F, 0x47);
  window_rec low = make_window(30, 15, 50, 22);
  window_rec small = make_window(10, 5, 30, 10);
};

TEST_F(Stack, ClosingInAnyOrderRestoresTheScreen) {
  struct Case {
    const char* what;
    bool close_a_first;
    bool activate_a;
  };
  const Case cases[] = {
      {"B then A", false, false},
      {"A then B", true, false},
      {"A activated, A then B", true, true},
      {"A activated, B then A", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    paint_background();
    const Snapshot before = snapshot();
    ASSERT_EQ(open_window(&a), 0);
    mark(a, 'a');
    ASSERT_EQ(open_window(&b), 0);
    mark(b, 'b');
    if (c.activate_a) activate(&a);
    if (c.close_a_first) {
      close_window(&a);
      close_window(&b);
    } else {
      close_window(&b);
      close_window(&a);
    }
    EXPECT_EQ(snapshot(), before) << t.dump();
    EXPECT_EQ(state.first_wndw, nullptr);
    EXPECT_EQ(state.last_wndw, nullptr);
  }
}

TEST_F(Stack, ClosingTheTopLeavesAConsistentStack) {
  ASSERT_EQ(open_window(&a), 0);
  ASSERT_EQ(open_window(&b), 0);
  close_window(&b);
  EXPECT_EQ(state.last_wndw, &a);
  EXPECT_EQ(a.next_wndw, nullptr);  // nothing above the new top
  EXPECT_EQ(b.prev_wndw, nullptr);
  EXPECT_EQ(b.next_wndw, nullptr);
  EXPECT_EQ(b.image, nullptr);

  // Walking up from the bottom reaches exactly the open windows.
  ASSERT_EQ(open_window(&low), 0);
  activate(&a);
  std::vector<window_rec*> up;
  for (window_rec* w = state.first_wndw; w != nullptr; w = w->next_wndw) up.push_back(w);
  EXPECT_EQ(up, (std::vector<window_rec*>{&low, &a}));
}

TEST_F(Stack, ActivateBringsAWindowOnTopAndKeepsTheRest) {
  ASSERT_EQ(open_window(&a), 0);
  mark(a, 'a');
  ASSERT_EQ(open_window(&b), 0);
  mark(b, 'b');
  const Snapshot layered = snapshot();
  activate(&a);
  EXPECT_EQ(state.last_wndw, &a);
  EXPECT_EQ(state.first_wndw, &b);
  EXPECT_EQ(b.prev_wndw, nullptr);
  EXPECT_EQ(b.next_wndw, &a);
  EXPECT_EQ(a.prev_wndw, &b);
  EXPECT_EQ(a.next_wndw, nullptr);
  // A is whole: its top frame row and every interior row.
  EXPECT_EQ(t.ch(5, 4), 0xC9);
  EXPECT_EQ(t.ch(75, 4), 0xBB);
  EXPECT_EQ(t.text(6, 4, 69), std::string(69, '\xCD'));
  EXPECT_EQ(t.text(6, 5, 69), std::string(69, 'a'));
  // The part of B outside A (row 3) is as it was.
  EXPECT_EQ(changed_outside(layered, snapshot(), 5, 4, 75, 20), 0);
  EXPECT_EQ(t.ch(15, 3), 0xC9);
  EXPECT_EQ(t.text(16, 3, 46), std::string(46, '\xCD'));
  EXPECT_EQ(t.ch(62, 3), 0xBB);

  // Already on top: nothing changes, nothing is allocated (the failure set up for the next
  // allocation is still pending afterwards).
  const Snapshot on_top = snapshot();
  fail_allocation(1);
  activate(&a);
  EXPECT_EQ(snapshot(), on_top);
  EXPECT_EQ(open_window(&low), -1);
}

TEST_F(Stack, AllocationFailures) {
  const Snapshot before = snapshot();
  fail_allocation(1);
  EXPECT_EQ(open_window(&a), -1);
  EXPECT_EQ(state.first_wndw, nullptr);
  EXPECT_EQ(state.last_wndw, nullptr);
  EXPECT_EQ(snapshot(), before);

  ASSERT_EQ(open_window(&a), 0);
  ASSERT_EQ(open_window(&b), 0);
  const Snapshot shown = snapshot();

  // Re-layering without its scratch buffer leaves stack and screen alone.
  fail_allocation(1);
  activate(&a);
  EXPECT_EQ(state.last_wndw, &b);
  EXPECT_EQ(snapshot(), shown);

  // So does a move without its picture buffer, or whose re-layering fails.
  fail_allocation(1);
  move_window(&a, 3, 2);
  fail_allocation(2);
  move_window(&a, 3, 2);
  EXPECT_EQ(a.left, 5);
  EXPECT_EQ(state.last_wndw, &b);
  EXPECT_EQ(snapshot(), shown);

  // A window that cannot be brought on top is not closed over the others.
  fail_allocation(1);
  close_window(&a);
  EXPECT_NE(a.image, nullptr);
  EXPECT_EQ(snapshot(), shown);

  close_window(&a);
  close_window(&b);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(Stack, AWindowThatIsNotOpenIsLeftAlone) {
  ASSERT_EQ(open_window(&a), 0);
  const Snapshot shown = snapshot();
  activate(&b);
  close_window(&b);
  EXPECT_EQ(state.first_wndw, &a);
  EXPECT_EQ(state.last_wndw, &a);
  EXPECT_EQ(snapshot(), shown);

  // Nor is an open window pushed a second time.
  ASSERT_EQ(open_window(&b), 0);
  EXPECT_EQ(open_window(&a), -1);
  EXPECT_EQ(state.last_wndw, &b);
  EXPECT_EQ(b.prev_wndw, &a);
  close_window(&b);
  close_window(&a);
  EXPECT_EQ(state.first_wndw, nullptr);
}

TEST_F(Stack, OpenDrawsTheFrameAndTheFill) {
  window_rec plain = make_window(15, 3, 62, 13, 0x1F, 0x17, 0);
  ASSERT_EQ(open_window(&plain), 0);
  EXPECT_EQ(plain.image_size, 48 * 11 * 2);
  EXPECT_EQ(t.ch(15, 3), 0xC9);
  EXPECT_EQ(t.text(16, 4, 46), std::string(46, ' '));
  EXPECT_TRUE(t.attrs(16, 4, 46, 0x17));
  close_window(&plain);

  window_rec dotted = make_window(15, 3, 62, 13, 0x1F, 0x17, 0xB0);
  ASSERT_EQ(open_ex_window(&dotted, 5), 0);
  EXPECT_EQ(t.text(16, 12, 46), std::string(46, '\xB0'));
  EXPECT_EQ(t.ch(62, 13), 0xBC);
  close_window(&dotted);
}

TEST_F(Stack, CursorWindowClampsToTheInterior) {
  struct Case {
    int col, row;
    int screen_col, screen_row, curs_col, curs_row;
  };
  const Case cases[] = {
      {0, 0, 16, 4, 1, 1},    {100, 100, 61, 12, 46, 9}, {45, 8, 61, 12, 46, 9},
      {46, 9, 61, 12, 46, 9}, {-3, 2, 13, 6, -2, 3},  // not raised
  };
  ASSERT_EQ(open_window(&b), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
    cursor_window(c.col, c.row);
    EXPECT_EQ(cursor_pos(), std::make_pair(c.screen_col, c.screen_row));
    EXPECT_EQ(b.curs_col, c.curs_col);
    EXPECT_EQ(b.curs_row, c.curs_row);
  }
}

TEST_F(Stack, ScrollAndClearActOnTheTopInterior) {
  ASSERT_EQ(open_window(&b), 0);
  write_str(16, 4, "first", 0x1F);
  write_str(16, 5, "second", 0x1F);
  const Snapshot before = snapshot();
  scroll_window(1, 5);  // any direction but 1 scrolls up
  EXPECT_EQ(t.text(16, 4, 6), "second");
  EXPECT_EQ(t.text(16, 12, 46), std::string(46, ' '));
  EXPECT_TRUE(t.attrs(16, 12, 46, 0x47));
  scroll_window(1, 1);
  EXPECT_EQ(t.text(16, 5, 6), "second");
  EXPECT_EQ(changed_outside(before, snapshot(), 16, 4, 61, 12), 0);

  scroll_window(0, 0);
  for (int row = 4; row <= 12; ++row) EXPECT_TRUE(t.attrs(16, row, 46, 0x47)) << row;
  write_str(16, 8, "x", 0x1F);
  clear_window();
  EXPECT_EQ(t.ch(16, 8), ' ');
  EXPECT_EQ(changed_outside(before, snapshot(), 16, 4, 61, 12), 0);
}

TEST_F(Stack, MoveWindowStaysOnTheScreen) {
  struct Case {
    const char* what;
    int left, top, right, bottom, direction, steps;
    int new_left, new_top;
  };
  const Case cases[] = {
      {"left at column 0", 0, 5, 20, 10, 1, 3, 0, 5},
      {"left by 3", 10, 5, 30, 10, 1, 3, 7, 5},
      {"up to row 0", 10, 2, 30, 10, 2, 5, 10, 0},
      {"down at the bottom", 0, 19, 79, 24, 4, 30, 0, 19},
      {"right until column 79", 10, 5, 30, 10, 3, 100, 59, 5},
      {"200 steps are 80", 0, 5, 10, 8, 3, 200, 69, 5},
      {"no such direction", 10, 5, 30, 10, 7, 3, 10, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    paint_background();
    const Snapshot before = snapshot();
    window_rec m = make_window(c.left, c.top, c.right, c.bottom);
    ASSERT_EQ(open_window(&m), 0);
    mark(m, 'm');
    move_window(&m, c.direction, c.steps);
    EXPECT_EQ(m.left, c.new_left);
    EXPECT_EQ(m.top, c.new_top);
    EXPECT_EQ(m.right - m.left, c.right - c.left);
    EXPECT_EQ(m.bottom - m.top, c.bottom - c.top);
    EXPECT_EQ(t.ch(m.left, m.top), 0xC9);
    EXPECT_EQ(t.ch(m.left + 1, m.top + 1), 'm');
    EXPECT_EQ(t.ch(m.right, m.bottom), 0xBC);
    close_window(&m);
    EXPECT_EQ(snapshot(), before) << t.dump();
  }
}

TEST_F(Stack, MoveWindowTakesAnInsideCursorAlong) {
  ASSERT_EQ(open_window(&a), 0);
  ASSERT_EQ(open_window(&small), 0);
  cursor_window(2, 1);  // (13, 7)
  activate(&a);
  move_window(&small, 4, 3);  // brought on top again, then three rows down
  EXPECT_EQ(state.last_wndw, &small);
  EXPECT_EQ(cursor_pos(), std::make_pair(13, 10));

  cursor(1, 25);
  move_window(&small, 3, 2);
  EXPECT_EQ(cursor_pos(), std::make_pair(1, 25));
}

TEST_F(Stack, ResetForgetsOpenWindows) {
  ASSERT_EQ(open_window(&a), 0);
  ASSERT_EQ(open_window(&b), 0);
  shell::reset_program_state();
  EXPECT_EQ(state.first_wndw, nullptr);
  EXPECT_EQ(state.last_wndw, nullptr);
  EXPECT_EQ(a.image, nullptr);
  EXPECT_EQ(b.image, nullptr);
  EXPECT_EQ(a.next_wndw, nullptr);
  EXPECT_EQ(b.prev_wndw, nullptr);
}

}  // namespace
}  // namespace gm::winlib::wtest
