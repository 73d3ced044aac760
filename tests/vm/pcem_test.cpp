/*
 * Writes PCem configurations and the folders around them, then checks the vm::Vm that
 * vm::read_pcem returns. The configuration is a file in configs, while ROMs, CMOS files and
 * relative disk paths are looked up from the folder above it. read() therefore takes the path of
 * the configuration, and the other files must be in place before it is called.
 */
#include <gtest/gtest.h>

#include "vm/vm.h"
#include "vm/vm_fixture.h"

namespace gm::test {
namespace {

using vm::Controller;
using vm::Geometry;

class Pcem : public testing::Test {
 protected:
  void SetUp() override { GM_NEEDS_TEST_ROMS(); }
  vm::Vm read(const std::string& config) {
    // The options are made afresh for each call, as no test here changes them.
    vm::ReadResult r = vm::read_pcem(config, isolated(f));
    EXPECT_TRUE(r.vm) << r.error;
    return r.vm ? *r.vm : vm::Vm{};
  }
  VmFolder f;
};

TEST_F(Pcem, AnIbmAtWithAnMfmDiskInPcemsFolders) {
  const std::string disk = f.put("disks/c.img", "");
  const std::string config =
      f.put("configs/work.cfg",
            "model = ibmat\nmem_size = 1024\nhdd_controller = mfm_at\n"
            "gfxcard = ega\ndrive_a_type = 2\ndrive_b_type = 0\n"
            "hdc_sectors = 17\nhdc_heads = 5\nhdc_cylinders = 733\nhdc_fn = " +
                disk + "\n\n[Joysticks]\njoystick_type = 0\n");
  const std::string u27 = f.put_rom("roms/ibmat/62x0820.u27", "ibm5170-1984-even.bin");
  const std::string u47 = f.put_rom("roms/ibmat/62x0821.u47", "ibm5170-1984-odd.bin");
  // The name joins that of the configuration, work, with a suffix for the machine. For the model
  // ibmat that suffix is at, so it cannot be derived from the model's name.
  const std::string nvr = f.put_cmos("nvr/work.at.nvr", 128);
  const vm::Vm v = read(config);
  EXPECT_EQ(v.emulator, vm::Emulator::PCem);
  EXPECT_EQ(v.machine, "ibmat");
  EXPECT_EQ(v.bios_files, (std::vector<std::string>{u27, u47}));
  EXPECT_EQ(v.cmos.path, nvr);
  EXPECT_EQ(v.cmos.size, 128u);
  EXPECT_EQ(v.cmos.no_setup, "");
  ASSERT_EQ(v.drives.size(), 1u);
  EXPECT_EQ(v.drives[0].name, "hdc");
  EXPECT_EQ(v.drives[0].geometry, (Geometry{733, 5, 17}));
  EXPECT_EQ(v.drives[0].controller, Controller::Mfm);
  EXPECT_EQ(v.drives[0].image, disk);
  EXPECT_EQ(v.setup.size, 128u);
  // The 1024 KiB are split into 640 below and 384 above; the upper 384 are not lost to the adapter
  // area.
  EXPECT_EQ(v.setup.base_kib, 640);
  EXPECT_EQ(v.setup.extended_kib, 384);  // ibm_at_init: mem_remap_top_384k
  EXPECT_EQ(v.setup.drive_a, machine::DisketteType::M1200);
  EXPECT_EQ(v.setup.display, machine::DisplayKind::EgaVga);
  EXPECT_TRUE(v.missing.empty()) << joined(v.missing);
  EXPECT_TRUE(v.warnings.empty()) << joined(v.warnings);
}

TEST_F(Pcem, TheDefaultNvrStandsInUntilTheConfigurationsOwnExists) {
  const std::string config = f.put("configs/neat.cfg",
                                   "model = ami286\nhdd_controller = ide\nhdc_sectors = 63\n"
                                   "hdc_heads = 16\nhdc_cylinders = 200\nhdc_fn = c.img\n"
                                   "hdd_sectors = 17\nhdd_heads = 4\nhdd_cylinders = 0\n");
  f.put_rom("roms/ami286/amic206.bin", "ami-286.bin");
  // Present only as the default, so the reader must give the configuration's own path with exists
  // false and mention this file in a warning.
  f.put_cmos("nvr/default/ami286.nvr", 128);
  const vm::Vm v = read(config);
  EXPECT_EQ(v.bios_files, std::vector<std::string>{f.at("roms/ami286/amic206.bin")});
  EXPECT_EQ(v.cmos.path, f.at("nvr/neat.ami286.nvr"));
  EXPECT_FALSE(v.cmos.exists);
  EXPECT_TRUE(has_line(v.warnings, "PCem reads " + f.at("nvr/default/ami286.nvr") + " until"))
      << joined(v.warnings);
  // The second drive counts although it has 0 cylinders and no image: both are reported as missing
  // below, and the drive is not dropped.
  ASSERT_EQ(v.drives.size(), 2u);
  EXPECT_EQ(v.drives[0].controller, Controller::Ide);
  EXPECT_EQ(v.drives[0].image, f.at("c.img"));  // relative: from PCem's folder
  EXPECT_TRUE(has_line(v.missing, "the disk image " + f.at("c.img") + " (hdc_fn)"));
  EXPECT_TRUE(has_line(v.missing, "hdd_fn (the disk image of drive D:)")) << joined(v.missing);
  EXPECT_TRUE(has_line(v.missing, ": hdd_cylinders"));
  // a new VM of this model: 4096 KiB, 3.5" ED drives (taken as 1.44 MB), a CGA; NEAT's setup
  EXPECT_EQ(v.setup.extended_kib, 3072);
  EXPECT_EQ(v.setup.drive_b, machine::DisketteType::M1440);
  EXPECT_EQ(v.setup.display, machine::DisplayKind::Colour80);
  EXPECT_TRUE(v.setup.ami_extended);
}

TEST_F(Pcem, MissingPiecesAreNamed) {
  const struct {
    const char* config;
    const char* words;
  } cases[] = {
      {"mem_size = 640\n", "model = (which machine the VM is)"},
      {"model = ibmat\n", "hdd_controller = (the disk controller)"},
      {"model = ibmat\n", "62x0820.u27 (looked in "},
      {"model = pc1512\n", "the PCem machine pc1512"},
  };
  // The configuration is overwritten in each round. All the cases still give a Vm, even with no
  // model at all; the gaps are lines in missing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    const vm::Vm v = read(f.put("configs/x.cfg", c.config));
    EXPECT_TRUE(has_line(v.missing, c.words)) << joined(v.missing);
  }
  // A file that cannot be opened is an error rather than a missing piece, with the system's own
  // words after the path.
  EXPECT_EQ(vm::read_pcem(f.at("configs/none.cfg"), isolated(f)).error,
            f.at("configs/none.cfg") + ": No such file or directory");
}

}  // namespace
}  // namespace gm::test
