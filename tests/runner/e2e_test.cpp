// The built program, run as a user runs it: headless with a key script, and in a real
// terminal under tmux.
#include "support/e2e.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "machine/cmos.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;
using gm::test::lines_of;
using gm::test::Result;
using gm::test::run_geomatch;
using gm::test::slurp;
using gm::test::Tmux;

bool folder_empty(const std::string& path) { return fs::is_empty(path); }

TEST(Headless, KeyScriptReachesTheSystemCheckAndDumpsTheScreen) {
  gm::test::TempDir dir;
  const auto r = run_geomatch({"--keys", "cc", "--screen", "-"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 25u) << r.out;
  EXPECT_NE(r.out.find("Checking Out Your System"), std::string::npos) << r.out;
  EXPECT_NE(lines[4].find("╔"), std::string::npos) << lines[4];  // the window's top corner
}

TEST(Headless, LeavingTheMenuReturnsToDosWithStatus0) {
  gm::test::TempDir dir;
  const std::string attrs = dir.file("attrs.txt");
  const auto r = run_geomatch({"--keys", "ccc<Esc>", "--screen-attrs", attrs}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  const auto lines = lines_of(slurp(attrs));
  ASSERT_EQ(lines.size(), 25u);
  for (const auto& l : lines) EXPECT_EQ(l.size(), 160u);
}

TEST(Headless, HelpAndVersion) {
  gm::test::TempDir dir;
  const auto help = run_geomatch({"--help"}, dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--screen-attrs FILE"), std::string::npos);
  const auto version = run_geomatch({"--version"}, dir.path());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("geomatch ", 0), 0u);
  EXPECT_TRUE(folder_empty(dir.path()));
}

TEST(Headless, UnusableInputGivesStatus2OneLineAndWritesNothing) {
  gm::test::TempDir dir;
  gm::test::TempDir inputs;
  const std::string empty = inputs.file("empty.bin");
  std::ofstream(empty).close();
  const std::string huge_rom = inputs.file("huge.bin");
  gm::test::write_bytes(huge_rom, std::vector<uint8_t>(1024 * 1024 + 1, 0xFF));
  const std::string small_cmos = inputs.file("small.cmos");
  gm::test::write_bytes(small_cmos, std::vector<uint8_t>(63, 0));
  const std::string large_cmos = inputs.file("large.cmos");
  gm::test::write_bytes(large_cmos, std::vector<uint8_t>(65537, 0));
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  const std::vector<Case> cases = {
      {{"--rom", "missing.bin"}, "missing.bin"},
      {{"--rom", empty}, empty},
      {{"--rom-pair", empty, empty}, empty},
      {{"--rom", huge_rom}, huge_rom},
      {{"--cmos", small_cmos}, small_cmos},
      {{"--cmos", large_cmos}, large_cmos},
      {{"--machine", "vax"}, "--machine vax"},
      {{"--cmos", "nodir/at.cmos"}, "nodir/at.cmos"},
      {{"--rom", "missing.bin", "--cmos", "at.cmos"}, "missing.bin"},
      {{"--keys", "c<Foo>"}, "<Foo>"},
      {{"--video", "5"}, "--video 5"},
      {{"--bogus"}, "--bogus"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--screen", "screen.txt"});
    const auto r = run_geomatch(args, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("geomatch: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(folder_empty(dir.path())) << "the program left files behind";
  }
  // The refused CMOS images are as they were.
  EXPECT_EQ(gm::test::read_bytes(small_cmos).size(), 63u);
  EXPECT_EQ(gm::test::read_bytes(large_cmos).size(), 65537u);
}

// While one run holds an image, a second run is refused with status 2 by every name the image
// has, and the image stays as it was.
TEST(Headless, CmosImageInUseByAnotherRunIsRefused) {
  gm::test::TempDir dir;
  fs::create_directory(dir.file("nvr"));
  const std::string image = dir.file("nvr/at.cmos");
  // This test process holds the image as a running geomatch would.
  auto first = gm::machine::open_cmos_file(image);
  ASSERT_TRUE(first) << first.error().message();
  fs::create_symlink("nvr/at.cmos", dir.file("link.cmos"));
  fs::create_hard_link(image, dir.file("hard.cmos"));
  fs::create_directory_symlink("nvr", dir.file("linked"));
  const std::vector<uint8_t> before = gm::test::read_bytes(image);
  for (const std::string& name :
       {std::string("nvr/at.cmos"), image, std::string("link.cmos"), std::string("hard.cmos"),
        std::string("linked/at.cmos"), std::string("./nvr/../linked/at.cmos")}) {
    SCOPED_TRACE(name);
    const auto r = run_geomatch({"--cmos", name, "--keys", "ccc10yyc<Esc><Esc>"}, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("in use by another run of geomatch"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(gm::test::read_bytes(image), before);
  }
}

TEST(Terminal, RunsUnderTmuxAndLeavesTheTerminalUsable) {
  if (gm::test::tmux_missing()) GTEST_SKIP() << "tmux missing";
  gm::test::TempDir dir;
  Tmux t("geomatch-test", dir.path());
  ASSERT_TRUE(t.wait_for("$")) << t.screen();
  t.keys(std::string("'") + GM_BINARY + " --delay-ms 0; echo exit-$?' Enter");
  // The title waits for c; the credits for another.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  t.keys("c");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  t.keys("c");
  ASSERT_TRUE(t.wait_for("Checking Out Your System")) << t.screen();
  EXPECT_TRUE(t.wait_for("press c to continue")) << t.screen();
  t.keys("c");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("exit-0")) << t.screen();
  // The closing screen stays, whole, and the next output starts where the PC left its cursor
  // (column 2 of row 23), as under DOS.
  {
    std::istringstream pane(t.screen());
    std::vector<std::string> rows;
    for (std::string line; std::getline(pane, line);) rows.push_back(line);
    ASSERT_GE(rows.size(), 24u) << t.screen();
    EXPECT_NE(rows[0].find("\u2591"), std::string::npos) << t.screen();  // the closing oval's top
    EXPECT_EQ(rows[23].rfind("  exit-0", 0), 0u) << t.screen();
  }
  // Typed text is echoed and a command runs: the terminal is back in its normal mode.
  t.keys("'echo usable-$((6*7))' Enter");
  EXPECT_TRUE(t.wait_for("usable-42")) << t.screen();
}

TEST(Terminal, KeysTypedWhileTheTerminalIsTooSmallAreNotActedOn) {
  if (gm::test::tmux_missing()) GTEST_SKIP() << "tmux missing";
  gm::test::TempDir dir;
  Tmux t("geomatch-small", dir.path());
  ASSERT_TRUE(t.wait_for("$")) << t.screen();
  ASSERT_FALSE(gm::test::start_in_tmux(t, dir, " --delay-ms 0").empty());
  ASSERT_TRUE(t.wait_for("press 'C' to Continue")) << t.screen();
  t.resize(60, 20);
  ASSERT_TRUE(t.wait_for("needs 80x25")) << t.screen();
  t.keys("c");  // unseen: must not leave the title screen
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  t.resize(80, 25);
  ASSERT_TRUE(t.wait_for("press 'C' to Continue")) << t.screen();
  EXPECT_FALSE(gm::test::has(t.screen(), "TRADEMARK")) << t.screen();
  t.keys("c");
  EXPECT_TRUE(t.wait_for("TRADEMARK ACKNOWLEDGEMENTS")) << t.screen();
  t.keys("C-c");
}

TEST(Terminal, TooSmallTerminalIsToldSoAndInterruptRestoresIt) {
  if (gm::test::tmux_missing()) GTEST_SKIP() << "tmux missing";
  gm::test::TempDir dir;
  Tmux t("geomatch-test", dir.path());
  ASSERT_TRUE(t.wait_for("$")) << t.screen();
  t.keys("'stty rows 20 cols 60' Enter");
  t.keys(std::string("'") + GM_BINARY + " --delay-ms 0; echo exit-$?' Enter");
  EXPECT_TRUE(t.wait_for("needs 80x25")) << t.screen();
  t.keys("C-c");  // the shell drops the rest of its command line on an interrupt
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  t.keys("'echo usable-$((6*7))' Enter");
  EXPECT_TRUE(t.wait_for("usable-42")) << t.screen();
}

// A run ended by a signal from outside gives the terminal back in its normal modes, whatever
// the signal: the shell's next command line is read, echoed and run.
TEST(Terminal, SignalsRestoreTheTerminal) {
  if (gm::test::tmux_missing()) GTEST_SKIP() << "tmux missing";
  struct Case {
    const char* name;
    int number;
  };
  for (const Case c : {Case{"TERM", SIGTERM}, Case{"QUIT", SIGQUIT}, Case{"HUP", SIGHUP}}) {
    SCOPED_TRACE(c.name);
    gm::test::TempDir dir;
    Tmux t("geomatch-test", dir.path());
    ASSERT_TRUE(t.wait_for("$")) << t.screen();
    const std::string pid = gm::test::start_in_tmux(t, dir, " --delay-ms 0");
    ASSERT_FALSE(pid.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the title is up and waiting
    ASSERT_EQ(kill(std::stoi(pid), c.number), 0);
    EXPECT_TRUE(t.wait_for("exit-" + std::to_string(128 + c.number))) << t.screen();
    t.keys("'echo usable-$((6*7))' Enter");
    EXPECT_TRUE(t.wait_for("usable-42")) << t.screen();
  }
}

// Outside a UTF-8 locale the frames are still drawn: with the terminal's line-drawing set
// (which tmux keeps as the DEC letters l, q, k, x), or in ASCII on a terminal without one;
// a notice at the end says so.
TEST(Terminal, WithoutUtf8FramesUseTheLineDrawingSetOrAscii) {
  if (gm::test::tmux_missing()) GTEST_SKIP() << "tmux missing";
  struct Case {
    const char* env;
    const char* frame_top;  // row 4 of the system-check screen
    const char* frame_side;
    const char* notice;  // empty: none
  };
  const Case cases[] = {
      {"LC_ALL=C ", "     lqqqqqqqqq", "     x ", "frames use the line-drawing set"},
      {"LC_ALL=C TERM=sun ", "     +=========", "     | ", "frames use ASCII stand-ins"},
      {"", "     \u2554\u2550\u2550\u2550", "     \u2551 ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    gm::test::TempDir dir;
    Tmux t("geomatch-charset", dir.path());
    ASSERT_TRUE(t.wait_for("$")) << t.screen();
    ASSERT_FALSE(gm::test::start_in_tmux(t, dir, " --delay-ms 0", c.env).empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    t.keys("c");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    t.keys("c");
    ASSERT_TRUE(t.wait_for("press c to continue")) << t.screen();
    const std::vector<std::string> rows = gm::test::lines_of(t.screen());
    ASSERT_GE(rows.size(), 21u);
    EXPECT_EQ(rows[4].rfind(c.frame_top, 0), 0u) << t.screen();
    EXPECT_EQ(rows[7].rfind(std::string(c.frame_side) + " Computer type -", 0), 0u) << t.screen();
    t.keys("c");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    t.keys("Escape");
    ASSERT_TRUE(t.wait_for("exit-0")) << t.screen();
    EXPECT_EQ(gm::test::has(t.screen(), "geomatch: locale not UTF-8"), *c.notice != '\0');
    if (*c.notice != '\0') {
      EXPECT_TRUE(gm::test::has(t.screen(), c.notice)) << t.screen();
    }
  }
}

// Where there is nothing to draw on, the run is refused before it starts, with the reason.
TEST(Terminal, NoUsableTerminalIsRefusedWithStatus2) {
  if (gm::test::tmux_missing()) GTEST_SKIP() << "tmux missing";
  struct Case {
    const char* env;
    const char* redirect;
    const char* reason;
  };
  const Case cases[] = {
      {"TERM=dumb ", "", "TERM=dumb: this terminal cannot move its cursor"},
      {"", " > out.txt", "standard output is not a terminal: give --keys"},
      {"", " < /dev/null", "standard input is not a terminal: give --keys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    gm::test::TempDir dir;
    Tmux t("geomatch-refused", dir.path());
    ASSERT_TRUE(t.wait_for("$")) << t.screen();
    t.keys(std::string("'") + c.env + GM_BINARY + " --cmos at.cmos" + c.redirect +
           "; echo exit-$?' Enter");
    ASSERT_TRUE(t.wait_for("exit-2")) << t.screen();
    EXPECT_TRUE(t.wait_for(std::string("geomatch: ") + c.reason)) << t.screen();
    EXPECT_EQ(slurp(dir.file("out.txt")), "");
    EXPECT_FALSE(fs::exists(dir.file("at.cmos"))) << "refused after the CMOS image was made";
  }
}

// A CMOS image the user may not write: the run goes on read-only, and its warning is still on
// the terminal after the run, not wiped by the screen.
TEST(Terminal, ReadOnlyCmosWarningStaysVisible) {
  if (gm::test::tmux_missing()) GTEST_SKIP() << "tmux missing";
  if (geteuid() != 0 || std::system("command -v setpriv >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs root and setpriv to run as an unprivileged user";
  gm::test::TempDir dir;
  {
    std::ofstream image(dir.file("at.cmos"), std::ios::binary);
    image << std::string(64, '\0');
  }
  chmod(dir.path().c_str(), 0777);
  chmod(dir.file("at.cmos").c_str(), 0644);
  Tmux t("geomatch-test", dir.path());
  ASSERT_TRUE(t.wait_for("$")) << t.screen();
  t.keys(std::string("'setpriv --reuid=65534 --regid=65534 --clear-groups ") + GM_BINARY +
         " --delay-ms 0 --cmos at.cmos; echo exit-$?' Enter");
  // Over the first screen until a key is read, and at the end.
  ASSERT_TRUE(t.wait_for("cannot be written")) << t.screen();
  t.keys("x");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  t.keys("c");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  t.keys("c");
  ASSERT_TRUE(t.wait_for("press c to continue")) << t.screen();
  t.keys("c");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("exit-0")) << t.screen();
  EXPECT_TRUE(gm::test::has(t.screen(), "--cmos at.cmos: cannot be written")) << t.screen();
}

}  // namespace
