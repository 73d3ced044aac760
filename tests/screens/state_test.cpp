// Putting the folder's globals back as at load: window records that were opened and closed
// lose the bookkeeping the library left in them (stack links, cursor, saved-screen size).
#include "system/state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/browser.h"
#include "screens/menus.h"
#include "screens/notes.h"
#include "screens/screens.h"
#include "screens/windows.h"
#include "services/services.h"
#include "shell/run.h"
#include "support/harness.h"
#include "winlib/window.h"

namespace gm::screens {
namespace {

struct Record {
  const char* name;
  window_rec* rec;
  int left, top, right, bottom, border_att, window_att;
};

TEST(ScreensState, ResetForgetsWhatTheLibraryLeftInEveryWindowRecord) {
  test::TestPc machine;
  shell::display_choice();
  winlib::vid_type();

  // clang-format off
  const std::vector<Record> records = {
      {"chksys",                  &system::state.chksys,                  5,  4,  75, 20, 0x17, 0x1F},
      {"mono_chksys",             &system::state.mono_chksys,             5,  4,  75, 20, 0x0F, 0x07},
      {"settype",                 &system::state.settype,                 5,  8,  75, 20, 0x17, 0x1F},
      {"mono_settype",            &system::state.mono_settype,            5,  8,  75, 20, 0x0F, 0x07},
      {"warn",                    &system::state.warn,                    6,  4,  69, 15, 0x47, 0x4F},
      {"mono_warn",               &system::state.mono_warn,               6,  4,  69, 15, 0x0F, 0x07},
      {"gm_main_mnuwnd",          &screen_state.gm_main_mnuwnd,           15, 3,  62, 13, 0x1F, 0x17},
      {"best_help_structure",     &screen_state.best_help_structure,      0,  0,  79, 24, 0x17, 0x1F},
      {"outputtypes_mnuwnd",      &screen_state.outputtypes_mnuwnd,       24, 13, 48, 18, 0x1F, 0x17},
      {"get_file_name_structure", &screen_state.get_file_name_structure,  20, 19, 60, 21, 0x17, 0x1F},
      {"models_mnuwnd",           &screen_state.models_mnuwnd,            56, 1,  79, 18, 0x1F, 0x17},
      {"scsi2_structure",         &screen_state.scsi2_structure,          2,  1,  60, 12, 0xC7, 0x4B},
  };
  // clang-format on

  // Stack them all, move each one's cursor, then close them from the top: each record keeps
  // the cursor and the size of the screen area it saved.
  for (const Record& r : records) {
    ASSERT_EQ(winlib::open_window(r.rec), 0) << r.name;
    winlib::cursor_window(3, 1);
  }
  for (auto it = records.rbegin(); it != records.rend(); ++it) winlib::close_window(it->rec);
  ASSERT_NE(system::state.warn.curs_col, 0);
  ASSERT_NE(system::state.warn.image_size, 0);

  shell::reset_program_state();

  for (const Record& r : records) {
    SCOPED_TRACE(r.name);
    const window_rec& w = *r.rec;
    EXPECT_EQ(w.prev_wndw, nullptr);
    EXPECT_EQ(w.next_wndw, nullptr);
    EXPECT_EQ(w.image, nullptr);
    EXPECT_EQ(w.image_size, 0);
    EXPECT_EQ(w.curs_row, 0);
    EXPECT_EQ(w.curs_col, 0);
    EXPECT_EQ(std::vector<int>({w.left, w.top, w.right, w.bottom, w.border_att, w.window_att}),
              std::vector<int>({r.left, r.top, r.right, r.bottom, r.border_att, r.window_att}));
    EXPECT_EQ(std::vector<int>({w.left_ch, w.top_ch, w.ul_ch, w.lr_ch, w.fill_ch}),
              std::vector<int>({0xBA, 0xCD, 0xC9, 0xBC, ' '}));
  }
}

}  // namespace
}  // namespace gm::screens
