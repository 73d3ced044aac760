/*
 * Lays out MAME folders with nvram and roms below them and checks what vm::read_mame concludes
 * from them. The name of the folder under nvram tells machine and BIOS unless options.machine
 * does, while the disk image and its geometry come in through the options. Tests set files and
 * options first, then call read().
 */
#include <gtest/gtest.h>

#include "vm/vm.h"
#include "vm/vm_fixture.h"

namespace gm::test {
namespace {

// Has no SetUp for the ROM files: the two tests that place real ones ask for them themselves, and
// the others run without.
class Mame : public testing::Test {
 protected:
  vm::Vm read() {
    vm::ReadResult r = vm::read_mame(f.dir.path(), options);
    EXPECT_TRUE(r.vm) << r.error;
    return r.vm ? *r.vm : vm::Vm{};
  }
  VmFolder f;
  vm::ReadOptions options = isolated(f);
};

TEST_F(Mame, TheIbmAtOfItsNvramFolderWithTheZerosMameStartsFrom) {
  GM_NEEDS_TEST_ROMS();
  const std::string even = f.put_rom("roms/ibm5170/6181028.u27", "ibm5170-1984-even.bin");
  const std::string odd = f.put_rom("roms/ibm5170/6181029.u47", "ibm5170-1984-odd.bin");
  const std::string rtc = f.put("nvram/ibm5170/mb_rtc", std::string(64, '\0'));
  // Nothing in the folder names the disk, so the image is handed over through the options. Without
  // it the reader lists --disk-image among the missing pieces, as a later test expects.
  options.disk_image = f.put("c.chd", "");
  const vm::Vm v = read();
  EXPECT_EQ(v.emulator, vm::Emulator::Mame);
  EXPECT_EQ(v.machine, "ibm5170");
  EXPECT_EQ(v.bios, "rev1");
  EXPECT_EQ(v.bios_files, (std::vector<std::string>{even, odd}));
  EXPECT_EQ(v.cmos.path, rtc);
  EXPECT_EQ(v.cmos.size, 64u);
  EXPECT_EQ(v.cmos.no_setup, "every byte is 00h, as the emulator leaves a new file: no setup");
  ASSERT_EQ(v.drives.size(), 1u);
  EXPECT_EQ(v.drives[0].controller, vm::Controller::Ide);
  EXPECT_EQ(v.drives[0].image, options.disk_image);
  // No image_geometry callback is set here, so the geometry stays open. The list is compared
  // whole: nothing else may be missing.
  EXPECT_EQ(v.missing,
            std::vector<std::string>{"the geometry of " + options.disk_image +
                                     ": MAME takes it from the image (a CHD's metadata)"});
  EXPECT_EQ(v.setup.size, 64u);
  EXPECT_EQ(v.setup.extended_kib, 1024);  // 1664K of RAM
  EXPECT_EQ(v.setup.display, machine::DisplayKind::EgaVga);
}

TEST_F(Mame, TheGeometryIsTheImagesWhereItsHeaderHoldsOne) {
  f.put("nvram/ibm5170/mb_rtc", std::string(64, '\0'));
  options.disk_image = f.put("c.chd", "");
  std::vector<std::string> asked;
  // Stands in for reading the image's header and records each path it is given, so the test can
  // tell that the reader asked exactly once, and about the image from the options.
  options.image_geometry = [&](const std::string& image) -> std::optional<vm::Geometry> {
    asked.push_back(image);
    return vm::Geometry{733, 5, 17};
  };
  const vm::Vm v = read();
  EXPECT_EQ(asked, std::vector<std::string>{options.disk_image});
  ASSERT_EQ(v.drives.size(), 1u);
  EXPECT_EQ(v.drives[0].geometry, (vm::Geometry{733, 5, 17}));
  EXPECT_FALSE(has_line(v.missing, "the geometry of")) << joined(v.missing);
  // an image whose header holds none: the geometry is named as missing
  options.image_geometry = [](const std::string&) { return std::optional<vm::Geometry>(); };
  EXPECT_TRUE(has_line(read().missing, "the geometry of " + options.disk_image));
}

TEST_F(Mame, ABiosOtherThanTheDefaultHasANumberedFolder) {
  // The suffix picks the BIOS: no suffix means the first, rev1, and _1 the one after it, rev2. The
  // file has half the 64 bytes, which brings a warning but leaves the path as found.
  f.put("nvram/ibm5170_1/mb_rtc", std::string(32, '\0'));
  const vm::Vm v = read();
  EXPECT_EQ(v.bios, "rev2");
  EXPECT_EQ(v.cmos.path, f.at("nvram/ibm5170_1/mb_rtc"));
  EXPECT_TRUE(has_line(v.warnings, "has 32 bytes: MAME reads exactly 64")) << joined(v.warnings);
  EXPECT_TRUE(has_line(v.missing, "6480090.u27 (looked in " + f.at("roms/ibm5170") + ")"));
  EXPECT_TRUE(has_line(v.missing, "--disk-image"));
}

TEST_F(Mame, ACloneFindsItsFilesInItsParentsFolderAndTheMachineCanBeNamed) {
  GM_NEEDS_TEST_ROMS();
  // Machine and BIOS in one string, parted by a colon. The BIOS named here is expected to lead to
  // the CMOS folder ibm5170a_1.
  options.machine = "ibm5170a:3270at";
  options.roms = f.at("mame-roms");
  // One half lies in the parent's folder and the other in the clone's, so the search has to be
  // made for each file and not once for the set.
  const std::string even = f.put_rom("mame-roms/ibm5170/62x0820.u27", "ibm5170-1984-even.bin");
  const std::string odd = f.put_rom("mame-roms/ibm5170a/62x0821.u47", "ibm5170-1984-odd.bin");
  std::filesystem::create_directories(f.at("nvram"));
  const vm::Vm v = read();
  EXPECT_EQ(v.machine, "ibm5170a");
  EXPECT_EQ(v.bios_files, (std::vector<std::string>{even, odd}));
  EXPECT_EQ(v.cmos.path, f.at("nvram/ibm5170a_1/mb_rtc"));
  EXPECT_FALSE(v.cmos.exists);
  EXPECT_EQ(v.cmos.fill, 0x00);
}

TEST_F(Mame, WhichMachineWhenTheFolderDoesNotTell) {
  // A folder whose name is not in the table counts as none, so the machine is still unknown. It
  // stays in place for the next step, where it must not be listed among the candidates.
  std::filesystem::create_directories(f.at("nvram/pacman"));
  EXPECT_TRUE(
      has_line(read().missing, "no folder of a known machine (ibm5170, ibm5170a, ibm5162)"));
  f.put("nvram/ibm5170/mb_rtc", std::string(64, '\0'));
  f.put("nvram/ibm5162/mb_rtc", std::string(64, '\0'));
  EXPECT_TRUE(has_line(read().missing, "several machines (ibm5170, ibm5162): name the machine"));
  options.machine = "ibm5150";
  // A name that is not in the table is an error without a Vm, unlike an undecided machine, which
  // is a line in missing. That is why this calls read_mame directly: read() would record a
  // failure.
  EXPECT_EQ(vm::read_mame(f.dir.path(), options).error,
            "ibm5150: not among the MAME machines known here (ibm5170, ibm5170a, ibm5162)");
}

}  // namespace
}  // namespace gm::test
