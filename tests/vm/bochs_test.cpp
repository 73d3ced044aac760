/*
 * Checks how a Bochs configuration text becomes a vm::Vm. Each test lays out the files it needs in
 * a folder and hands the text to read(), which stores it there and runs vm::read_bochs() on it.
 * The tests then compare the drives, CMOS and setup found. Gaps in a configuration do not make the
 * reading fail: they come back as lines in missing or warnings, which are searched for by their
 * wording.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "vm/vm.h"
#include "vm/vm_fixture.h"

namespace gm::test {
namespace {

using vm::Geometry;

class Bochs : public testing::Test {
 protected:
  vm::Vm read(std::string_view text) {
    vm::ReadResult r = vm::read_bochs(f.put("bochsrc.txt", text), isolated(f));
    // googletest's ASSERT macros need a function returning void, so a failed read is only recorded
    // here and an empty Vm returned. Tests therefore assert the number of drives before they index
    // them.
    EXPECT_TRUE(r.vm) << r.error;
    return r.vm ? *r.vm : vm::Vm{};
  }
  // Each test gets a new fixture, so files last for one test but are shared by all its read()
  // calls.
  VmFolder f;
};

TEST_F(Bochs, RomCmosImageAndAFixedGeometryDisk) {
  GM_NEEDS_TEST_ROMS();
  const std::string rom = f.put_rom("bios/award.bin", "award-286.bin");
  const std::string cmos = f.put_cmos("cmos.img", 64);
  // An empty image will do, since the configuration line states the geometry.
  const std::string disk = f.put("c.img", "");
  const vm::Vm v = read(
      "# a 286 with an Award BIOS\nmegs: 4\nromimage: file=bios/award.bin, address=0xf0000\n"
      "cmosimage: file=cmos.img, rtc_init=image\nfloppya: type=1_2, status=ejected\n"
      "ata0: enabled=1, ioaddr1=0x1f0, irq=14\n"
      "ata0-master: type = disk, path = \"c.img\", mode=flat, cylinders=306, heads=4, spt=17, "
      "translation=none   # the table's type 1\n");
  EXPECT_EQ(v.emulator, vm::Emulator::Bochs);
  EXPECT_EQ(v.bios_files, std::vector<std::string>{rom});
  EXPECT_EQ(v.cmos.path, cmos);
  EXPECT_EQ(v.cmos.size, 64u);  // the image's own size, which Bochs reads whole
  ASSERT_EQ(v.drives.size(), 1u);
  EXPECT_EQ(v.drives[0].name, "ata0-master");
  EXPECT_EQ(v.drives[0].geometry, (Geometry{306, 4, 17}));
  EXPECT_EQ(v.drives[0].translation, "none");
  EXPECT_EQ(v.drives[0].controller, vm::Controller::Ide);
  EXPECT_EQ(v.drives[0].image, disk);
  EXPECT_EQ(v.setup.size, 64u);
  // megs counts all memory: 4 * 1024 KiB less the first 1024 leaves 3072.
  EXPECT_EQ(v.setup.extended_kib, 3072);
  EXPECT_EQ(v.setup.drive_a, machine::DisketteType::M1200);
  EXPECT_EQ(v.setup.drive_b, machine::DisketteType::None);
  EXPECT_TRUE(v.missing.empty()) << joined(v.missing);
  EXPECT_TRUE(v.warnings.empty()) << joined(v.warnings);
}

TEST_F(Bochs, NoGeometryIsAutodetectedFromTheImageSize) {
  // A cylinder of 16 * 63 * 512 = 516,096 bytes goes into this file of 10,321,920 bytes exactly 20
  // times.
  f.put("c.img", std::string(20 * 16 * 63 * 512, '\0'));
  ::setenv("GM_BOCHS_TEST_DIR", f.dir.path().c_str(), 1);
  const vm::Vm v = read("ata0-slave: type=disk, path=$GM_BOCHS_TEST_DIR/c.img\n");
  ::unsetenv("GM_BOCHS_TEST_DIR");
  ASSERT_EQ(v.drives.size(), 1u);
  EXPECT_EQ(v.drives[0].image, f.at("c.img"));
  EXPECT_EQ(v.drives[0].geometry, (Geometry{20, 16, 63}));
  EXPECT_TRUE(has_line(v.warnings, "Bochs takes 16 heads and 63 sectors")) << joined(v.warnings);
}

TEST_F(Bochs, MissingPiecesAndCmosImagesBochsRefuses) {
  f.put("odd.img", std::string(100, '\0'));
  const struct {
    const char* rc;
    bool missing;  // else a warning
    const char* words;
  } cases[] = {
      {"megs: 16\n", true, "romimage: file= (the system BIOS)"},
      {"romimage: file=nowhere.bin\n", true,
       "the BIOS "
       "<dir>/nowhere.bin (romimage: file=)"},
      {"megs: 16\n", true, "cmosimage: file= (without it Bochs makes up its CMOS"},
      {"cmosimage: file=odd.img\n", false, "has 100 bytes: Bochs refuses an image that is not 64"},
      {"cmosimage: file=new.img\n", false, "Bochs stops at its start until <dir>/new.img exists"},
      {"ata0-master: type=disk, cylinders=20\n", true, "ata0-master: path= (the disk image)"},
      {"ata0-master: type=disk, path=$GM_NOT_SET_ANYWHERE/c.img\n", true,
       "the environment variable $GM_NOT_SET_ANYWHERE"},
  };
  // Each row looks for one line among possibly several: megs: 16 alone lacks both the BIOS and the
  // CMOS image, so it stands in the table twice.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rc);
    const vm::Vm v = read(c.rc);
    std::string words = c.words;
    // The folder's path is known only at run time, so the table holds a five-character placeholder
    // that is replaced here.
    if (const auto at = words.find("<dir>"); at != std::string::npos) {
      words.replace(at, 5, f.dir.path());
    }
    EXPECT_TRUE(has_line(c.missing ? v.missing : v.warnings, words))
        << joined(v.missing) << joined(v.warnings);
  }
  EXPECT_EQ(read("cmosimage: file=odd.img\n").cmos.size, 128u);  // what a new one is made with
  f.put("zeros.img", std::string(128, '\0'));  // Bochs makes no file: none is its own
  EXPECT_EQ(read("cmosimage: file=zeros.img\n").cmos.no_setup, "every byte is 00h: no setup");
}

TEST_F(Bochs, IncludedFilesAreReadWhereTheyStand) {
  f.put("disks.rc", "ata0-master: type=disk, path=c.img, cylinders=615, heads=6, spt=17\n");
  f.put("loop.rc", "#include loop.rc\n");
  // The absent file stands before loop.rc and both are reported, so a missing include does not end
  // the reading. loop.rc includes itself and is stopped by the depth limit of 8.
  const vm::Vm v = read("#include \"disks.rc\"\n#include nowhere.rc\n#include loop.rc\n");
  ASSERT_EQ(v.drives.size(), 1u);
  EXPECT_EQ(v.drives[0].geometry, (Geometry{615, 6, 17}));
  EXPECT_TRUE(has_line(v.missing, "the included " + f.at("nowhere.rc") + ": No such file"));
  EXPECT_TRUE(has_line(v.missing, f.at("loop.rc") + ": included more than 8 deep"))
      << joined(v.missing);
}

TEST_F(Bochs, DrivesThatAreNoDisksAreLeftOut) {
  const vm::Vm v = read(
      "ata0-master: type=cdrom, path=cd.iso\nata1-master: type=disk, path=d.img, "
      "cylinders=615, heads=4, spt=17\n");
  ASSERT_EQ(v.drives.size(), 1u);
  // The CD-ROM takes no place in the list, so the disk on the second channel comes first.
  EXPECT_EQ(v.drives[0].name, "ata1-master");
  // The text names no translation, and auto is what an unstated one reads as.
  EXPECT_EQ(v.drives[0].translation, "auto");
}

}  // namespace
}  // namespace gm::test
