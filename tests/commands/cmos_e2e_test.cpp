// geomatch cmos FILE: the image's drive types and checksum; --set-type installs as the dialog
// does (types the BIOS table has, PS/2 refused); --fix-checksum asks or takes --yes. Refusals
// leave the image as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "machine/cmos_image.h"
#include "support/e2e.h"
#include "support/roms.h"

namespace gm::test {
namespace {

// Runs the built command four times on one image file, each step starting from what the step
// before left there, so the order of the blocks matters.
TEST(CmosCommand, ShowsInstallsAndFixes) {
  TempDir dir;
  const std::string image = dir.file("at.cmos");
  write_bytes(image, machine::default_cmos_contents(128));

  const Result view = run_geomatch({"cmos", "at.cmos"}, dir.path());
  EXPECT_EQ(view.status, 0) << view.err;
  EXPECT_NE(view.out.find("CMOS image       at.cmos, 128 bytes\nChecksum         valid"),
            std::string::npos)
      << view.out;
  EXPECT_NE(view.out.find("Drive 0          type 2: 615 cylinders, 4 heads, 17 sectors"),
            std::string::npos);
  EXPECT_NE(view.out.find("Drive 1          none"), std::string::npos);

  const Result set = run_geomatch({"cmos", "at.cmos", "--set-type", "1=17"}, dir.path());
  EXPECT_EQ(set.status, 0) << set.err;
  std::vector<uint8_t> bytes = read_bytes(image);
  // The high nibble is still 2, drive 0's type from the default contents, so installing drive 1
  // must not disturb it: 2 << 4 | 15 gives 2Fh.
  EXPECT_EQ(bytes[0x12], 0x2F);  // drive 1: nibble 15, the type in 1Ah
  EXPECT_EQ(bytes[0x1A], 17);
  EXPECT_TRUE(machine::cmos_checksum_ok(bytes));
  EXPECT_NE(set.out.find("Drive 1          type 17: 977 cylinders, 5 heads"), std::string::npos)
      << set.out;

  // Inverting every bit of the stored checksum's low byte makes it disagree whatever its value
  // was, while the drive types stay intact.
  bytes[0x2F] ^= 0xFF;
  write_bytes(image, bytes);
  const Result unasked = run_geomatch({"cmos", "at.cmos", "--fix-checksum"}, dir.path());
  EXPECT_EQ(unasked.status, 2);
  EXPECT_NE(unasked.err.find("without one give --yes"), std::string::npos);
  // Compared with the damaged bytes, so a run that repaired the checksum before refusing would
  // fail here.
  EXPECT_EQ(read_bytes(image), bytes);
  const Result fixed = run_geomatch({"cmos", "at.cmos", "--fix-checksum", "--yes"}, dir.path());
  EXPECT_EQ(fixed.status, 0) << fixed.err;
  EXPECT_TRUE(machine::cmos_checksum_ok(read_bytes(image)));
}

TEST(CmosCommand, RefusalsChangeNothing) {
  // Only the PS/2 case needs ROM files, but the table is built as a whole, so the check comes
  // first.
  GM_NEEDS_TEST_ROMS();
  TempDir dir;
  const std::string image = dir.file("at.cmos");
  const std::vector<uint8_t> before = machine::default_cmos_contents(64);
  write_bytes(image, before);
  // The reason is both the trace label and the text expected on standard error.
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  } cases[] = {
      {{"cmos", "at.cmos", "--set-type", "0=48"}, "table has 47 types"},
      {{"cmos", "at.cmos", "--set-type", "2=5"}, "DRIVE 0 or 1"},
      {{"cmos", "at.cmos", "--set-type", "0=5", "--rom-pair", test_rom("ibm-ps2-m30-even.bin"),
        test_rom("ibm-ps2-m30-odd.bin")},
       "not installed on PS/2"},
      {{"cmos", "at.cmos", "--set-type", "0=5", "--set-user", "0=577/7/26"},
       "cannot be used together"},
      {{"cmos", "none.cmos"}, "no such file"},
      {{"cmos"}, "give one CMOS image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const Result r = run_geomatch(c.args, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    // The image is not rewritten between cases, so one that changed it would make the later ones
    // fail too.
    EXPECT_EQ(read_bytes(image), before);
  }
  // Naming a missing image must not create it.
  EXPECT_FALSE(std::filesystem::exists(dir.file("none.cmos")));
}

}  // namespace
}  // namespace gm::test
