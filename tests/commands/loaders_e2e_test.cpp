// What the loaders take, in the full-screen program and in every command that reads the file:
// a CMOS image is 64, 128, 256 or 512 bytes, anything else is refused untouched; a ROM that
// does not look like a system BIOS is used with a warning, and a pair whose halves make one
// only the other way round is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/roms.h"

namespace gm::test {
namespace {

// Each way into the program that reads a CMOS image, for an image named file.
std::vector<std::vector<std::string>> cmos_readers(const std::string& file) {
  return {{"--cmos", file, "--keys", ""},
          {"report", "--cmos", file, "--model", "1240a"},
          {"cmos", file},
          {"cmos", file, "--set-type", "0=3"},
          {"cmos", file, "--fix-checksum", "--yes"}};
}

TEST(CmosImageSize, OnlyTheSizesOfRealImagesAreTaken) {
  TempDir dir;
  for (const std::size_t size : {0, 63, 65, 100, 212, 1000, 65536}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
      bytes[i] = static_cast<uint8_t>("vid_renderer = qt\n"[i % 18]);
    write_bytes(dir.file("wrong.cfg"), bytes);
    for (const auto& args : cmos_readers("wrong.cfg")) {
      SCOPED_TRACE(args[0] + " " + args[1] + " " + args.back());
      const Result r = run_geomatch(args, dir.path());
      EXPECT_EQ(r.status, 2) << r.err;
      EXPECT_TRUE(has(r.err, "wrong.cfg: not a CMOS image: " + std::to_string(size) +
                                 " bytes (a CMOS image is 64, 128, 256 or 512 bytes)"))
          << r.err;
      EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(read_bytes(dir.file("wrong.cfg")), bytes);
    }
  }
  // Size is the rule: a text file of 128 bytes is an image.
  write_bytes(dir.file("text.nvr"), std::vector<uint8_t>(128, 'a'));
  for (const auto& args :
       {cmos_readers("text.nvr")[0], cmos_readers("text.nvr")[1], cmos_readers("text.nvr")[2]}) {
    const Result r = run_geomatch(args, dir.path());
    EXPECT_EQ(r.status, 0) << args[0] << "\n" << r.err;
  }
}

// A file that is no BIOS (a text file, a BIOS cut short) is named, with the reason, on
// standard error, and the run goes on; halves given the wrong way round are refused.
TEST(RomLoaders, WhatIsNoSystemBiosIsNamed) {
  GM_NEEDS_TEST_ROMS();
  TempDir dir;
  write_bytes(dir.file("README.md"), std::vector<uint8_t>(4000, '#'));
  std::vector<uint8_t> cut = read_bytes(test_rom("ami-286.bin"));
  cut.resize(40000);
  write_bytes(dir.file("cut.bin"), cut);
  const std::string even = test_rom("ibm5170-1984-even.bin"),
                    odd = test_rom("ibm5170-1984-odd.bin");
  struct Case {
    std::vector<std::string> rom;
    std::string warning;  // empty: none
  } cases[] = {
      {{"--rom", "README.md"},
       "--rom README.md: does not look like a system BIOS (no jump at the reset entry F000:FFF0)"},
      {{"--rom", "cut.bin"}, "--rom cut.bin: does not look like a system BIOS (no "},
      {{"--rom-pair", even, odd}, ""},
      {{"--rom", test_rom("ami-286.bin")}, ""},
  };
  for (const Case& c : cases) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--keys", ""},
                                          {"report", "--model", "1240a"},
                                          {"cmos", "at.nvr"}}) {
      write_bytes(dir.file("at.nvr"), emulator_cmos(64));
      args.insert(args.end(), c.rom.begin(), c.rom.end());
      SCOPED_TRACE(args[0] + " " + c.rom[1]);
      const Result r = run_geomatch(args, dir.path());
      EXPECT_EQ(r.status, 0) << r.err;
      if (c.warning.empty()) {
        EXPECT_EQ(r.err, "");
      } else {
        EXPECT_TRUE(has(r.err, c.warning)) << r.err;
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
      }
    }
  }
  for (const std::string command : {"", "report", "cmos"}) {
    std::vector<std::string> args{"--rom-pair", odd, even, "--keys", ""};
    if (!command.empty()) args = {command, "--rom-pair", odd, even};
    if (command == "cmos") args.insert(args.begin() + 1, "at.nvr");
    SCOPED_TRACE(command);
    const Result r = run_geomatch(args, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, "--rom-pair " + odd + " " + even +
                               ": the halves look swapped: try --rom-pair ODD EVEN (--rom-pair " +
                               even + " " + odd + ")"))
        << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// In the terminal the warning stands over the first screen until a key, as the read-only
// warning does, and is written again when the terminal is given back.
TEST(RomLoaders, TheTerminalShowsTheWarningOverTheFirstScreen) {
  if (tmux_missing()) GTEST_SKIP() << "tmux missing";
  TempDir dir;
  write_bytes(dir.file("notes.txt"), std::vector<uint8_t>(4000, '#'));
  Tmux t("geomatch-loaders-test", dir.path());
  ASSERT_TRUE(t.wait_for("$")) << t.screen();
  ASSERT_FALSE(start_in_tmux(t, dir, " --rom notes.txt --delay-ms 0").empty());
  ASSERT_TRUE(t.wait_for("Press a key to go on.")) << t.screen();
  EXPECT_TRUE(t.wait_for("does not look like a system BIOS")) << t.screen();
  t.keys("c");
  ASSERT_TRUE(t.wait_for("press 'C' to Continue")) << t.screen();
  EXPECT_FALSE(has(t.screen(), "Press a key to go on.")) << t.screen();
  ASSERT_EQ(type_steps(t, {{"c", "Quorvex Corporation"},
                           {"c", "press c or o to continue"},
                           {"c", "Find the BEST"},
                           {"Escape", "exit-0"}}),
            "");
  EXPECT_TRUE(has(t.screen(), "--rom notes.txt: does not look like a system BIOS")) << t.screen();
}

// A name or an input that holds terminal controls is quoted with them escaped: nothing a user
// names reaches the terminal raw.
TEST(Messages, QuoteNamesAndInputWithTheirControlsEscaped) {
  TempDir dir;
  const std::string bad = "\x1b]0;owned\x07\x1b[31m.bin";
  write_bytes(dir.file(bad), std::vector<uint8_t>(100, 'x'));
  const std::string shown = "\\x1b]0;owned\\x07\\x1b[31m.bin";
  const std::vector<std::vector<std::string>> cases = {
      {"--rom", bad, "--keys", ""},
      {"--rom", "missing" + bad, "--keys", ""},
      {"--cmos", bad, "--keys", ""},
      {"report", "--cmos", bad},
      {"cmos", bad},
      {"--rom-pair", bad, bad, "--keys", ""},
      {"--keys", "<x" + bad},
      {"report", "--disk-image", bad},
      {"--screen", "no/" + bad, "--keys", ""},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const Result r = run_geomatch(args, dir.path());
    EXPECT_TRUE(has(r.err, args[0] == "--keys" ? shown.substr(0, 20) : shown)) << r.err;
    EXPECT_FALSE(has(r.err, "\x1b")) << r.err;
    EXPECT_FALSE(has(r.err, "\x07")) << r.err;
  }
}

}  // namespace
}  // namespace gm::test
