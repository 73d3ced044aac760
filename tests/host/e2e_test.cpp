// The built program, run as a user runs it: headless with a key script, and in a real
// terminal under tmux.
#include <fcntl.h>
#include <gtest/gtest.h>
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

#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out, err;
};

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs the program in folder cwd with stdin from /dev/null; stdout and stderr go to files
// outside that folder, so that the folder shows only what the program wrote.
Result run_geomatch(const std::vector<std::string>& args, const std::string& cwd) {
  gm::test::TempDir capture;
  const std::string out = capture.file("out"), err = capture.file("err");
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    const int in = open("/dev/null", O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || o < 0 || e < 0) _exit(127);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<char*> argv;
    std::string binary = GM_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  Result r;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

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
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  const std::vector<Case> cases = {
      {{"--rom", "missing.bin"}, "missing.bin"},
      {{"--rom", empty}, empty},
      {{"--rom-pair", empty, empty}, empty},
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
}

// A tmux session of 80x25 running a shell, removed at the end.
class Tmux {
 public:
  explicit Tmux(const std::string& cwd) : name_("gmtest" + std::to_string(getpid())) {
    tmux("new-session -d -x 80 -y 25 -s " + name_ + " -c " + cwd + " 'env PS1=\\$\\  sh'");
  }
  ~Tmux() { tmux("kill-session -t " + name_); }
  void keys(const std::string& keys) { tmux("send-keys -t " + name_ + " " + keys); }
  std::string screen() {
    const std::string file = dir_.file("pane");
    tmux("capture-pane -p -t " + name_ + " > " + file);
    return slurp(file);
  }
  // Waits up to ten seconds for text to show.
  bool wait_for(const std::string& text) {
    for (int i = 0; i < 100; ++i) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

 private:
  static void tmux(const std::string& args) {
    const std::string cmd = "tmux -L geomatch-test " + args + " 2>/dev/null";
    (void)std::system(cmd.c_str());
  }
  std::string name_;
  gm::test::TempDir dir_;
};

TEST(Terminal, RunsUnderTmuxAndLeavesTheTerminalUsable) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux missing";
  gm::test::TempDir dir;
  Tmux t(dir.path());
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

TEST(Terminal, TooSmallTerminalIsToldSoAndInterruptRestoresIt) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux missing";
  gm::test::TempDir dir;
  Tmux t(dir.path());
  ASSERT_TRUE(t.wait_for("$")) << t.screen();
  t.keys("'stty rows 20 cols 60' Enter");
  t.keys(std::string("'") + GM_BINARY + " --delay-ms 0; echo exit-$?' Enter");
  EXPECT_TRUE(t.wait_for("needs 80x25")) << t.screen();
  t.keys("C-c");  // the shell drops the rest of its command line on an interrupt
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  t.keys("'echo usable-$((6*7))' Enter");
  EXPECT_TRUE(t.wait_for("usable-42")) << t.screen();
}

}  // namespace
