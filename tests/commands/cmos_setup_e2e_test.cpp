// geomatch cmos --new --for EMULATOR[:MACHINE]: a complete setup of the size and under the
// name each emulator reads, which the program's own power-on and the VM readers accept; an
// image that is there only with --yes; and --copy-setup between images of other sizes.
#include <gtest/gtest.h>

#include <filesystem>

#include "machine/cmos_image.h"
#include "support/e2e.h"
#include "vm/files.h"

namespace gm::test {
namespace {

TEST(CmosNewSetup, EachEmulatorsFileAsItReadsIt) {
  const struct {
    const char* target;
    const char* file;  // below the VM folder
    std::size_t size;
    bool ami_extended;
  } cases[] = {
      {"86box:ibmat", "nvr/ibm5170_111585.nvr", 64, false},
      {"86Box:ami286", "nvr/ami286.nvr", 128, true},
      {"86box:hot433a", "nvr/hot433a.nvr", 256, false},
      {"pcem:ibmat", "nvr/work.at.nvr", 128, false},
      {"mame:ibm5170", "nvram/ibm5170/mb_rtc", 64, false},
      {"MAME:ibm5162", "nvram/ibm5162/mb_rtc", 64, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    TempDir vm;
    std::filesystem::create_directories(vm.file("configs"));
    write_bytes(vm.file("configs/work.cfg"), {});
    const Result r = run_geomatch({"cmos", "--new", "--for", c.target}, vm.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind(std::string("New setup written: ") + c.file + ", ", 0), 0u) << r.out;
    const std::vector<uint8_t> b = read_bytes(vm.file(c.file));
    ASSERT_EQ(b.size(), c.size);
    EXPECT_TRUE(machine::cmos_checksum_ok(b));
    EXPECT_EQ(c.size > 0x40 && b[0x40] == 0x80, c.ami_extended);
    // The VM readers take it as a setup, and the program's power-on finds its checksum right.
    EXPECT_EQ(vm::cmos_file_at(vm.file(c.file), c.size, 0xFF).no_setup, "");
    const Result shown = run_geomatch({"cmos", c.file}, vm.path());
    EXPECT_NE(shown.out.find("Checksum         valid"), std::string::npos) << shown.out;
  }
}

TEST(CmosNewSetup, ChoicesANamedFileAndBochs) {
  TempDir dir;
  const Result r = run_geomatch({"cmos", "bochs.cmos", "--new", "--for", "bochs", "--diskettes",
                                 "1.44m,720k", "--memory", "4m", "--display", "mono"},
                                dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<uint8_t> b = read_bytes(dir.file("bochs.cmos"));
  ASSERT_EQ(b.size(), 128u);
  EXPECT_EQ(b[0x10], 0x43);                          // 1.44 MB and 720 KB
  EXPECT_EQ(b[0x14], 0x71);                          // two diskettes, monochrome
  EXPECT_EQ(b[0x15] | (b[0x16] << 8), 640);          // base memory
  EXPECT_EQ(b[0x17] | (b[0x18] << 8), 4096 - 1024);  // the rest above 1 MiB
  EXPECT_NE(r.out.find("Display          monochrome"), std::string::npos) << r.out;
  const Result rom =
      run_geomatch({"cmos", "x.cmos", "--new", "--for", "bochs", "--rom", "bios.bin"}, dir.path());
  EXPECT_EQ(rom.status, 2);
  EXPECT_NE(rom.err.find("take no ROM options"), std::string::npos) << rom.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.cmos")));
  const Result folder = run_geomatch({"cmos", ".", "--new", "--for", "bochs"}, dir.path());
  EXPECT_EQ(folder.status, 2);
  EXPECT_NE(folder.err.find("its bochsrc names (cmosimage: file=...): give that name"),
            std::string::npos)
      << folder.err;
}

TEST(CmosNewSetup, AFileThatIsThereIsReplacedOnlyWithYes) {
  TempDir dir;
  const std::vector<uint8_t> old = machine::default_cmos_contents(128);
  write_bytes(dir.file("at.nvr"), old);
  const Result refused = run_geomatch({"cmos", "at.nvr", "--new", "--for", "mame"}, dir.path());
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("at.nvr: is there already; --new replaces it only with --yes"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(read_bytes(dir.file("at.nvr")), old);
  const Result replaced =
      run_geomatch({"cmos", "at.nvr", "--new", "--for", "mame", "--yes"}, dir.path());
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  const std::vector<uint8_t> b = read_bytes(dir.file("at.nvr"));
  EXPECT_EQ(b.size(), 64u);  // MAME's clock chip, whatever was there
  EXPECT_TRUE(machine::cmos_checksum_ok(b));
}

// A setup moved from a 64-byte image into a 128-byte one and back: registers 10h-2Dh go over,
// the checksum is made anew, every other byte of the image that takes it stays.
TEST(CmosNewSetup, ASetupMovesBetweenImagesOfOtherSizes) {
  TempDir dir;
  ASSERT_EQ(run_geomatch({"cmos", "small.nvr", "--new", "--for", "86box:ibmat", "--diskettes",
                          "1.2m", "--memory", "1m"},
                         dir.path())
                .status,
            0);
  std::vector<uint8_t> big(128);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + 3);
  machine::set_cmos_checksum(big);
  write_bytes(dir.file("big.nvr"), big);
  const Result in = run_geomatch({"cmos", "big.nvr", "--copy-setup", "small.nvr"}, dir.path());
  ASSERT_EQ(in.status, 0) << in.err;
  const std::vector<uint8_t> small = read_bytes(dir.file("small.nvr"));
  const std::vector<uint8_t> moved = read_bytes(dir.file("big.nvr"));
  ASSERT_EQ(moved.size(), 128u);
  EXPECT_TRUE(std::equal(small.begin() + 0x10, small.begin() + 0x2E, moved.begin() + 0x10));
  EXPECT_TRUE(machine::cmos_checksum_ok(moved));
  EXPECT_TRUE(std::equal(big.begin(), big.begin() + 0x10, moved.begin()));
  EXPECT_TRUE(std::equal(big.begin() + 0x30, big.end(), moved.begin() + 0x30));

  // Back into a new image of MAME's 64 bytes.
  const Result back = run_geomatch(
      {"cmos", "mame.nvr", "--new", "--for", "mame", "--copy-setup", "big.nvr"}, dir.path());
  ASSERT_EQ(back.status, 0) << back.err;
  const std::vector<uint8_t> mame = read_bytes(dir.file("mame.nvr"));
  ASSERT_EQ(mame.size(), 64u);
  EXPECT_TRUE(std::equal(small.begin() + 0x10, small.begin() + 0x30, mame.begin() + 0x10));

  // A setup whose checksum is wrong is no setup to move: nothing changes.
  std::vector<uint8_t> broken = small;
  broken[0x2F] ^= 1;
  write_bytes(dir.file("broken.nvr"), broken);
  const Result refused =
      run_geomatch({"cmos", "big.nvr", "--copy-setup", "broken.nvr"}, dir.path());
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("has a wrong checksum"), std::string::npos) << refused.err;
  EXPECT_EQ(read_bytes(dir.file("big.nvr")), moved);
  const Result none = run_geomatch({"cmos", "no.nvr", "--copy-setup", "small.nvr"}, dir.path());
  EXPECT_EQ(none.status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir.file("no.nvr")));
}

}  // namespace
}  // namespace gm::test
