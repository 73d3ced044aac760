// cmos --set-type installs only a real type that the BIOS accepts, --set-user the user type as
// the BIOS family's setup stores it, and report shows and picks types as the BIOS takes them.
// Every refusal leaves the image as it was.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "machine/cmos_image.h"
#include "support/e2e.h"
#include "support/roms.h"

namespace gm::test {
namespace {

std::vector<std::string> rom_args(const std::string& rom) {
  if (rom.empty()) return {};
  if (rom == "ibm5170-1984")
    return {"--rom-pair", test_rom("ibm5170-1984-even.bin"), test_rom("ibm5170-1984-odd.bin")};
  return {"--rom", test_rom(rom)};
}

Result cmos(const TempDir& dir, const std::vector<std::string>& options, const std::string& rom) {
  std::vector<std::string> args = {"cmos", "image.nvr"};
  args.insert(args.end(), options.begin(), options.end());
  for (const std::string& a : rom_args(rom)) args.push_back(a);
  return run_geomatch(args, dir.path());
}

// An image with the bytes put from each register on, and the checksum that covers them.
std::vector<uint8_t> written(std::vector<uint8_t> image,
                             const std::vector<std::pair<std::size_t, std::vector<uint8_t>>>& at) {
  for (const auto& [reg, bytes] : at) std::copy(bytes.begin(), bytes.end(), image.begin() + reg);
  machine::set_cmos_checksum(image);
  return image;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Every type 0 to 50 for drive 0: the real entries of the table (the BIOS listing's types with
// a drive's geometry) are installed, every other number is refused with its reason and the
// image left byte for byte as it was.
TEST(CmosSetType, ExactlyTheRealTypesAreInstalled) {
  GM_NEEDS_TEST_ROMS();
  struct Machine {
    const char* rom;  // empty: the built-in AT compatible
    std::vector<std::pair<int, int>> real;
    std::vector<std::pair<int, std::string>> reasons;
  } machines[] = {
      {"ibm5170-1984",
       {{0, 14}},
       {{15, "type 15 is not a real type: its entry is empty"},
        {48, "its entry holds 59648 cylinders, 113 heads, 0 sectors per track"}}},
      {"ami-286.bin",
       {{0, 14}, {16, 46}},
       {{47, "type 47 is this BIOS's user type"}, {49, "this BIOS's table has 48 types"}}},
      {"", {{0, 14}, {16, 46}}, {{47, "entry is empty"}, {48, "this BIOS's table has 47 types"}}},
  };
  for (const Machine& m : machines) {
    SCOPED_TRACE(m.rom);
    TempDir dir;
    const std::vector<uint8_t> before = machine::default_cmos_contents(64);
    for (int t = 0; t <= 50; ++t) {
      SCOPED_TRACE(t);
      write_bytes(dir.file("image.nvr"), before);
      const Result r = cmos(dir, {"--set-type", "0=" + std::to_string(t)}, m.rom);
      bool real = false;
      for (const auto& [first, last] : m.real) real = real || (t >= first && t <= last);
      const std::vector<uint8_t> after = read_bytes(dir.file("image.nvr"));
      if (real) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(after[0x12] >> 4, t < 15 ? t : 15);
        if (t >= 15) {
          EXPECT_EQ(after[0x19], t);
        }
        EXPECT_TRUE(machine::cmos_checksum_ok(after));
      } else {
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_TRUE(has(r.err, "--set-type 0=" + std::to_string(t) + ": ")) << r.err;
        EXPECT_EQ(after, before);
      }
      for (const auto& [type, reason] : m.reasons)
        if (type == t) {
          EXPECT_TRUE(has(r.err, reason)) << r.err;
        }
      // Without a ROM option the command says once which table it checks against.
      EXPECT_EQ(count(r.err, "built-in AT compatible's table"), m.rom[0] == '\0' ? 1u : 0u);
    }
  }
}

TEST(CmosSetType, AnImageWhoseChecksumIsWrongIsInstalledIntoOnlyWithFixChecksum) {
  TempDir dir;
  std::vector<uint8_t> bad = machine::default_cmos_contents(128);
  bad[0x2F] ^= 0x55;
  write_bytes(dir.file("image.nvr"), bad);

  const Result refused = cmos(dir, {"--set-type", "0=3"}, "");
  EXPECT_EQ(refused.status, 2);
  EXPECT_TRUE(has(refused.err, "its checksum does not agree")) << refused.err;
  EXPECT_TRUE(has(refused.err, "give --fix-checksum too")) << refused.err;
  EXPECT_EQ(read_bytes(dir.file("image.nvr")), bad);
  const Result unasked = cmos(dir, {"--set-type", "0=3", "--fix-checksum"}, "");
  EXPECT_EQ(unasked.status, 2);
  EXPECT_TRUE(has(unasked.err, "without one give --yes")) << unasked.err;
  EXPECT_EQ(read_bytes(dir.file("image.nvr")), bad);

  const Result done = cmos(dir, {"--set-type", "0=3", "--fix-checksum", "--yes"}, "");
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_TRUE(has(done.out, "New type installed: drive 0 type 3\nChecksum stored\n")) << done.out;
  const std::vector<uint8_t> after = read_bytes(dir.file("image.nvr"));
  EXPECT_EQ(after[0x12] >> 4, 3);
  EXPECT_TRUE(machine::cmos_checksum_ok(after));
}

// Award 4.50-4.51G: type 47 makes the power-on load its defaults, so it is refused; SETUP's
// "User" is type 49 with drive 0's geometry at 26h-2Dh, which --set-user writes exactly.
TEST(CmosAward45, RefusesType47AndWritesTheUserTypeAsItsSetupDoes) {
  GM_NEEDS_TEST_ROMS();
  for (const char* rom : {"award-451g-486.bin", "award-45-486pci.bin"}) {
    SCOPED_TRACE(rom);
    TempDir dir;
    const std::vector<uint8_t> before = machine::default_cmos_contents(128);
    write_bytes(dir.file("image.nvr"), before);
    struct Refusal {
      std::vector<std::string> options;
      std::string reason;
    } refusals[] = {
        {{"--set-type", "0=47"},
         "--set-type 0=47: this BIOS refuses type 47: its setup offers 1-46 and User"},
        {{"--set-type", "1=47"}, "this BIOS refuses type 47"},
        {{"--set-type", "0=49"}, "install it with --set-user"},
        {{"--set-user", "1=577/7/26/300/576"}, "the user type of drive 1 is not known"},
        {{"--set-user", "0=577/17/26"}, "no drive has 577 cylinders, 17 heads"},
    };
    for (const Refusal& c : refusals) {
      const Result r = cmos(dir, c.options, rom);
      EXPECT_EQ(r.status, 2);
      EXPECT_TRUE(has(r.err, c.reason)) << r.err;
      EXPECT_EQ(read_bytes(dir.file("image.nvr")), before);
    }

    const Result r = cmos(dir, {"--set-user", "0=577/7/26/300/576"}, rom);
    EXPECT_EQ(r.status, 0) << r.err;
    const uint8_t types = static_cast<uint8_t>(0xF0 | (before[0x12] & 0x0F));
    EXPECT_EQ(read_bytes(dir.file("image.nvr")),
              written(before, {{0x12, {types}},
                               {0x19, {49}},
                               // 577 cylinders, 7 heads, precomp 300, landing 576, 26 sectors
                               {0x26, {0x41, 0x02, 7, 0x2C, 0x01, 0x40, 0x02, 26}}}));
    EXPECT_TRUE(has(r.out,
                    "Drive 0          type 49 (user type): 577 cylinders, 7 heads, 26 "
                    "sectors per track, precomp 300, landing zone 576"))
        << r.out;

    // report shows the drive as the BIOS builds it.
    const Result shown = run_geomatch(
        {"report", "--rom", test_rom(rom), "--cmos", "image.nvr", "--geometry", "577/7/26"},
        dir.path());
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_TRUE(has(shown.out,
                    "Drive 0:\n  49       577       7        300        576       26      53.77"))
        << shown.out;
  }
}

// AMI's user type 47, with a control byte: drive 0 at 1Bh-23h, drive 1 at 24h-2Ch.
TEST(CmosAmi, SetUserWritesType47WhereItsSetupKeepsIt) {
  GM_NEEDS_TEST_ROMS();
  TempDir dir;
  const std::vector<uint8_t> before = machine::default_cmos_contents(64);
  write_bytes(dir.file("image.nvr"), before);
  EXPECT_EQ(cmos(dir, {"--set-user", "0=577/7/26/300/576"}, "ami-286.bin").status, 0);
  const Result r = cmos(dir, {"--set-user", "1=900/15/17"}, "ami-286.bin");
  EXPECT_EQ(r.status, 0) << r.err;

  EXPECT_EQ(read_bytes(dir.file("image.nvr")),
            written(before, {{0x12, {0xFF}},
                             {0x19, {47, 47}},
                             {0x1B, {0x41, 0x02, 7, 0x2C, 0x01, 0x00, 0x40, 0x02, 26}},
                             // 900 cylinders, 15 heads, no precomp, control 08h, landing 900
                             {0x24, {0x84, 0x03, 15, 0xFF, 0xFF, 0x08, 0x84, 0x03, 17}}}));
  EXPECT_TRUE(has(r.out,
                  "Drive 1          type 47 (user type): 900 cylinders, 15 heads, 17 "
                  "sectors per track, precomp -1, landing zone 900"))
      << r.out;

  const Result screen = run_geomatch(
      {"--rom", test_rom("ami-286.bin"), "--cmos", "image.nvr", "--keys", "cc", "--screen", "-"},
      dir.path());
  EXPECT_TRUE(has(screen.out, "Drive 0:  47   577       7      300        576      26     53.77"))
      << screen.out;
  EXPECT_TRUE(has(screen.out, "Drive 1:  47   900      15       -1        900      17    117.50"))
      << screen.out;
}

TEST(CmosSetUser, RefusedWhereTheBiosSetupIsNotKnown) {
  GM_NEEDS_TEST_ROMS();
  TempDir dir;
  const std::vector<uint8_t> before = machine::default_cmos_contents(64);
  write_bytes(dir.file("image.nvr"), before);
  struct Case {
    std::string rom;
    std::string value, reason;
  } cases[] = {
      {"ibm5170-1984", "0=577/7/26", "this BIOS offers no user type"},
      {"", "0=577/7/26", "no family known here"},
      {"award-286.bin", "0=577/7/26", "where its setup keeps a user type is not known"},
      {"ami-286.bin", "0=5000/7/26", "no drive has 5000 cylinders"},
      {"ami-286.bin", "0=577/7/64", "a drive has 1-4096 cylinders, 1-16 heads, 1-63 sectors"},
      {"ami-286.bin", "0=577/7", "expected CYLINDERS/HEADS/SECTORS"},
      {"ami-286.bin", "2=577/7/26", "DRIVE 0 or 1"},
      {"ami-286.bin", "0=577/7/26/x", "precompensation must be"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rom + " " + c.value);
    const Result r = cmos(dir, {"--set-user", c.value}, c.rom);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, c.reason)) << r.err;
    EXPECT_EQ(read_bytes(dir.file("image.nvr")), before);
  }
}

// The best type passes over a type the BIOS refuses: an MFM drive of 615/6/17 without
// precompensation would take type 47 of the Award 4.5x PCI BIOS (615/6/17, no
// precompensation) in the first pass; it gets type 3 (615/6/17, precompensation 300).
TEST(ReportAward45, TheBestTypeIsNeverOneTheBiosRefuses) {
  GM_NEEDS_TEST_ROMS();
  TempDir dir;
  for (const char* rom : {"award-45-486pci.bin", "award-451g-486.bin"})
    for (const char* interface : {"mfm", "at"}) {
      SCOPED_TRACE(std::string(rom) + " " + interface);
      const Result r = run_geomatch({"report", "--rom", test_rom(rom), "--geometry", "615/6/17",
                                     "--interface", interface, "--json"},
                                    dir.path());
      EXPECT_EQ(r.status, 0) << r.err;
      std::smatch best;
      ASSERT_TRUE(std::regex_search(r.out, best, std::regex(R"("best":\{"type":(\d+),)"))) << r.out;
      EXPECT_EQ(best[1], "3");
    }
}

}  // namespace
}  // namespace gm::test
