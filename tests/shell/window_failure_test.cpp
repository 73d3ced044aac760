// Whole runs in which one allocation of the window library fails, each in turn: the screen
// whose window cannot be had is skipped, and the program still ends as it should.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/run.h"
#include "support/files.h"
#include "support/harness.h"
#include "system/system.h"
#include "winlib/alloc.h"
#include "winlib/state.h"

namespace gm::shell {
namespace {

// Enough Esc keys to leave any screen a run can be on, and then the program.
const std::string leave = "<Esc><Esc><Esc><Esc><Esc><Esc>";

struct Scenario {
  const char* name;
  std::string keys;
  // What the run does when no allocation fails, so that the scenario is known to reach it.
  bool (*done)(const test::TempDir& dir);
};

bool installed(const test::TempDir&) { return system::state.must_boot == 1; }
bool listed(const test::TempDir& dir) { return !test::slurp(dir.file("LIST.TXT")).empty(); }
bool anything(const test::TempDir&) { return true; }

const Scenario scenarios[] = {
    {"installation dialog",
     "ccc1"
     "0yyc" +
         leave,
     installed},
    {"help", "ccc<F1>c<Down><F1>c<Down><F1>c" + leave, anything},
    {"output prompt", "ccc33LIST.TXT<Enter>" + leave, listed},
    {"browser and its note", "ccc1<Enter>c<PgDn><End><Enter>c" + leave, anything},
};

TEST(WindowFailure, EveryScreenSurvivesEachAllocationFailingInTurn) {
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    int failed_at = 0;
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(nth);
      test::TempDir dir;
      test::TestPc t(s.keys, test::files_in(dir));
      winlib::fail_allocation(nth);
      const auto end = t.run(main);
      const bool hit = winlib::state.alloc_failure_countdown == 0;
      winlib::fail_allocation(0);
      // Returning to DOS, or restarting after an installation; never a run cut short.
      if (end.has_value()) {
        EXPECT_EQ(end->reason, machine::EndReason::restart) << t.dump();
      }
      if (!hit) {
        EXPECT_TRUE(s.done(dir)) << t.dump();
        break;
      }
      failed_at = nth;
    }
    EXPECT_GE(failed_at, 3) << "the scenario opens fewer windows than it should";
  }
}

}  // namespace
}  // namespace gm::shell
