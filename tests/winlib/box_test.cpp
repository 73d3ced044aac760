// Framed boxes drawn at once and growing from the centre, and interior fills.
#include "fixture.h"

namespace gm::winlib::wtest {
namespace {

// A frame whose eight characters all differ, so that each shows where it was drawn.
const window_rec kChars{'l', 't', 'r', 'b', '1', '2', '3', '4', ' ', 0x1F, 0x17, 0, 0, 0, 0};

class Box : public ScreenTest {};

// Both corners of the rectangle belong to the box: columns 10 to 20 make 11 cells and rows 5 to 9
// make five. That leaves an interior of 9 x 3 cells starting at (11, 6).
TEST_F(Box, DrawBoxFramesAndBlanksTheInterior) {
  paint_background();
  const Snapshot before = snapshot();
  draw_box(10, 5, 20, 9, &kChars, 0x1F, 0x17);
  EXPECT_EQ(t.text(10, 5, 11), "1ttttttttt2");
  EXPECT_EQ(t.text(10, 9, 11), "3bbbbbbbbb4");
  for (int row = 6; row <= 8; ++row) {
    EXPECT_EQ(t.text(10, row, 11), "l         r") << row;
    // The interior takes the last attribute passed, 0x17, and the frame the one before it, 0x1F.
    EXPECT_TRUE(t.attrs(11, row, 9, 0x17)) << row;
    EXPECT_EQ(t.attr(10, row), 0x1F);
    EXPECT_EQ(t.attr(20, row), 0x1F);
  }
  EXPECT_TRUE(t.attrs(10, 5, 11, 0x1F));
  EXPECT_TRUE(t.attrs(10, 9, 11, 0x1F));
  EXPECT_EQ(changed_outside(before, snapshot(), 10, 5, 20, 9), 0);
}

TEST_F(Box, DegenerateBoxes) {
  struct Case {
    const char* what;
    int left, top, right, bottom;
    std::vector<std::string> rows;  // from (left, top), as wide as the box
  };
  const Case cases[] = {
      {"2 x 2: corners only", 10, 5, 11, 6, {"12", "34"}},
      {"one column: right side wins, no corners", 10, 5, 10, 8, {"B", "r", "r", "r"}},
      {"one row: bottom side wins, no corners", 10, 5, 14, 5, {"BbbbB"}},
      {"3 wide 2 tall: no interior", 10, 5, 12, 6, {"1t2", "3b4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One known letter fills the screen here, so an expected row can name cells the box leaves
    // alone. The capital B in "BbbbB" is this background showing at both ends, and the small b is
    // the bottom side.
    for (int row = 0; row < 25; ++row) h_line(0, row, 0x07, 'B', 80);
    const Snapshot before = snapshot();
    draw_box(c.left, c.top, c.right, c.bottom, &kChars, 0x1F, 0x17);
    // Both edges count: columns 10 to 14 are 14 - 10 + 1 = 5 cells.
    const int width = c.right - c.left + 1;
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(t.text(c.left, c.top + static_cast<int>(i), width), c.rows[i]) << i;
    EXPECT_EQ(changed_outside(before, snapshot(), c.left, c.top, c.right, c.bottom), 0);
  }
}

// fill_box is given the frame's rectangle, not the interior's: for (0, 0)-(2, 2) the one cell
// strictly inside is (1, 1).
TEST_F(Box, FillBoxTouchesOnlyTheInterior) {
  paint_background();
  const Snapshot before = snapshot();
  fill_box(0, 0, 2, 2, '*', 0x4E);
  EXPECT_EQ(t.ch(1, 1), '*');
  EXPECT_EQ(t.attr(1, 1), 0x4E);
  EXPECT_EQ(changed_outside(before, snapshot(), 1, 1, 1, 1), 0);

  fill_box(5, 5, 6, 9, '*', 0x4E);  // no interior columns
  fill_box(5, 5, 9, 6, '*', 0x4E);  // no interior rows
  // Still compared with the first snapshot, so (1, 1) is the one cell allowed to differ after all
  // three fills.
  EXPECT_EQ(changed_outside(before, snapshot(), 1, 1, 1, 1), 0);
}

// What draw_box leaves, to compare the exploding box with.
class ExBox : public ScreenTest {
 protected:
  Snapshot draw_box_result(int left, int top, int right, int bottom) {
    paint_background();
    draw_box(left, top, right, bottom, &kChars, 0x1F, 0x17);
    return snapshot();
  }
};

TEST_F(ExBox, EndsAsDrawBoxAndStaysInsideItsRectangle) {
  struct Case {
    int left, top, right, bottom;
    uint16_t delay;
  };
  // The boxes run from 2 x 2 to the whole screen, with tall and wide ones that have no interior,
  // and the delays from 0 to the largest uint16_t.
  const Case cases[] = {
      {10, 5, 20, 9, 1},  {0, 0, 79, 24, 1},      {10, 5, 11, 6, 1},
      {10, 5, 11, 12, 1}, {10, 5, 40, 6, 1},      {30, 10, 33, 11, 40},
      {5, 4, 75, 20, 0},  {15, 3, 62, 13, 65535}, {10, 5, 12, 15, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "-" << c.right << "," << c.bottom
                                    << " delay " << c.delay);
    const Snapshot expected = draw_box_result(c.left, c.top, c.right, c.bottom);
    // Painting again wipes the finished box off the screen. Without it, a draw_ex_box that drew
    // nothing would still match expected.
    paint_background();
    const Snapshot before = snapshot();
    draw_ex_box(c.left, c.top, c.right, c.bottom, &kChars, 0x1F, 0x17, c.delay);
    EXPECT_EQ(snapshot(), expected) << t.dump();
    EXPECT_EQ(changed_outside(before, snapshot(), c.left, c.top, c.right, c.bottom), 0);
  }
}

// A box of one row or one column is skipped entirely, unlike in draw_box, which still draws one
// side of it.
TEST_F(ExBox, FlatBoxesDrawNothing) {
  paint_background();
  const Snapshot before = snapshot();
  draw_ex_box(10, 5, 20, 5, &kChars, 0x1F, 0x17, 10);
  draw_ex_box(10, 5, 10, 9, &kChars, 0x1F, 0x17, 0);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ExBox, PauseIsCappedAndLongerWithoutRetraceWaiting) {
  // The first three results hold only while _retrace is 1, so the test stops here if the fixture
  // found otherwise.
  ASSERT_EQ(state._retrace, 1);
  EXPECT_EQ(ex_box_pause(0), 0u);
  EXPECT_EQ(ex_box_pause(100), 100u);
  EXPECT_EQ(ex_box_pause(21601), 21600u);
  state._retrace = 0;
  EXPECT_EQ(ex_box_pause(100), 300u);
  // The order shows in the numbers: capping first gives 3 x 21600 = 64800, while tripling first
  // would end at 21600.
  EXPECT_EQ(ex_box_pause(65535), 3u * 21600u);  // capped before it is tripled
}

}  // namespace
}  // namespace gm::winlib::wtest
