// In a real terminal (tmux): an image that cannot be written is said so over the first screen,
// where the user sees it before any installation, and again when the terminal is given back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "support/e2e.h"
#include "support/files.h"
#include "support/harness.h"

namespace gm::test {
namespace {

TEST(CmosTerminal, ReadOnlyImageIsToldOverTheFirstScreenUntilAKey) {
  if (tmux_missing()) GTEST_SKIP() << "tmux missing";
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  TempDir dir;
  // The image and its folder belong to root; the program runs as an unprivileged user, who
  // may read the image but not write it.
  const std::vector<uint8_t> before = emulator_cmos(128);
  write_bytes(dir.file("ro.nvr"), before);
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(dir.file("ro.nvr").c_str(), 0644);
  {
    std::ofstream script(dir.file("run.sh"));
    script << "exec setpriv --reuid 65534 --regid 65534 --clear-groups " << GM_BINARY
           << " --cmos ro.nvr --delay-ms 0\n";
  }
  Tmux t("geomatch-cmos-test", dir.path());
  ASSERT_TRUE(t.wait_for("$")) << t.screen();
  t.keys("'sh run.sh; echo exit-$?' Enter");
  ASSERT_TRUE(t.wait_for("Press a key to go on.")) << t.screen();
  EXPECT_TRUE(t.wait_for("cannot be written")) << t.screen();
  // The key that puts the screen back goes no further: the title still waits for its c.
  t.keys("c");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(has(t.screen(), "Press a key to go on.")) << t.screen();
  EXPECT_TRUE(has(t.screen(), "press 'C' to Continue")) << "the title went on\n" << t.screen();
  ASSERT_EQ(type_steps(t, kInstallDrive0), "");
  ASSERT_EQ(type_steps(t, {{"Escape", "Output Quorvex"}, {"Escape", "exit-1"}}), "");
  const std::string end = t.screen();
  EXPECT_TRUE(has(end, "cannot be written")) << end;
  EXPECT_TRUE(has(end, "could not be saved")) << end;
  EXPECT_EQ(read_bytes(dir.file("ro.nvr")), before);
}

}  // namespace
}  // namespace gm::test
