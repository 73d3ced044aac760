// Installations into CMOS image files through the whole host: the sizes emulators use, and
// saves that fail at every step they can fail at. The program runs in this process, so that a
// test can make a step of saving fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/options.h"
#include "commands/commands.h"
#include "machine/cmos_image.h"
#include "machine/file_replace.h"
#include "runner/runner.h"
#include "shell/run.h"
#include "support/files.h"
#include "support/harness.h"
#include "support/roms.h"

namespace gm::test {
namespace {

// Keys from the title to the first model of the browser, then its type installed for drive 1
// (y, then y at the warning); the script runs out at "press c to continue".
constexpr const char* kInstall = "ccc11yy";

struct HostResult {
  int status = -1;
  std::string err;
  std::string screen;
};

// Runs the whole program headless with args, as the executable would.
HostResult run_program(const TempDir& dir, std::vector<std::string> args) {
  // The screen to standard output: a dump file would take steps of the injected faults too.
  args.insert(args.end(), {"--screen", "-", "--printer", dir.file("prn")});
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  const cli::ParsedOptions parsed = cli::parse_options(argv);
  EXPECT_EQ(parsed.error, "");
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  HostResult r;
  r.status = runner::run_host(
      parsed.options,
      [] {
        shell::reset_program_state();
        shell::main();
      },
      runner::HostIo{out, err, false});
  r.err = contents(err);
  r.screen = contents(out);
  std::fclose(out);
  std::fclose(err);
  return r;
}

// The names in dir, sorted, each followed by a blank.
std::string names_in(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string s;
  for (const auto& n : names) s += n + " ";
  return s;
}

// The registers an installation for drive 1 may change.
bool installation_register(std::size_t reg) {
  return reg == 0x12 || reg == 0x1A || reg == 0x2E || reg == 0x2F;
}

TEST(CmosInstall, EveryImageSizeKeepsItsSizeAndOnlyTheTypeAndChecksumChange) {
  struct Case {
    const char* what;
    std::size_t existing;  // 0: no image yet
    const char* size_option;
    std::size_t size_after;
  } cases[] = {
      {"existing 64", 64, nullptr, 64},
      {"existing 128", 128, nullptr, 128},
      {"existing 256", 256, nullptr, 256},
      {"existing 512", 512, nullptr, 512},
      {"existing 128 with --cmos-size 256", 128, "256", 128},
      {"new", 0, nullptr, 128},
      {"new with --cmos-size 64", 0, "64", 64},
      {"new with --cmos-size 256", 0, "256", 256},
      {"new with --cmos-size 512", 0, "512", 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string image = dir.file("machine.nvr");
    const std::vector<uint8_t> before =
        c.existing ? emulator_cmos(c.existing) : machine::default_cmos_contents(c.size_after);
    if (c.existing) write_bytes(image, before);
    std::vector<std::string> args = {"--cmos", image, "--keys", kInstall};
    if (c.size_option) args.insert(args.end(), {"--cmos-size", c.size_option});
    const HostResult r = run_program(dir, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.screen.find("New type installed"), std::string::npos) << r.screen;

    const std::vector<uint8_t> after = read_bytes(image);
    ASSERT_EQ(after.size(), c.size_after);
    EXPECT_TRUE(machine::cmos_checksum_ok(after));
    EXPECT_NE(after[0x12], before[0x12]);
    for (std::size_t reg = 0; reg < after.size(); ++reg)
      if (!installation_register(reg)) {
        ASSERT_EQ(after[reg], before[reg]) << "register " << reg;
      }
    const bool said_created =
        r.err.find("created a new CMOS image of " + std::to_string(c.size_after) + " bytes") !=
        std::string::npos;
    EXPECT_EQ(said_created, c.existing == 0) << r.err;
    if (c.existing && c.size_option) {
      EXPECT_NE(r.err.find("keeps its size of 128 bytes"), std::string::npos) << r.err;
    }
    EXPECT_EQ(names_in(dir), "machine.nvr ");
  }
}

// A save that fails at its k-th fallible step, for every k until the installation gets
// through: the dialog shows the error texts, the file keeps its old contents, the failure is
// named on standard error, and the run ends with status 1. Images with a right and with a
// wrong checksum: both reach the file as one replacement.
TEST(CmosInstall, FailedSaveAtEveryStepIsReportedAndChangesNothing) {
  for (const bool checksum_ok : {true, false}) {
    SCOPED_TRACE(checksum_ok ? "right checksum" : "wrong checksum");
    TempDir dir;
    const std::string image = dir.file("at.nvr");
    std::vector<uint8_t> before = emulator_cmos(128);
    if (!checksum_ok) before[0x2F] ^= 0x55;
    int k = 1;
    for (;; ++k) {
      SCOPED_TRACE("failing step " + std::to_string(k));
      ASSERT_LT(k, 40) << "the installation never got through";
      write_bytes(image, before);
      machine::inject_replace_fault(k, ENOSPC);
      const HostResult r = run_program(dir, {"--cmos", image, "--keys", kInstall});
      machine::inject_replace_fault(0, 0);
      const std::vector<uint8_t> after = read_bytes(image);
      if (r.status == 0 && after != before) {
        EXPECT_NE(r.screen.find("New type installed"), std::string::npos) << r.screen;
        EXPECT_TRUE(machine::cmos_checksum_ok(after));
        break;
      }
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(after, before);
      EXPECT_NE(r.screen.find("ERROR Drive Type NOT! updated"), std::string::npos) << r.screen;
      EXPECT_NE(r.screen.find("Please Manually install with BIOS setup routine"),
                std::string::npos);
      EXPECT_EQ(r.screen.find("New type installed"), std::string::npos);
      EXPECT_NE(r.err.find("geomatch: --cmos " + image + ": could not be saved"), std::string::npos)
          << r.err;
      EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
      EXPECT_EQ(names_in(dir), "at.nvr ");
    }
    // The probe at the start and the save of the installation each have several steps.
    EXPECT_GE(k, 8);
  }
}

// cmos --set-user writes the user type's geometry and the type registers as one save: when it
// fails at any step, the command says so and the image keeps its old contents.
TEST(CmosInstall, FailedSaveOfAUserTypeChangesNothing) {
  GM_NEEDS_TEST_ROMS();
  TempDir dir;
  const std::string image = dir.file("award.nvr");
  const std::vector<uint8_t> before = emulator_cmos(128);
  const std::string rom = test_rom("award-451g-486.bin");
  const std::vector<const char*> args = {image.c_str(), "--set-user", "0=577/7/26/300/576", "--rom",
                                         rom.c_str()};
  bool save_failed = false;
  for (int k = 1;; ++k) {
    SCOPED_TRACE("failing step " + std::to_string(k));
    ASSERT_LT(k, 40) << "the installation never got through";
    write_bytes(image, before);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    machine::inject_replace_fault(k, ENOSPC);
    const int status = commands::cmos_command(args, runner::HostIo{out, err, false});
    machine::inject_replace_fault(0, 0);
    const std::string said = contents(err);
    std::fclose(out);
    std::fclose(err);
    const std::vector<uint8_t> after = read_bytes(image);
    if (status == 0) {
      EXPECT_TRUE(save_failed);  // the save of the installation failed at some step before
      EXPECT_EQ(after[0x19], 49);
      EXPECT_EQ(after[0x26], 0x41);  // 577 cylinders
      EXPECT_TRUE(machine::cmos_checksum_ok(after));
      break;
    }
    // Refused at the start (the image's test of being writable), or failed at the save.
    EXPECT_TRUE(status == 2 || status == 1) << status;
    save_failed = save_failed || status == 1;
    EXPECT_EQ(after, before);
    EXPECT_NE(said.find(status == 2 ? "nothing changed" : "ERROR Drive Type NOT! updated"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
    EXPECT_EQ(names_in(dir), "award.nvr ");
  }
}

// A BIOS's user-definable type takes its geometry from the bytes its setup stored in CMOS: the
// power-on check builds the type's parameter block from them, so the system check shows the
// user's geometry, or zeros when the bytes are zero, as the real machine would. Type 47 of an
// AMI BIOS keeps them at 1Bh-23h, type 49 of an Award 4.5x BIOS at 26h-2Dh (no control byte).
TEST(CmosInstall, UserDefinableTypeShowsTheGeometryStoredInCmos) {
  GM_NEEDS_TEST_ROMS();
  struct Case {
    const char* rom;
    uint8_t type, first;
    std::vector<uint8_t> user_bytes;  // from register first on
    const char* shown;
  } cases[] = {
      {"ami-286.bin",
       47,
       0x1B,
       {0x00, 0x04, 16, 0xFF, 0xFF, 0x08, 0x00, 0x04, 63},
       "Drive 0:  47  1024      16       -1       1024      63    528.48"},
      {"ami-286.bin",
       47,
       0x1B,
       {0, 0, 0, 0, 0, 0, 0, 0, 0},
       "Drive 0:  47     0       0        0          0       0      0.00"},
      {"award-451g-486.bin",
       49,
       0x26,
       {0x41, 0x02, 7, 0x2C, 0x01, 0x40, 0x02, 26},
       "Drive 0:  49   577       7      300        576      26     53.77"},
      {"award-45-486pci.bin",
       49,
       0x26,
       {0x41, 0x02, 7, 0x2C, 0x01, 0x40, 0x02, 26},
       "Drive 0:  49   577       7      300        576      26     53.77"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rom);
    SCOPED_TRACE(c.shown);
    TempDir dir;
    const std::string image = dir.file("user.nvr");
    std::vector<uint8_t> cmos = emulator_cmos(128);
    cmos[0x12] = 0xF0;
    cmos[0x19] = c.type;
    std::copy(c.user_bytes.begin(), c.user_bytes.end(), cmos.begin() + c.first);
    machine::set_cmos_checksum(cmos);
    write_bytes(image, cmos);
    const HostResult r =
        run_program(dir, {"--rom", test_rom(c.rom), "--cmos", image, "--keys", "cc"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.screen.find(c.shown), std::string::npos) << r.screen;
    EXPECT_EQ(read_bytes(image), cmos);
  }
}

// A PC, XT, PCjr or Convertible has no AT CMOS: forced into AT mode (o), an installation reads
// back FFh and shows the error texts, and nothing is written. Told that there is one (--cmos),
// the machine has it.
TEST(CmosInstall, MachinesWithoutAtCmosShowTheErrorTexts) {
  struct Case {
    const char* what;
    std::vector<std::string> machine;
  } cases[] = {
      {"pc", {"--machine", "pc"}},
      {"xt", {"--machine", "xt"}},
      {"pcjr", {"--machine", "pcjr"}},
      {"convertible", {"--machine", "convertible"}},
      {"an XT's ROM", {"--rom", test_rom("ibm5160-1982.bin")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.machine[0] == "--rom" && test_roms_missing()) continue;
    TempDir dir;
    std::vector<std::string> args = c.machine;
    args.insert(args.end(), {"--keys", "ccco10yy"});
    HostResult r = run_program(dir, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.screen.find("ERROR Drive Type NOT! updated"), std::string::npos) << r.screen;
    EXPECT_EQ(r.screen.find("New type installed"), std::string::npos);
    EXPECT_EQ(names_in(dir), "");

    // With an image named, the machine has CMOS: the installation gets through.
    const std::string image = dir.file("xt.nvr");
    args = c.machine;
    args.insert(args.end(), {"--cmos", image, "--keys", "ccco10yy"});
    r = run_program(dir, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.screen.find("New type installed"), std::string::npos) << r.screen;
    const std::vector<uint8_t> after = read_bytes(image);
    EXPECT_NE(after[0x12], machine::default_cmos_contents(128)[0x12]);
    EXPECT_TRUE(machine::cmos_checksum_ok(after));
  }
}

}  // namespace
}  // namespace gm::test
