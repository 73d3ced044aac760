// The menu engine: arrow moves, Enter, hot keys, the exit and help keys, bar widths, and
// reopening after a selection has run.
#include "winlib/menu.h"

#include <cstdio>
#include <vector>

#include "fixture.h"
#include "shell/run.h"
#include "winlib/alloc.h"

namespace gm::winlib::wtest {
namespace {

// What the actions and hooks saw, in order.
std::vector<int> ran;
std::vector<int> key_func_calls;
int action_result = 0;
bool help_saw_menu_open = false;
window_rec* menu_window = nullptr;

int record(int index) {
  ran.push_back(index);
  return action_result;
}
int record_key_func(int result) {
  key_func_calls.push_back(result);
  return 0;
}
void help() { help_saw_menu_open = state.last_wndw == menu_window; }

constexpr int kNorm = 0x17;
constexpr int kHilite = 0x70;

class Menu : public ScreenTest {
 protected:
  Menu() {
    ran.clear();
    key_func_calls.clear();
    action_result = 0;
    help_saw_menu_open = false;
    menu_window = &w;
    paint_background();
  }
  ~Menu() override { shell::reset_program_state(); }

  // Selections at (col, row) of the interior, texts "s0", "s1", ..., each ending the menu.
  void layout(const std::vector<std::pair<int, int>>& places, int exit_flag = 1) {
    texts.clear();
    for (std::size_t i = 0; i < places.size(); ++i) {
      char name[24];
      std::snprintf(name, sizeof name, "s%zu", i);
      texts.emplace_back(name);
    }
    sels.clear();
    for (std::size_t i = 0; i < places.size(); ++i)
      sels.push_back({texts[i].c_str(), static_cast<int16_t>(places[i].first),
                      static_cast<int16_t>(places[i].second), 0, 0, 0, 0, record, nullptr, nullptr,
                      static_cast<int16_t>(exit_flag)});
    use_sels();
  }
  void use_sels() {
    m.sel_list = sels.data();
    m.num_sel = static_cast<int16_t>(sels.size());
  }

  // Runs the menu over the key script; returns its result, or 99 when the keys ran out.
  int run(std::string_view keys) {
    t.add_keys(keys);
    int result = 99;
    t.run([&] { result = menu(&m); });
    return result;
  }

  // Forgets the menu window a run left open when its keys ran out, so it can be run again.
  void fresh() {
    shell::reset_program_state();
    vid_type();
  }

  // Screen cell of a selection's first character.
  int sel_col(int i) const { return w.left + 1 + sels[i].col; }
  int sel_row(int i) const { return w.top + 1 + sels[i].row; }

