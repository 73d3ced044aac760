// Program state: one set per folder, put back by assignment, one per thread; whole runs through
// every screen leave nothing behind once the state is put back.
#include "biostable/state.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/state.h"
#include "frontends/headless.h"
#include "frontends/key_script.h"
#include "runner/runner.h"
#include "machine/run_end.h"
#include "screens/state.h"
#include "services/state.h"
#include "shell/run.h"
#include "shell/run_context.h"
#include "support/files.h"
#include "support/harness.h"
#include "system/state.h"
#include "winlib/state.h"

extern char** environ;

namespace gm::shell {
namespace {

// The sets of program state that differ from a fresh one.
std::vector<std::string> changed_sets() {
  std::vector<std::string> names;
  if (winlib::state != winlib::State{}) names.push_back("winlib");
  if (catalogue::state != catalogue::State{}) names.push_back("catalogue");
  if (shell::state != shell::State{}) names.push_back("shell");
  if (biostable::state != biostable::State{}) names.push_back("biostable");
  if (system::state != system::State{}) names.push_back("system");
  if (screens::state != screens::State{}) names.push_back("screens");
  if (screens::screen_state != screens::Screens{}) names.push_back("screens' records");
  return names;
}

TEST(ProgramState, AChangedMemberIsFoundInEitherKindOfSetAndPutBack) {
  system::state.must_boot = 1;
  screens::screen_state.fname[0] = 'X';
  screens::screen_state.gm_main_mnuwnd.curs_row = 3;
  EXPECT_EQ(changed_sets(), (std::vector<std::string>{"system", "screens' records"}));
  reset_program_state();
  EXPECT_EQ(changed_sets(), std::vector<std::string>{});
  // The records point at the program's own set again, not at the value it was put back from.
  EXPECT_EQ(screens::screen_state.gm_main.wndw, &screens::screen_state.gm_main_mnuwnd);
  EXPECT_EQ(screens::screen_state.filename, screens::screen_state.fname);
}

// Each thread starts with program state as at load and puts back only its own; the screens'
// records are one set for all.
TEST(ProgramState, EachThreadHasProgramStateOfItsOwn) {
  biostable::state.num_types = 7;
  screens::screen_state.fname[0] = 'X';
  int16_t seen_types = -1, put_back = -1;
  char seen_name = '?';
  std::thread([&] {
    seen_types = biostable::state.num_types;
    seen_name = screens::screen_state.fname[0];
    biostable::state.num_types = 9;
    reset_program_state();
    put_back = biostable::state.num_types;
  }).join();
  EXPECT_EQ(seen_types, 0);
  EXPECT_EQ(seen_name, 'X');
  EXPECT_EQ(put_back, 0);
  EXPECT_EQ(biostable::state.num_types, 7) << "another thread's reset reached this thread's state";
  EXPECT_EQ(screens::screen_state.fname[0], '\0') << "the screens' records were not put back";
  reset_program_state();
}

struct Script {
  const char* what;
  std::string keys;
  uint8_t video_mode = 3;
  std::optional<machine::MachineKind> machine;
};

// A script's keys, with the screen (characters and attributes) seen at every key read.
class Recorder final : public machine::FrontEnd {
 public:
  explicit Recorder(const std::string& keys) : keys_(frontends::parse_key_script(keys).value()) {}
  std::optional<uint8_t> read_key(const machine::ScreenView& screen) override {
    seen += frontends::screen_text(screen) + frontends::screen_attrs(screen);
    return keys_.read_key(screen);
  }
  bool key_waiting() override { return keys_.key_waiting(); }
  void pause(const machine::ScreenView& screen, int ms) override { keys_.pause(screen, ms); }
  std::string seen;

