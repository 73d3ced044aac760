/*
 * Scripts keystrokes into the main menu and checks the text screen left behind: frames, wording,
 * colour attributes and help windows. Each test gives a TestPc its keys, has it run run_menu, then
 * reads the screen. If the keys run out while the menu still waits, the run ends there with a
 * value and the open menu can be inspected; an empty result means that showmenu returned by
 * itself. The help tests take their expectations from one table and pass them to one checker.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "screens/menus.h"
#include "screens/screens.h"
#include "services/services.h"
#include "support/harness.h"
#include "system/system.h"
#include "winlib/window.h"

namespace gm::screens {
namespace {

using test::TestPc;

// Attributes are checked over this width on every selection, so the bar must also colour the cells
// after a shorter text, such as the 31 cells of "Output Quorvex Drive Parameters".
constexpr int longest = 41;  // "Find the BEST 'Standard' or 'Custom' Type"

// Runs the main menu as the shell does after the system check.
void run_menu(uint8_t at) {
  shell::display_choice();
  winlib::vid_type();
  // Decides the menu's shape: 1 gives four selections, 0 leaves out the BIOS table and gives
  // three.
  system::state.at = at;
  showmenu();
}

// Mode 7 is the monochrome text mode; the rest of the configuration keeps its defaults.
machine::PcConfig video(uint8_t mode) {
  machine::PcConfig config;
  config.video_mode = mode;
  return config;
}

TEST(MainMenu, AtMenuShowsFourSelectionsWithTheFirstHighlighted) {
  TestPc t;
  EXPECT_TRUE(t.run([] { run_menu(1); }).has_value());
  SCOPED_TRACE(t.dump());
  const char* texts[] = {"Find the BEST 'Standard' or 'Custom' Type",
                         "Output the BIOS Drive Type Table", "Output Quorvex Drive Parameters",
                         "Display Quorvex Model # Information"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Selections stand on every other row: i = 0 gives row 5, i = 3 gives row 11, inside a frame
    // running from row 3 to row 13.
    const int row = 5 + 2 * i;
    EXPECT_EQ(t.text(20, row, static_cast<int>(std::strlen(texts[i]))), texts[i]);
    EXPECT_TRUE(t.attrs(20, row, longest, i == 0 ? 0x1F : 0x17));
  }
  EXPECT_EQ(t.ch(15, 3), 0xC9);
  EXPECT_EQ(t.ch(62, 13), 0xBC);
  EXPECT_EQ(t.text(17, 13, 43), " F1-help ESC-exit  UP  DN  <ret> to Select ");
  EXPECT_TRUE(t.attrs(17, 13, 43, 0x1F));
}

// With one selection fewer the frame loses a row at each end, so it spans rows 4 to 12 and the
// texts start on row 6. The '2' must be read and ignored.
TEST(MainMenu, NonAtMenuHasThreeSelectionsAndNoKeyTwo) {
  TestPc t("2");
  EXPECT_TRUE(t.run([] { run_menu(0); }).has_value());
  SCOPED_TRACE(t.dump());
  EXPECT_EQ(t.keys_left(), 0u);
  EXPECT_EQ(t.ch(15, 4), 0xC9);
  EXPECT_EQ(t.ch(62, 12), 0xBC);
  EXPECT_EQ(t.text(20, 6, longest), "Find the BEST 'Standard' or 'Custom' Type");
  EXPECT_EQ(t.text(20, 8, 31), "Output Quorvex Drive Parameters");
  EXPECT_EQ(t.text(20, 10, 35), "Display Quorvex Model # Information");
  EXPECT_TRUE(t.attrs(20, 6, longest, 0x1F));  // still on the first: '2' ran nothing
  EXPECT_EQ(t.text(18, 12, 41), "F1-help ESC-exit  UP  DN  <ret> to Select");
}

TEST(MainMenu, ArrowsMoveTheBrightSelection) {
  // The bar stops at both ends and does not wrap: four Downs from index 0 end on 3, and Up on the
  // first selection stays there.
  struct Case {
    const char* keys;
    int highlighted;
  } cases[] = {{"<Down>", 1},
               {"<Down><Down><Down><Down>", 3},
               {"<Up>", 0},
               {"<Down><Down><Up>", 1},
               {"<Right><Left>", 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys);
    TestPc t(k.keys);
    t.run([] { run_menu(1); });
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(t.attrs(20, 5 + 2 * i, longest, i == k.highlighted ? 0x1F : 0x17)) << i;
  }
}

TEST(MainMenu, EscLeavesTheMenuOverTheBackground) {
  TestPc t("<Esc>");
  EXPECT_FALSE(t.run([] { run_menu(1); }).has_value());
  EXPECT_NE(t.ch(15, 3), 0xC9);  // window closed
}

TEST(MainMenu, HotKeyAndEnterRunTheSelectionAndTheMenuComesBackOnIt) {
  // Both scripts reach index 2, on row 5 + 2 * 2 = 9. Their single Esc is used up by the sub-menu,
  // so the main menu is left waiting and can be read.
  for (const char* keys : {"3<Esc>", "<Down><Down><Enter><Esc>"}) {
    SCOPED_TRACE(keys);
    TestPc t(keys);
    t.run([] { run_menu(1); });
    SCOPED_TRACE(t.dump());
    // The output sub-menu ran and left with Esc; the main menu is back on the third selection.
    EXPECT_EQ(t.keys_left(), 0u);
    EXPECT_EQ(t.text(20, 9, 31), "Output Quorvex Drive Parameters");
    EXPECT_TRUE(t.attrs(20, 9, longest, 0x1F));
    EXPECT_TRUE(t.attrs(20, 5, longest, 0x17));
  }
}

struct HelpCase {
  const char* to_selection;  // keys that move the bar there
  int first_row, left;       // where the first text row is on the screen
  const char* title;
  int title_row;
  const char* first_line;
  const char* last_line;
  int last_row;
};

// Entries follow the menu's order, each with one more Down than the last. The monochrome test
// picks entry 1 by index, so reordering the table would break it.
const HelpCase help_cases[] = {
    {"", 2, 1, "  Find the BEST 'Standard' or 'Custom' Type  ", 0,
     "  This selection will display, on the right hand side of the screen, a",
     "  Additional functions available in this selection, see Geomatch.doc.", 23},
    {"<Down>", 15, 3, "  Output the BIOS Drive Type Table  ", 13,
     "  This selection will \"output\" to your choice of three devices: screen,",
     "  system's BIOS Drive Type Table. This is a simple read function.", 17},
    {"<Down><Down>", 15, 3, "  Output Quorvex Drive Parameters  ", 13,
     "  This selection will \"output\" to your choice of three devices: screen,",
     "  version of GEOMATCH.", 18},
    {"<Down><Down><Down>", 15, 3, "  Display Quorvex Model # Information  ", 13,
     "  This selection will display an \"anatomy\" chart of Quorvex model",
     "  a Quorvex model number.", 17},
};

void check_help(const TestPc& t, const HelpCase& h) {
  const std::string row = t.row(h.title_row);
  const std::size_t at = row.find(h.title);
  // Stops this helper when the title is missing, because the position found is used as a screen
  // column below. The calling test itself carries on.
  ASSERT_NE(at, std::string::npos) << row;
  EXPECT_TRUE(
      t.attrs(static_cast<int>(at), h.title_row, static_cast<int>(std::strlen(h.title)), 0x1B));
  EXPECT_EQ(t.text(h.left, h.first_row - 1, 10), std::string(10, ' '));  // first row blank
  EXPECT_EQ(t.text(h.left, h.first_row, static_cast<int>(std::strlen(h.first_line))), h.first_line);
  EXPECT_TRUE(t.attrs(h.left, h.first_row, static_cast<int>(std::strlen(h.first_line)), 0x1F));
  EXPECT_EQ(t.text(h.left, h.last_row, static_cast<int>(std::strlen(h.last_line))), h.last_line);
  // The first help has its title on row 0 and ends on row 24; the others start on row 13 and end
  // on row 19.
  const int bottom = h.title_row == 0 ? 24 : 19;
  EXPECT_NE(t.row(bottom).find("  press c to continue  "), std::string::npos);
}

TEST(MainMenu, F1ShowsTheHelpOfEverySelection) {
  for (const HelpCase& h : help_cases) {
    SCOPED_TRACE(h.title);
    TestPc t(std::string(h.to_selection) + "<F1>");
    t.run([] { run_menu(1); });
    SCOPED_TRACE(t.dump());
    check_help(t, h);
  }
}

TEST(MainMenu, ClosingAHelpGivesBackTheMenuAsItWas) {
  for (const char* close : {"c", "C", "<Esc>"}) {
    SCOPED_TRACE(close);
    // A reference machine that never opens the help; the screen after closing must match it
    // exactly.
    TestPc before("<Down>");
    before.run([] { run_menu(1); });
    TestPc t(std::string("<Down><F1>") + close);
    t.run([] { run_menu(1); });
    EXPECT_EQ(t.dump(), before.dump());
    EXPECT_TRUE(t.attrs(20, 7, longest, 0x1F));
    EXPECT_EQ(t.keys_left(), 0u);
  }
}

TEST(MainMenu, MonochromeUsesItsOwnAttributesButTheHelpKeepsColour) {
  TestPc t("", video(7));
  t.run([] { run_menu(1); });
  SCOPED_TRACE(t.dump());
  EXPECT_EQ(shell::state.mono, 1);
  EXPECT_TRUE(t.attrs(20, 5, longest, 0x0F));
  EXPECT_TRUE(t.attrs(20, 7, longest, 0x07));
  EXPECT_EQ(t.attr(15, 3), 0x0F);          // frame
  EXPECT_TRUE(t.attrs(17, 13, 43, 0x0F));  // title
  EXPECT_EQ(t.text(20, 7, 32), "Output the BIOS Drive Type Table");

  TestPc h("<Down><F1>", video(7));
  h.run([] { run_menu(1); });
  SCOPED_TRACE(h.dump());
  // The same checker as in colour, so the title must still be 0x1B and the text 0x1F here.
  check_help(h, help_cases[1]);
  EXPECT_EQ(h.attr(2, 13), 0x17);
}

}  // namespace
}  // namespace gm::screens