  window_rec w = make_window(10, 5, 50, 16, 0x1F, 0x17);  // interior 11..49 x 6..15
  std::vector<std::string> texts;
  std::vector<selection_rec> sels;
  menu_rec m{&w,       kNorm,   kHilite, 5,       0x1E, " 1-2 or Esc ", 0, keys::esc,
             keys::f1, nullptr, nullptr, nullptr, 0};
};

TEST_F(Menu, ArrowKeysMoveToTheSelectionThatWasMeant) {
  using Places = std::vector<std::pair<int, int>>;
  struct Case {
    const char* what;
    Places places;  // selection 0 is where the bar starts
    const char* keys;
    int runs;
  };
  const Places column = {{2, 1}, {2, 3}, {2, 5}, {2, 7}};
  const Case cases[] = {
      {"down in a column", column, "<Down><Enter>", 1},
      {"down stops at the last", column, "<Down><Down><Down><Down><Enter>", 3},
      {"up stops at the first", column, "<Up><Enter>", 0},
      {"nothing left or right", column, "<Left><Right><Enter>", 0},
      {"up reaches row 0 only by nearness", {{2, 0}, {2, 1}, {2, 2}}, "<Down><Up><Enter>", 0},
      {"up in the same column first", {{10, 2}, {2, 0}, {10, 1}}, "<Up><Enter>", 2},
      {"up to the nearer one", {{10, 2}, {2, 0}, {12, 1}}, "<Up><Enter>", 2},
      {"nearest ties go to the earlier", {{10, 2}, {8, 1}, {12, 1}}, "<Up><Enter>", 1},
      {"down to the nearest below", {{10, 0}, {14, 1}, {2, 4}}, "<Down><Enter>", 1},
      {"right along the row", {{2, 3}, {20, 3}, {10, 3}}, "<Right><Enter>", 2},
      {"right to another row", {{2, 3}, {20, 0}, {10, 6}}, "<Right><Enter>", 2},
      {"left reaches column 0 only by nearness", {{20, 3}, {0, 3}, {10, 3}}, "<Left><Enter>", 2},
      {"then left again", {{20, 3}, {0, 3}, {10, 3}}, "<Left><Left><Enter>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ran.clear();
    layout(c.places);
    EXPECT_EQ(run(c.keys), 0);
    EXPECT_EQ(ran, std::vector<int>{c.runs});
    EXPECT_EQ(state.last_wndw, nullptr);
  }
}

TEST_F(Menu, BarMovesAndShowsWhereItIs) {
  layout({{2, 1}, {2, 3}});
  EXPECT_EQ(run("<Down>"), 99);
  EXPECT_TRUE(t.attrs(sel_col(1), sel_row(1), 2, kHilite));
  EXPECT_TRUE(t.attrs(sel_col(0), sel_row(0), 2, kNorm));
  EXPECT_EQ(t.text(sel_col(0), sel_row(0), 2), "s0");
  EXPECT_EQ(t.text(24, w.bottom, 12), " 1-2 or Esc ");  // title at the bottom centre
  EXPECT_EQ(get_curs(), 25 * 256 + 1);
}

TEST_F(Menu, BarWidthByBarType) {
  struct Case {
    int bar_type;
    int first, width;  // the highlighted cells of the short selection
  };
  const Case cases[] = {{0, 13, 3}, {1, 13, 9}, {2, 11, 39}, {3, 13, 3}};
  texts = {"One", "Seventeen"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bar_type);
    sels = {{texts[0].c_str(), 2, 1, 0, 0, 0, 0, record, nullptr, nullptr, 1},
            {texts[1].c_str(), 2, 3, 0, 0, 0, 0, record, nullptr, nullptr, 1}};
    use_sels();
    m.bar_type = static_cast<int16_t>(c.bar_type);
    fresh();
    EXPECT_EQ(run(""), 99);
    EXPECT_TRUE(t.attrs(c.first, 7, c.width, kHilite)) << t.dump();
    EXPECT_NE(t.attr(c.first + c.width, 7), kHilite);
    EXPECT_NE(t.attr(c.first - 1, 7), kHilite);
  }
}

TEST_F(Menu, BarIsCutAtTheFrame) {
  texts = {"Wide selection text"};
  sels = {{texts[0].c_str(), 30, 20, 0, 0, 0, 0, record, nullptr, nullptr, 1}};
  use_sels();
  EXPECT_EQ(run(""), 99);
  EXPECT_TRUE(t.attrs(41, 15, 9, kHilite));  // last interior row, up to column 49
  EXPECT_EQ(t.ch(50, 15), 0xBA);
  EXPECT_EQ(t.attr(50, 15), 0x1F);
}

TEST_F(Menu, SelectionsOwnAttributesWin) {
  texts = {"A", "B"};
  sels = {{texts[0].c_str(), 2, 1, 0x4E, 0x13, 0, 0, record, nullptr, nullptr, 1},
          {texts[1].c_str(), 2, 3, 0, 0, 0, 0, record, nullptr, nullptr, 1}};
  use_sels();
  EXPECT_EQ(run("<Down>"), 99);
  EXPECT_EQ(t.attr(13, 7), 0x13);
  EXPECT_EQ(t.attr(13, 9), kHilite);
  fresh();
  EXPECT_EQ(run("<Down><Up>"), 99);
  EXPECT_EQ(t.attr(13, 7), 0x4E);
}

TEST_F(Menu, HotKeyRunsAtOnceAndTheMenuReopensOnIt) {
  layout({{2, 1}, {2, 3}, {2, 5}}, 0);
  sels[2].hot_key1 = '3';
  sels[1].hot_key2 = keys::f1 + 1;  // any code will do
  EXPECT_EQ(run("3"), 99);
  EXPECT_EQ(ran, std::vector<int>{2});
  EXPECT_EQ(state.last_wndw, &w);
  EXPECT_TRUE(t.attrs(sel_col(2), sel_row(2), 2, kHilite));
  EXPECT_TRUE(t.attrs(sel_col(0), sel_row(0), 2, kNorm));

  // Enter now runs the selection the hot key made current.
  fresh();
  ran.clear();
  EXPECT_EQ(run("3<Enter>"), 99);
  EXPECT_EQ(ran, (std::vector<int>{2, 2}));
}

TEST_F(Menu, SelectionRunsWithTheMenuClosed) {
  static Snapshot under;
  static Snapshot during;
  static test::TestPc* pc = nullptr;
  pc = &t;
  under = snapshot();
  texts = {"Go"};
  sels = {{texts[0].c_str(), 2, 1, 0, 0, '1', 0,
           [](int) {
             during = Snapshot(pc->pc().screen().cells.begin(), pc->pc().screen().cells.end());
             return 0;
           },
           nullptr, nullptr, 1}};
  use_sels();
  EXPECT_EQ(run("1"), 0);
  EXPECT_EQ(during, under);
  EXPECT_EQ(snapshot(), under);  // an exit_flag selection leaves the menu closed
  EXPECT_EQ(get_curs(), 25 * 256 + 1);
}

TEST_F(Menu, ResultsAndUnknownKeysGoToKeyFunc) {
  layout({{2, 1}, {2, 3}}, 0);
  m.key_func = record_key_func;
  action_result = 7;
  EXPECT_EQ(run("z<Enter>"), 99);
  EXPECT_EQ(key_func_calls, (std::vector<int>{0, 7}));

  // Without key_func an unknown key does nothing at all.
  fresh();
  m.key_func = nullptr;
  EXPECT_EQ(run(""), 99);
  const Snapshot shown = snapshot();
  fresh();
  EXPECT_EQ(run("z"), 99);
  EXPECT_EQ(snapshot(), shown);
}

TEST_F(Menu, CommandRunsWhenThereIsNoAction) {
  texts = {"Dir"};
  sels = {{texts[0].c_str(), 2, 1, 0, 0, 0, 0, nullptr, "dir", nullptr, 1}};
  use_sels();
  m.key_func = record_key_func;
  EXPECT_EQ(run("<Enter>"), 0);
  // The emulated command processor has no commands: its failure status is the result.
  EXPECT_EQ(key_func_calls, std::vector<int>{-1});
}

TEST_F(Menu, ExitKeyClosesAndRestores) {
  const Snapshot before = snapshot();
  layout({{2, 1}, {2, 3}}, 0);
  sels[1].hot_key1 = keys::esc;  // the exit key wins over a hot key with the same code
  EXPECT_EQ(run("<Down><Esc>"), 0);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(state.last_wndw, nullptr);
}

TEST_F(Menu, HelpRunsWithTheMenuOpen) {
  layout({{2, 1}, {2, 3}}, 0);
  sels[1].help_func = help;
  EXPECT_EQ(run("<F1>"), 99);  // selection 0 has no help: nothing happens
  EXPECT_FALSE(help_saw_menu_open);
  EXPECT_EQ(get_curs(), 25 * 256 + 1);

  fresh();
  EXPECT_EQ(run("<Down><F1>"), 99);
  EXPECT_TRUE(help_saw_menu_open);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(get_curs(), 25 * 256 + 1);
}

TEST_F(Menu, WindowThatCannotOpen) {
  layout({{2, 1}}, 0);
  const Snapshot before = snapshot();
  fail_allocation(1);
  EXPECT_EQ(run(""), -1);
  EXPECT_EQ(snapshot(), before);

  // Reopening after the selection fails too: the screen shows what was under the menu.
  sels[0].action = [](int) {
    fail_allocation(1);
    return 0;
  };
  EXPECT_EQ(run("<Enter>"), -1);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(state.last_wndw, nullptr);
}

}  // namespace
}  // namespace gm::winlib::wtest