 private:
  frontends::HeadlessFrontEnd keys_;
};

// What a run leaves to look at: every screen it showed, CMOS, the files and the printer.
struct Outcome {
  std::string screens, printer, files;
  std::vector<uint8_t> cmos;
};

// Where b first differs from a, with a little of each there; empty when they are the same.
std::string difference(const Outcome& a, const Outcome& b) {
  const auto at = [](const char* what, const std::string& x, const std::string& y) {
    const std::size_t i = std::mismatch(x.begin(), x.end(), y.begin(), y.end()).first - x.begin();
    if (i == x.size() && i == y.size()) return std::string();
    return std::string(what) + " from byte " + std::to_string(i) + ": \"" + x.substr(i, 60) +
           "\" against \"" + y.substr(i, 60) + "\"";
  };
  for (std::string d : {at("screens", a.screens, b.screens), at("printer", a.printer, b.printer),
                        at("files", a.files, b.files),
                        at("CMOS", std::string(a.cmos.begin(), a.cmos.end()),
                           std::string(b.cmos.begin(), b.cmos.end()))})
    if (!d.empty()) return d;
  return {};
}

Outcome run(const Script& r) {
  test::TempDir dir;
  machine::PcConfig config = test::files_in(dir);
  config.video_mode = r.video_mode;
  config.machine = r.machine;
  Recorder front(r.keys);
  Outcome o;
  {
    RunContext run(std::move(config), front);
    runner::know_bios_family(run.pc());
    try {
      shell::main();
    } catch (const machine::RunEnd&) {
    }
    o.screens = front.seen + frontends::screen_text(run.pc().screen());
    for (int reg = 0; reg < 64; ++reg)
      o.cmos.push_back(run.pc().cmos().read(static_cast<uint8_t>(reg)));
    reset_program_state();
  }
  o.printer = test::slurp(dir.file(test::printer_file));
  o.files = test::slurp(dir.file("T.TXT")) + test::slurp(dir.file("D.TXT"));
  return o;
}

// The whole runs, through every screen.
std::vector<Script> whole_runs() {
  const std::string menu = "ccc";
  const std::optional<machine::MachineKind> rom = std::nullopt;  // the ROM answers
  const Script runs[] = {
      {"browser, notes and both installations",
       menu + "1<Down><Enter>c<PgDn><Enter>c<End><Up><Enter>c0yyc1yyc<Esc><Esc>", 3, rom},
      {"every help", menu + "<F1>c<Down><F1>c<Down><F1>c<Down><F1>c<Esc>", 3, rom},
      {"listings to the screen, the printer and files",
       menu + "21ccc22<Esc>23T.TXT<Enter><Esc>31<Esc>32<Esc>33D.TXT<Enter><Esc><Esc>", 3, rom},
      {"the model chart", menu + "4c<Esc>", 3, rom},
      {"monochrome", menu + "1<Down><Enter>c<Esc>4c<F1>c<Esc>", 7, rom},
      {"a non-AT machine forced to AT", "ccoc1<Esc><Esc>", 3, machine::MachineKind::xt},
      {"a non-AT machine", "ccc3<Esc><Esc>", 3, machine::MachineKind::pc},
      {"a run cut short in a dialog", menu + "10y", 3, rom},
  };
  return {std::begin(runs), std::end(runs)};
}

void put(std::ofstream& out, const std::string& text) {
  const std::size_t n = text.size();
  out.write(reinterpret_cast<const char*>(&n), sizeof n);
  out.write(text.data(), static_cast<std::streamsize>(n));
}

std::string get(std::ifstream& in) {
  std::size_t n = 0;
  in.read(reinterpret_cast<char*>(&n), sizeof n);
  std::string text(in ? n : 0, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

// Run number GM_STATE_RUN of whole_runs as the only run of this process, its outcome written
// to GM_STATE_OUT: what the runs of the test below are compared with.
TEST(ProgramState, DISABLED_OneRunAlone) {
  const char* index = std::getenv("GM_STATE_RUN");
  const char* path = std::getenv("GM_STATE_OUT");
  if (index == nullptr || path == nullptr) GTEST_SKIP() << "run by the whole-runs test only";
  const Outcome o = run(whole_runs().at(std::stoul(index)));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  put(out, o.screens);
  put(out, o.printer);
  put(out, o.files);
  put(out, std::string(o.cmos.begin(), o.cmos.end()));
}

// Run number i alone, in a process of its own that nothing ran in before.
std::optional<Outcome> alone(std::size_t i) {
  test::TempDir dir;
  const std::string out = dir.file("outcome");
  setenv("GM_STATE_RUN", std::to_string(i).c_str(), 1);
  setenv("GM_STATE_OUT", out.c_str(), 1);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=ProgramState.DISABLED_OneRunAlone";
  std::string disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {const_cast<char*>(self.c_str()), filter.data(), disabled.data(), nullptr};
  posix_spawn_file_actions_t quiet;  // its report would come between this test's lines
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = 0;
  const bool ran = posix_spawn(&pid, self.c_str(), &quiet, nullptr, argv, environ) == 0 &&
                   waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  posix_spawn_file_actions_destroy(&quiet);
  unsetenv("GM_STATE_RUN");
  unsetenv("GM_STATE_OUT");
  std::ifstream in(out, std::ios::binary);
  if (!ran || !in) return std::nullopt;
  Outcome o;
  o.screens = get(in);
  o.printer = get(in);
  o.files = get(in);
  const std::string cmos = get(in);
  o.cmos.assign(cmos.begin(), cmos.end());
  return o;
}

// Each run, after all the runs before it, ends as it does alone in a fresh process, leaves every
// set of state as fresh once it is put back, and runs the same again.
TEST(ProgramState, WholeRunsThroughEveryScreenLeaveNothingBehind) {
  const std::vector<Script> runs = whole_runs();
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Script& r = runs[i];
    SCOPED_TRACE(r.what);
    const Outcome first = run(r);
    EXPECT_EQ(changed_sets(), std::vector<std::string>{});
    const std::optional<Outcome> fresh = alone(i);
    ASSERT_TRUE(fresh) << "the run alone in a process of its own failed";
    EXPECT_EQ(difference(*fresh, first), "") << "the runs before this one changed how it ran";
    EXPECT_EQ(difference(first, run(r)), "") << "the same keys gave another run the second time";
  }
}

}  // namespace
}  // namespace gm::shell
