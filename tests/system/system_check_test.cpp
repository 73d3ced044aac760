// The system-check screen of a run on the built-in machine: probe, drive report, user type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/emulated_pc.h"
#include "shell/run.h"
#include "support/harness.h"

namespace gm::test {
namespace {

// Interior (0, 0) of the system-check window on the screen.
constexpr int chk_col = 6, chk_row = 5;

TEST(SystemCheck, BuiltInMachine) {
  TestPc pc("cc");  // past the title and credits; the run stops at the system-check key wait
  const auto end = pc.run(shell::main);
  ASSERT_TRUE(end);
  ASSERT_EQ(end->reason, machine::EndReason::keys_ran_out) << pc.dump();

  EXPECT_EQ(pc.text(chk_col + 19, chk_row + 2, 21), " AT computer detected") << pc.dump();
  EXPECT_EQ(pc.text(chk_col + 10, chk_row + 8, 56),
            "  2   615       4      300        615      17     21.41 ");
  EXPECT_EQ(pc.text(chk_col + 10, chk_row + 9, 15), " NOT ATTACHED! ");
  EXPECT_EQ(pc.text(chk_col + 55, chk_row + 11, 10), " Detected!");

  // The timer divides 1193181 Hz, so a tone sounds within a few hertz of the one asked for.
  const std::vector<machine::Tone> found_tune = {{2100, 0},  {2100, 5},  {2000, 15}, {2100, 10},
                                                 {2000, 15}, {2100, 10}, {2000, 15}};
  const std::vector<machine::Tone>& played = pc.pc().tones();
  ASSERT_EQ(played.size(), found_tune.size());
  for (std::size_t i = 0; i < played.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(played[i].frequency_hz, found_tune[i].frequency_hz, 3);
    EXPECT_EQ(played[i].units, found_tune[i].units);
  }
}

}  // namespace
}  // namespace gm::test
