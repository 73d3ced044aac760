// The runner: how a run's end becomes an exit status, refused input files, the screen dumps.
#include "runner/runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "machine/cmos_image.h"
#include "machine/file_replace.h"
#include "machine/run_end.h"
#include "support/files.h"
#include "support/harness.h"

namespace gm::runner {
namespace {

using test::contents;

namespace fs = std::filesystem;
using machine::EndReason;
using machine::RunEnd;

TEST(RunProgram, EndsBecomeExitStatuses) {
  struct Case {
    const char* name;
    Program program;
    int status;
    bool restarted;
    bool error;
  };
  const Case cases[] = {
      {"return to DOS", [] {}, 0, false, false},
      {"restart",
       [] {
         throw RunEnd{EndReason::restart, 0};
       },
       0, true, false},
      {"keys ran out",
       [] {
         throw RunEnd{EndReason::keys_ran_out, 0};
       },
       0, false, false},
      {"terminated 3",
       [] {
         throw RunEnd{EndReason::terminated, 3};
       },
       3, false, false},
      {"terminated 0",
       [] {
         throw RunEnd{EndReason::terminated, 0};
       },
       0, false, false},
      {"exception", [] { throw std::runtime_error("disk on fire"); }, 1, false, true},
      {"anything else", [] { throw 42; }, 1, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = run_program(c.program);
    EXPECT_EQ(out.status, c.status);
    EXPECT_EQ(out.restarted, c.restarted);
    EXPECT_EQ(!out.error.empty(), c.error);
  }
  EXPECT_EQ(run_program([] { throw std::runtime_error("disk on fire"); }).error, "disk on fire");
}

TEST(PowerOnText, OneAlignedLineADriveWithinEightyColumns) {
  machine::PowerOnReport r;
  r.checksum_ok = true;
  r.drive_type[0] = 2;
  r.geometry[0] = {615, 4, 300, 615, 17};
  EXPECT_EQ(power_on_text(r),
            "The computer was restarted. Its power-on check found:\n"
            "  CMOS checksum: valid\n"
            "  Drive  Type  Cylinders  Heads  Sectors per track  Write precomp  Landing zone\n"
            "      0     2        615      4                 17            300           615\n"
            "      1  none\n");
  // The widest values a parameter block can hold still fit, each under its heading.
  r.checksum_ok = false;
  r.drive_type[1] = 255;
  r.geometry[1] = {65535, 255, -32768, 65535, 255};
  const std::string text = power_on_text(r);
  EXPECT_NE(text.find("CMOS checksum: INVALID"), std::string::npos);
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) EXPECT_LT(line.size(), 80u) << line;
  EXPECT_NE(
      text.find(
          "\n      1   255      65535    255                255         -32768         65535\n"),
      std::string::npos)
      << text;
  r.cmos_present = false;  // a PC or XT
  EXPECT_EQ(power_on_text(r),
            "The computer was restarted. Its power-on check found:\n"
            "  CMOS: none (a machine of this class has no AT CMOS)\n");
}

// A headless run of a small program with its standard output and error captured.
class HostRun : public ::testing::Test {
 protected:
  HostRun() : out_(std::tmpfile()), err_(std::tmpfile()) { io_ = {out_, err_, false}; }
  ~HostRun() override {
    std::fclose(out_);
    std::fclose(err_);
  }
  int run(
      const std::vector<const char*>& args, const Program& program = [] {}) {
    const auto parsed = cli::parse_options(args);
    EXPECT_EQ(parsed.error, "");
    return run_host(parsed.options, program, io_);
  }
  std::string out() { return contents(out_); }
  void fresh_err() {
    std::fclose(err_);
    err_ = std::tmpfile();
    io_.err = err_;
  }
  std::string err() { return contents(err_); }
  // Names every file in the temporary folder.
  std::string listing() {
    std::string s;
    for (const auto& e : fs::directory_iterator(dir_.path()))
      s += e.path().filename().string() + " ";
    return s;
  }
  test::TempDir dir_;
  std::FILE* out_;
  std::FILE* err_;
  HostIo io_;
};

// Writes "HELLO" at the top left of the screen in 1Fh, then ends as told.
Program hello_then(const std::function<void()>& end) {
  return [end] {
    auto& m = machine::pc();
    for (int i = 0; i < 5; ++i) {
      m.pokeb(0xB800, static_cast<uint16_t>(i * 2), static_cast<uint8_t>("HELLO"[i]));
      m.pokeb(0xB800, static_cast<uint16_t>(i * 2 + 1), 0x1F);
    }
    end();
  };
}

TEST_F(HostRun, RefusedInputFilesGiveStatus2AndOneLineAndWriteNothing) {
  const std::string empty = dir_.file("empty.bin");
  std::ofstream(empty).close();
  const std::string missing = dir_.file("missing.bin");
  const std::string cmos_in_missing_dir = dir_.file("nodir/at.cmos");
  const std::string cmos = dir_.file("at.cmos");
  const std::string screen = dir_.file("screen.txt");
  const std::string missing_option_rom = missing + "@C800";
  // A 16 KiB adapter ROM at EE00 would reach into segment F000.
  const std::string adapter = dir_.file("adapter.bin");
  std::ofstream(adapter, std::ios::binary) << std::string(0x4000, '\x55');
  const std::string overlapping_option_rom = adapter + "@EE00";
  struct Case {
    std::vector<const char*> args;
    std::string named;
  };
  const std::vector<Case> cases = {
      {{"--rom", missing.c_str()}, "--rom " + missing},
      {{"--rom", empty.c_str()}, "--rom " + empty},
      {{"--rom", dir_.path().c_str()}, dir_.path()},
      {{"--rom-pair", empty.c_str(), missing.c_str()}, empty},
      {{"--option-rom", missing_option_rom.c_str()}, missing},
      {{"--option-rom", overlapping_option_rom.c_str()},
       adapter + ": 16384 bytes at segment EE00 overlap"},
      {{"--cmos", cmos_in_missing_dir.c_str()}, cmos_in_missing_dir},
      // a dump that could not be written at the stop is refused before the run
      {{"--screen-attrs", cmos_in_missing_dir.c_str(), "--cmos", cmos.c_str()},
       "--screen-attrs " + cmos_in_missing_dir + ": no such folder"},
      {{"--screen-attrs", dir_.path().c_str()}, dir_.path() + ": is a folder"},
      // a refused ROM stops the run before the CMOS image would be created
      {{"--rom", missing.c_str(), "--cmos", cmos.c_str()}, missing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    std::vector<const char*> args = c.args;
    args.insert(args.end(), {"--keys", "", "--screen", screen.c_str()});
    const std::string before = listing();
    bool ran = false;
    EXPECT_EQ(run(args, [&] { ran = true; }), 2);
    EXPECT_FALSE(ran);
    const std::string e = err();
    EXPECT_EQ(e.rfind("geomatch: ", 0), 0u) << e;
    EXPECT_NE(e.find(c.named), std::string::npos) << e;
    EXPECT_EQ(e.find('\n'), e.size() - 1) << e;
    EXPECT_EQ(out(), "");
    EXPECT_EQ(listing(), before);
    fresh_err();
  }
}

// A key script from a file, longer than one command-line argument may be (128 KiB); a line
// end at its end is no key. An unusable file stops the run before it starts.
TEST_F(HostRun, KeysFileGivesTheKeyScript) {
  const std::string script = dir_.file("keys.txt");
  std::ofstream(script) << std::string(200000, 'x') << "<Esc>\n";
  std::vector<uint8_t> keys;
  const auto typed = [&] {
    for (;;) keys.push_back(machine::pc().read_key_byte());
  };
  EXPECT_EQ(run({"--keys-file", script.c_str()}, typed), 0);
  ASSERT_EQ(keys.size(), 200001u);
  EXPECT_EQ(keys.back(), 0x1B);
  EXPECT_EQ(err(), "");

  const std::string bad = dir_.file("bad.txt");
  std::ofstream(bad) << "c<Foo>";
  const std::string missing = dir_.file("missing.txt");
  const std::string cmos = dir_.file("at.cmos");
  const struct {
    std::vector<const char*> args;
    std::string named;
  } refused[] = {
      {{"--keys-file", missing.c_str()}, "--keys-file " + missing + ": No such file"},
      {{"--keys-file", bad.c_str()}, "--keys-file " + bad + ": "},
      {{"--keys-file", dir_.path().c_str()}, "not a regular file"},
      {{"--cmos-size", "256", "--keys", ""}, "--cmos-size"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.named);
    fresh_err();
    bool ran = false;
    EXPECT_EQ(run(c.args, [&] { ran = true; }), 2);
    EXPECT_FALSE(ran);
    EXPECT_NE(err().find(c.named), std::string::npos) << err();
  }
}

TEST_F(HostRun, HeadlessStopWritesTheScreenAndAttributes) {
  const std::string attrs = dir_.file("attrs.txt");
  const int status = run({"--keys", "", "--screen", "-", "--screen-attrs", attrs.c_str()},
                         hello_then([] { machine::pc().read_key_byte(); }));
  EXPECT_EQ(status, 0);
  const std::string text = out();
  EXPECT_EQ(text.rfind("HELLO", 0), 0u) << text;
  int lines = 0;
  for (char ch : text) lines += ch == '\n';
  EXPECT_EQ(lines, 25);
  std::ifstream f(attrs);
  std::string first;
  std::getline(f, first);
  EXPECT_EQ(first.size(), 160u);
  EXPECT_EQ(first.substr(0, 12), "1f1f1f1f1f07") << first;
  EXPECT_EQ(err(), "");
}

TEST_F(HostRun, ExitStatusFollowsTheEndOfTheRun) {
  EXPECT_EQ(run({"--keys", "x"}, [] { machine::pc().terminate(4); }), 4);
  EXPECT_EQ(run({"--keys", "x"}, [] { throw std::logic_error("broken"); }), 1);
  EXPECT_EQ(err(), "geomatch: broken\n");
}

// Without a terminal and without a key script a run has nothing to show, unless a screen
// dump is asked for: then it runs headless with an empty script.
TEST_F(HostRun, NoTerminalAndNoKeysNeedsAScreenDump) {
  bool ran = false;
  EXPECT_EQ(run({}, [&] { ran = true; }), 2);
  EXPECT_FALSE(ran);
  EXPECT_EQ(
      err(),
      "geomatch: standard output is not a terminal: give --keys KEYS for a run without one\n");
  EXPECT_EQ(out(), "");
  EXPECT_EQ(run({"--screen", "-"}, [&] { ran = true; }), 0);
  EXPECT_TRUE(ran);
  const std::string screen = out();
  EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 25);
}

TEST_F(HostRun, RestartReportsWhatThePowerOnCheckFound) {
  EXPECT_EQ(run({"--keys", ""}, [] { machine::pc().restart(); }), 0);
  const std::string text = out();
  EXPECT_NE(text.find("CMOS checksum: valid"), std::string::npos) << text;
  EXPECT_NE(text.find("\n      0     2        615      4                 17"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\n      1  none\n"), std::string::npos) << text;
}

TEST_F(HostRun, ScreenFileThatCannotBeWrittenIsAFailure) {
  // Its folder exists, so it passes the check before the run; the writing itself fails.
  const std::string bad = "/dev/full";
  EXPECT_EQ(run({"--keys", "", "--screen", bad.c_str()}), 1);
  EXPECT_NE(err().find(bad), std::string::npos);
}

// A screen dump over a file that is there replaces it whole or not at all: whichever step of
// the replacement fails, the old file is left as it was, nothing beside it, and the failure
// is named with status 1.
TEST_F(HostRun, ScreenDumpsReplaceTheirFileWholeOrNotAtAll) {
  for (const char* option : {"--screen", "--screen-attrs", "--screen-png"}) {
    SCOPED_TRACE(option);
    const std::string file = dir_.file("dump");
    int k = 1;
    for (;; ++k) {
      SCOPED_TRACE(k);
      ASSERT_LT(k, 20) << "the dump never got through";
      { std::ofstream(file) << "an older picture of 4080 bytes"; }
      fresh_err();
      machine::inject_replace_fault(k, ENOSPC);
      const int status = run({"--keys", "", option, file.c_str()});
      machine::inject_replace_fault(0, 0);
      EXPECT_EQ(listing(), "dump ");
      if (status == 0) break;
      EXPECT_EQ(status, 1);
      EXPECT_EQ(test::slurp(file), "an older picture of 4080 bytes");
      EXPECT_NE(err().find(std::string(option) + " " + file + ": could not be written ("),
                std::string::npos)
          << err();
      EXPECT_NE(err().find("No space left on device"), std::string::npos) << err();
    }
    EXPECT_GE(k, 4);  // creating, writing, syncing, renaming
    EXPECT_NE(test::slurp(file), "an older picture of 4080 bytes");
    fs::remove(file);
  }
}

// What a run installs into a CMOS that lives in memory only is gone with it: the last line
// says so. Nothing is said when nothing was written, nor of an image file.
TEST_F(HostRun, AnInstallationInMemoryOnlyIsSaidLast) {
  const Program install = [] {
    machine::pc().outportb(0x70, 0x12);
    machine::pc().outportb(0x71, 0x30);
  };
  const std::string image = dir_.file("at.nvr");
  test::write_bytes(image, machine::default_cmos_contents(64));
  struct Case {
    std::vector<const char*> args;
    Program program;
    bool said;
  } cases[] = {
      {{"--keys", ""}, install, true},
      {{"--keys", ""}, [] {}, false},
      {{"--keys", "", "--cmos", image.c_str()}, install, false},
  };
  for (const Case& c : cases) {
    fresh_err();
    EXPECT_EQ(run(c.args, c.program), 0);
    const std::string e = err();
    const std::string line =
        "geomatch: no --cmos: CMOS lived in memory only, nothing was saved (give --cmos FILE to "
        "keep an installation)\n";
    EXPECT_EQ(e.size() >= line.size() && e.substr(e.size() - line.size()) == line, c.said) << e;
  }
}

}  // namespace
}  // namespace gm::runner
