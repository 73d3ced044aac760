// Every output of the program to standard output is checked up to its last flush and close: a
// full disk or a reader that went away is named on standard error with status 1, and where
// the work itself was done (an installation saved), the message says so too.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "machine/cmos_image.h"
#include "support/e2e.h"

namespace gm::test {
namespace {

enum class Sink { full, closed_pipe };

// Runs the program in cwd with standard output going to /dev/full or to a pipe whose reader
// has gone (SIGPIPE ignored, as a shell may leave it); standard error captured.
Result run_into(Sink sink, const std::vector<std::string>& args, const std::string& cwd) {
  int fds[2] = {-1, -1};
  if (sink == Sink::closed_pipe) {
    EXPECT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
  }
  ChildSetup setup;
  setup.out = sink == Sink::full ? ::open("/dev/full", O_WRONLY | O_CLOEXEC) : fds[1];
  setup.before_exec = [] { ::signal(SIGPIPE, SIG_IGN); };
  Result r = run_geomatch(args, cwd, GM_BINARY, setup);
  ::close(setup.out);
  return r;
}

TEST(StandardOutput, AFailedWriteIsNamedWithStatus1) {
  TempDir dir;
  write_bytes(dir.file("at.nvr"), emulator_cmos(64));
  struct Case {
    std::vector<std::string> args;
    std::string named;  // the start of the message
  } cases[] = {
      {{"--keys", "", "--screen", "-"},
       "geomatch: --screen -: could not be written (standard output: "},
      {{"--keys", "", "--screen-attrs", "-"},
       "geomatch: --screen-attrs -: could not be written (standard output: "},
      {{"--keys", "", "--screen-png", "-"},
       "geomatch: --screen-png -: could not be written (standard output: "},
      {{"--keys", "ccc10yyc<Esc><Esc>"},
       "geomatch: the restart report could not be written (standard output: "},
      {{"--help"}, "geomatch: standard output: "},
      {{"--version"}, "geomatch: standard output: "},
      {{"report", "--json"}, "geomatch report: standard output: "},
      {{"report", "--model", "1240a"}, "geomatch report: standard output: "},
      {{"report", "--help"}, "geomatch report: standard output: "},
      {{"cmos", "at.nvr"}, "geomatch cmos: standard output: "},
      {{"scan", GM_SOURCE_DIR "/README.md"}, "geomatch scan: standard output: "},
  };
  for (const Sink sink : {Sink::full, Sink::closed_pipe}) {
    const std::string reason = sink == Sink::full ? "No space left on device" : "Broken pipe";
    for (const Case& c : cases) {
      SCOPED_TRACE(c.args[0] + " " + c.args.back() + ": " + reason);
      const Result r = run_into(sink, c.args, dir.path());
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_TRUE(has(r.err, c.named + reason)) << r.err;
      EXPECT_EQ(r.err.find(reason), r.err.rfind(reason)) << r.err;  // named once
    }
  }
}

// The installation was saved; only its report was lost: both are said.
TEST(StandardOutput, AnInstallationSavedIsSaidWhenItsReportIsLost) {
  TempDir dir;
  write_bytes(dir.file("at.nvr"), emulator_cmos(128));
  const Result r = run_into(Sink::full, {"cmos", "at.nvr", "--set-type", "0=17"}, dir.path());
  EXPECT_EQ(r.status, 1);
  // Without a ROM option, cmos first says which table it checked the type against.
  EXPECT_EQ(r.err,
            "geomatch cmos: no --rom or --rom-pair given: the type is checked against the "
            "built-in AT compatible's table\n"
            "geomatch cmos: standard output: No space left on device; all the same, drive 0 type "
            "17 is installed and saved in at.nvr\n");
  const std::vector<uint8_t> after = read_bytes(dir.file("at.nvr"));
  EXPECT_EQ(after[0x12], 0xF0);
  EXPECT_EQ(after[0x19], 17);
  EXPECT_TRUE(machine::cmos_checksum_ok(after));
}

}  // namespace
}  // namespace gm::test
