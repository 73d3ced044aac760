#include "shell/run_context.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "frontends/headless.h"
#include "shell/run.h"

namespace gm::shell {
namespace {

TEST(RunContext, InstallsItsPcWithTheStateAsAtLoad) {
  frontends::HeadlessFrontEnd front;
  state.old_pos = 0x1234;  // left behind by an earlier run
  const RunContext run({}, front);
  EXPECT_EQ(&machine::pc(), &run.pc());
  EXPECT_EQ(state.old_pos, 0);
}

// Whether the work returns or throws, no machine is left installed once the context is gone:
// the next call of machine::pc() stops the program rather than reach a PC that no longer exists.
TEST(RunContextDeathTest, NoMachineIsLeftInstalledWhenTheWorkEnds) {
  for (const bool throws : {false, true}) {
    SCOPED_TRACE(throws ? "the work throws" : "the work returns");
    frontends::HeadlessFrontEnd front;
    try {
      const RunContext run({}, front);
      ASSERT_EQ(&machine::pc(), &run.pc());
      if (throws) throw std::runtime_error("the ROM could not be read");
    } catch (const std::runtime_error&) {
      EXPECT_TRUE(throws);
    }
    EXPECT_DEATH(machine::pc(), "no machine installed");
  }
}

}  // namespace
}  // namespace gm::shell
