/*
 * Builds a throwaway 86Box folder for each test, with a configuration and, where needed, ROM, CMOS
 * and disk files, then compares the vm::Vm that vm::read_86box makes of it. Tests fill the folder
 * and adjust the shared options first and call read() afterwards, since the reader sees what is
 * there at that moment. Pieces the VM lacks are expected as lines in missing, oddities the reader
 * can work around as lines in warnings; neither stops the VM from being returned.
 */
#include <gtest/gtest.h>

#include "vm/vm.h"
#include "vm/vm_fixture.h"

namespace gm::test {
namespace {

using vm::Controller;
using vm::Geometry;

constexpr std::string_view kAtRoms = "roms/machines/ibmat/";

class Box86 : public testing::Test {
 protected:
  void SetUp() override { GM_NEEDS_TEST_ROMS(); }
  // A failed read is recorded without ending the test, and an empty Vm stands in so that the
  // optional is not dereferenced while empty. That Vm has no drives, which is why tests assert
  // drives.size() before they index. Each call reads the folder anew, so files may change between
  // calls.
  vm::Vm read() {
    vm::ReadResult r = vm::read_86box(f.at("86box.cfg"), options);
    EXPECT_TRUE(r.vm) << r.error;
    return r.vm ? *r.vm : vm::Vm{};
  }
  VmFolder f;
  // Built from f, so it has to stay declared after it: members are initialised in the order of
  // declaration.
  vm::ReadOptions options = isolated(f);
};

TEST_F(Box86, IbmAtPairWithItsBiosChoiceAnMfmDiskAndTheNvrNamedAfterTheBios) {
  f.put("86box.cfg",
        "[Machine]\nmachine = ibmat\nmem_size = 512\n\n[IBM AT]\nbios = ibm5170_011084\n\n"
        "[Video]\ngfxcard = ega\n\n[Floppy and CD-ROM drives]\nfdd_01_type = 525_2hd\n"
        "fdd_02_type = none\n\n[Storage controllers]\nhdc_1 = st506_at\n\n[Hard disks]\n"
        "hdd_01_parameters = 17, 5, 733, 300, mfm\nhdd_01_fn = disks/c.img\n");
  const std::string even =
      f.put_rom(std::string(kAtRoms) + "BIOS_5170_10JAN84_U27.BIN", "ibm5170-1984-even.bin");
  const std::string odd =
      f.put_rom(std::string(kAtRoms) + "BIOS_5170_10JAN84_U47.BIN", "ibm5170-1984-odd.bin");
  const std::string nvr = f.put_cmos("nvr/ibm5170_011084.nvr", 64);
  // An empty file will do: the geometry comes from hdd_01_parameters, and the test expects no
  // complaint about the image.
  const std::string disk = f.put("disks/c.img", "");
  const vm::Vm v = read();
  EXPECT_EQ(v.machine, "ibmat");
  EXPECT_EQ(v.bios, "ibm5170_011084");
  EXPECT_EQ(v.bios_files, (std::vector<std::string>{even, odd}));
  EXPECT_EQ(v.cmos.path, nvr);
  EXPECT_EQ(v.cmos.size, 64u);
  EXPECT_TRUE(v.cmos.exists);
  EXPECT_EQ(v.cmos.no_setup, "");
  ASSERT_EQ(v.drives.size(), 1u);
  // The configuration gives sectors, heads, cylinders, write precompensation and bus, while
  // Geometry takes cylinders first: "17, 5, 733, 300, mfm" becomes {733, 5, 17} with 300 kept
  // apart.
  EXPECT_EQ(v.drives[0].geometry, (Geometry{733, 5, 17}));
  EXPECT_EQ(v.drives[0].write_precomp, 300);
  EXPECT_EQ(v.drives[0].controller, Controller::Mfm);
  EXPECT_EQ(v.drives[0].controller_key, "st506_at");
  EXPECT_EQ(v.drives[0].image, disk);
  EXPECT_EQ(v.setup.size, 64u);
  EXPECT_EQ(v.setup.base_kib, 512);
  EXPECT_EQ(v.setup.drive_a, machine::DisketteType::M1200);
  EXPECT_EQ(v.setup.drive_b, machine::DisketteType::None);
  EXPECT_EQ(v.setup.display, machine::DisplayKind::EgaVga);
  EXPECT_TRUE(v.missing.empty()) << joined(v.missing);
  EXPECT_TRUE(v.warnings.empty()) << joined(v.warnings);
}

TEST_F(Box86, APairStoredTheOtherWayRoundIsReadAsItsContentsShow) {
  f.put("86box.cfg", "[Machine]\nmachine = ibmxt286\n");
  // The file named u34 receives the odd bytes and u35 the even ones. The expected list below
  // therefore starts with u35, as the even half leads in bios_files whatever the names suggest.
  const std::string u34 = f.put_rom(
      "roms/machines/ibmxt286/bios_5162_21apr86_u34_78x7460_27256.bin", "ibm5162-odd.bin");
  const std::string u35 = f.put_rom(
      "roms/machines/ibmxt286/bios_5162_21apr86_u35_78x7461_27256.bin", "ibm5162-even.bin");
  const vm::Vm v = read();
  EXPECT_EQ(v.bios_files, (std::vector<std::string>{u35, u34}));
  EXPECT_TRUE(has_line(v.warnings, "holds the even bytes")) << joined(v.warnings);
  // no BIOS choice on this machine: the CMOS file is named after it, 128 bytes, still to make
  EXPECT_EQ(v.cmos.path, f.at("nvr/ibmxt286.nvr"));
  EXPECT_EQ(v.cmos.size, 128u);
  EXPECT_FALSE(v.cmos.exists);
  // a new VM's diskettes (config_default: two 525_2dd) and memory (the machine's least)
  EXPECT_EQ(v.setup.drive_a, machine::DisketteType::K360);
  EXPECT_EQ(v.setup.base_kib, 256);
}

TEST_F(Box86, TheDefaultBiosItsMissingFilesAndAnOldNvrNameBeside) {
  f.put("86box.cfg", "[Machine]\nmachine = ibmat\n");
  // Named after the machine, not the BIOS. The reader has to report it as an old name and still
  // give the path named after the BIOS, with exists false, rather than take this file up.
  f.put_cmos("nvr/ibmat.nvr", 64);
  const vm::Vm v = read();
  EXPECT_EQ(v.bios, "ibm5170_111585");
  EXPECT_TRUE(v.bios_files.empty());
  EXPECT_TRUE(has_line(v.missing, "machines/ibmat/BIOS_5170_15NOV85_U27.BIN (looked in " +
                                      f.at("roms") + ", " + f.at("home/.local/share/86Box/roms")))
      << joined(v.missing);
  EXPECT_TRUE(has_line(v.missing, "BIOS_5170_15NOV85_U47.BIN"));
  EXPECT_EQ(v.cmos.path, f.at("nvr/ibm5170_111585.nvr"));
  EXPECT_FALSE(v.cmos.exists);
  EXPECT_TRUE(has_line(v.warnings, f.at("nvr/ibmat.nvr") + " is an old name"))
      << joined(v.warnings);
}

TEST_F(Box86, A256ByteMachineWithAnIdeDiskAndAShortZeroFilledCmosFile) {
  f.put("86box.cfg",
        "[Machine]\nmachine = hot433a\nmem_size = 8192\n\n[Shuttle HOT-433A]\n"
        "bios = hot433a_v451pg\n\n[Hard disks]\nhdd_01_parameters = 63, 16, 1024, 0, ide\n"
        "hdd_01_fn = /nowhere/c.img\nhdd_02_parameters = 0, 0, 0, 0, none\n");
  options.roms = f.at("elsewhere");
  const std::string rom = f.put_rom("elsewhere/machines/hot433/2A4X5H21.BIN", "award-451g-486.bin");
  // Half the 256 bytes this machine's CMOS holds, and all zero, so two findings are expected from
  // one file: a warning on the length and a no_setup reason on the contents.
  f.put("nvr/hot433a_v451pg.nvr", std::string(128, '\0'));
  const vm::Vm v = read();
  EXPECT_EQ(v.bios_files, std::vector<std::string>{rom});
  EXPECT_EQ(v.cmos.size, 256u);
  EXPECT_EQ(v.cmos.fill, 0x00);
  EXPECT_TRUE(has_line(v.warnings, "fewer than the 256 86Box reads")) << joined(v.warnings);
  EXPECT_EQ(v.cmos.no_setup, "every byte is 00h, as the emulator leaves a new file: no setup");
  ASSERT_EQ(v.drives.size(), 1u);  // hdd_02 is no disk
  EXPECT_EQ(v.drives[0].geometry, (Geometry{1024, 16, 63}));
  EXPECT_EQ(v.drives[0].controller, Controller::Ide);
  EXPECT_TRUE(has_line(v.missing, "the disk image /nowhere/c.img (hdd_01_fn)"));
  // mem_size counts all memory in KiB; what lies above the first 1024 is extended, here 7168.
  EXPECT_EQ(v.setup.extended_kib, 8192 - 1024);
}

TEST_F(Box86, TheRomSearchOrder) {
  f.put("86box.cfg", "[Machine]\nmachine = ami286\n");
  const std::string name = "machines/ami286/AMIC206.BIN";
  options.xdg_data_home = f.at("data");
  options.xdg_data_dirs = f.at("a") + ":" + f.at("b");
  options.program_dir = f.at("bin");
  // each folder in the order 86Box searches them, the earlier ones emptied in turn
  const std::vector<std::string> order{"data/86Box/roms/", "bin/roms/", "roms/"};
  // Filling starts at the last place searched, and nothing is removed later. Each file the loop
  // adds must therefore win over those already there, which proves the order one step at a time.
  // Folder a of xdg_data_dirs stays empty, so this first read also shows that the search goes on
  // to b.
  const std::string last = f.put_rom("b/86Box/roms/" + name, "ami-286.bin");
  EXPECT_EQ(read().bios_files, std::vector<std::string>{last});
  for (const std::string& dir : order) {
    const std::string p = f.put_rom(dir + name, "ami-286.bin");
    EXPECT_EQ(read().bios_files, std::vector<std::string>{p}) << dir;
  }
  // A folder given in the options goes before the whole search, although all the files placed
  // above still exist.
  options.roms = f.at("given");
  const std::string given = f.put_rom("given/" + name, "ami-286.bin");
  EXPECT_EQ(read().bios_files, std::vector<std::string>{given});
}

TEST_F(Box86, FilesThatHoldNoSystemBiosAreSaidToBeNone) {
  f.put("86box.cfg", "[Machine]\nmachine = ami286\n");
  // The name is right and the file is 64 KiB long, so nothing but its contents can show that it is
  // no BIOS.
  f.put("roms/machines/ami286/AMIC206.BIN", std::string(65536, '\x90'));
  EXPECT_TRUE(has_line(read().warnings, "AMIC206.BIN do not hold a system BIOS: "));
}

TEST_F(Box86, CmosFilesThatHoldNoSetup) {
  f.put("86box.cfg", "[Machine]\nmachine = ami286\n");
  machine::CmosSetup setup;
  setup.size = 128;
  const std::vector<uint8_t> valid = machine::cmos_setup_contents(setup);
  // Each copy spoils one thing in an otherwise valid setup, so a case can be refused for that
  // reason alone.
  auto bad_0e = valid, zeros_10_2d = valid, bad_sum = valid;
  bad_0e[0x0E] = 0xFF;
  // The end is exclusive, so 10h to 2Fh are cleared, the stored sum in 2Eh-2Fh included. Zero is
  // then the right sum of zeros, and a reader that checked the sum alone would accept this file.
  std::fill(zeros_10_2d.begin() + 0x10, zeros_10_2d.begin() + 0x30, 0);
  bad_sum[0x2F] ^= 1;
  const struct {
    std::vector<uint8_t> bytes;
    const char* words;
  } cases[] = {
      {std::vector<uint8_t>(128, 0xFF), "every byte is FFh, as the emulator leaves a new file"},
      {bad_0e, "register 0Eh (the diagnostic status) is FFh"},
      {zeros_10_2d, "registers 10h-2Dh are all zero"},
      {bad_sum, "is not the sum of 10h-2Dh"},
      {valid, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    f.put("nvr/ami286.nvr", c.bytes);
    const std::string why = read().cmos.no_setup;
    // Valid contents need a test of their own: find("") succeeds in any string, so the search
    // alone would pass even if a reason were given.
    EXPECT_TRUE(c.words[0] == '\0' ? why.empty() : why.find(c.words) != std::string::npos) << why;
  }
}

TEST_F(Box86, MissingAndUnknownPiecesAreNamed) {
  const struct {
    const char* config;
    const char* words;
  } cases[] = {
      {"[Hard disks]\n", "[Machine] machine = (which machine the VM is)"},
      {"[Machine]\nmachine = ibmpc\n", "the 86Box machine ibmpc: its BIOS files and CMOS file"},
      {"[Machine]\nmachine = ibmat\n[IBM AT]\nbios = ibm5170_999999\n",
       "[IBM AT] bios = ibm5170_999999: not a BIOS of ibmat (ibm5170_111585,"},
      {"[Machine]\nmachine = ibmat\n[Hard disks]\nhdd_01_parameters = 17, 5, 733, 0, mfm\n",
       "[Hard disks] hdd_01_fn (the disk image of hdd_01)"},
      {"[Machine]\nmachine = ibmat\n[Hard disks]\nhdd_01_parameters = 17, 5\n",
       "hdd_01_parameters = spt, heads, cylinders, wpc, bus: \"17, 5\" is not that"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    f.put("86box.cfg", c.config);
    // An incomplete configuration still yields a Vm; read() would record a failure if the reader
    // answered with an error instead of a line in missing.
    const vm::Vm v = read();
    EXPECT_TRUE(has_line(v.missing, c.words)) << joined(v.missing);
  }
}

TEST_F(Box86, AGeometryBeyondTheBusIsCutDownAsTheEmulatorDoes) {
  f.put("86box.cfg",
        "[Machine]\nmachine = ibmat\n[Hard disks]\nhdd_01_parameters = 17, 16, 3000, 0, mfm\n"
        "hdd_01_fn = c.img\n");
  const vm::Vm v = read();
  ASSERT_EQ(v.drives.size(), 1u);
  // Cylinders fall from 3000 to 2047 and heads from 16 to 15, while 17 sectors are within the
  // limit and stay. The image c.img is not in the folder, yet the drive is still listed.
  EXPECT_EQ(v.drives[0].geometry, (Geometry{2047, 15, 17}));
  EXPECT_TRUE(has_line(v.warnings, "gives 3000/16/17: 86Box cuts a mfm disk down to 2047/15/17"))
      << joined(v.warnings);
}

}  // namespace
}  // namespace gm::test
