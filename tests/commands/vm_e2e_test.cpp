// geomatch vm as a user runs it, on VM folders in each emulator's own format with the real BIOS
// images: what it finds and reports, --install changing only the type registers, the user
// type's bytes and the checksum, --setup where the file holds no setup, every missing piece
// named, and an emulator that holds the VM's CMOS file open.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "machine/cmos_sum.h"
#include "support/e2e.h"
#include "vm/vm_fixture.h"

namespace gm::test {
namespace {

// Runs geomatch vm with the user's folders (HOME, XDG) inside f, so that only the VM's own
// and the named folders are looked in.
Result run_vm(const VmFolder& f, std::vector<std::string> args) {
  args.insert(args.begin(), "vm");
  ChildSetup setup;
  const std::string home = f.at("home"), share = f.at("share");
  setup.before_exec = [home, share] {
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_DIRS", share.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
  };
  return run_geomatch(args, f.dir.path(), GM_BINARY, setup);
}

// The fixed disk types (12h, and 19h/1Ah above type 14) and the checksum.
const std::set<std::size_t> kTypeRegisters{0x12, 0x19, 0x1A, machine::kCmosSumHigh,
                                           machine::kCmosSumLow};

std::set<std::size_t> with(std::set<std::size_t> regs, std::size_t first, std::size_t last) {
  for (std::size_t r = first; r <= last; ++r) regs.insert(r);
  return regs;
}

// A valid setup with something in every byte past the setup, which an installation must keep.
std::vector<uint8_t> full_setup(std::size_t size) {
  machine::CmosSetup s;
  s.size = size;
  s.disk0_type = 2;
  std::vector<uint8_t> b = machine::cmos_setup_contents(s);
  for (std::size_t r = 0x34; r < size; ++r) b[r] = static_cast<uint8_t>(0x5A ^ r);
  return b;
}

const std::string k86AtCfg =
    "[Machine]\nmachine = ibmat\nmem_size = 512\n\n[IBM AT]\nbios = ibm5170_011084\n\n"
    "[Storage controllers]\nhdc_1 = st506_at\n\n[Hard disks]\n"
    "hdd_01_parameters = 17, 5, 733, 300, mfm\nhdd_01_fn = c.img\n";

struct VmCase {
  const char* what;
  // Makes the VM in f; returns the arguments after "vm" (its path first).
  std::function<std::vector<std::string>(const VmFolder& f)> make;
  std::string cmos;    // the CMOS file, in the folder
  std::size_t size;    // the bytes the emulator reads
  bool blank;          // the file holds no setup yet: --install refuses, --setup makes one
  std::string found;   // words of the report: the BIOS files, the drive, the choice
  std::string warned;  // words of a warning line; empty: none
  int type;            // the type the drive has in CMOS after
  std::set<std::size_t> may_change;
};

const VmCase kCases[] = {
    {"86Box IBM AT, the 1984 pair, an MFM disk, 64 bytes",
     [](const VmFolder& f) {
       f.put("86box.cfg", k86AtCfg);
       f.put_rom("roms/machines/ibmat/BIOS_5170_10JAN84_U27.BIN", "ibm5170-1984-even.bin");
       f.put_rom("roms/machines/ibmat/BIOS_5170_10JAN84_U47.BIN", "ibm5170-1984-odd.bin");
       f.put("nvr/ibm5170_011084.nvr", full_setup(64));
       f.put("nvr/ibmat.nvr", full_setup(64));  // the name before the BIOS choice
       f.put("c.img", "");
       return std::vector<std::string>{f.dir.path()};
     },
     "nvr/ibm5170_011084.nvr", 64, false, "BIOS_5170_10JAN84_U27.BIN + ",
     "nvr/ibmat.nvr is an old name of this machine's CMOS file", 8, kTypeRegisters},
    {"86Box AMI 286, one file, an IDE disk of no table type, 128 bytes",
     [](const VmFolder& f) {
       f.put("86box.cfg",
             "[Machine]\nmachine = ami286\n\n[Hard disks]\n"
             "hdd_01_parameters = 17, 15, 1001, 0, ide\nhdd_01_fn = c.img\n");
       f.put_rom("roms/machines/ami286/AMIC206.BIN", "ami-286.bin");
       f.put("nvr/ami286.nvr", full_setup(128));
       f.put("c.img", "");
       return std::vector<std::string>{f.at("86box.cfg")};
     },
     "nvr/ami286.nvr", 128, false, "the user type 47 with the drive's geometry", "", 47,
     with(kTypeRegisters, 0x1B, 0x23)},
    {"86Box with its ROM folder named, an Award 4.51 BIOS, 256 bytes, a new file of FFh",
     [](const VmFolder& f) {
       f.put("vm/86box.cfg",
             "[Machine]\nmachine = hot433a\n\n[Shuttle HOT-433A]\nbios = hot433a_v451pg\n\n"
             "[Hard disks]\nhdd_01_parameters = 17, 15, 1001, 0, ide\nhdd_01_fn = c.img\n");
       f.put_rom("86box-roms/machines/hot433/2A4X5H21.BIN", "award-451g-486.bin");
       f.put("vm/nvr/hot433a_v451pg.nvr", std::vector<uint8_t>(256, 0xFF));
       f.put("vm/c.img", "");
       return std::vector<std::string>{f.at("vm"), "--roms", f.at("86box-roms")};
     },
     "vm/nvr/hot433a_v451pg.nvr",
     256,
     true,
     "Award 4.50-4.51G family",
     "",
     49,
     {}},
    {"PCem IBM AT, an MFM disk, 128 bytes",
     [](const VmFolder& f) {
       f.put("configs/work.cfg",
             "model = ibmat\nhdd_controller = mfm_at\nhdc_sectors = 17\nhdc_heads = 7\n"
             "hdc_cylinders = 733\nhdc_fn = " +
                 f.put("disks/c.img", "") + "\n");
       f.put_rom("roms/ibmat/62x0820.u27", "ibm5170-1984-even.bin");
       f.put_rom("roms/ibmat/62x0821.u47", "ibm5170-1984-odd.bin");
       f.put("nvr/work.at.nvr", full_setup(128));
       return std::vector<std::string>{f.at("configs/work.cfg")};
     },
     "nvr/work.at.nvr", 128, false, "type 14, exactly the drive's geometry", "", 14,
     kTypeRegisters},
    {"Bochs, an Award 286 BIOS, its cmosimage of 64 bytes",
     [](const VmFolder& f) {
       f.put("bochsrc.txt",
             "romimage: file=bios/award.bin\ncmosimage: file=cmos.img, rtc_init=image\n"
             "ata0-master: type=disk, path=c.img, cylinders=615, heads=6, spt=17, "
             "translation=none\n");
       f.put_rom("bios/award.bin", "award-286.bin");
       f.put("cmos.img", full_setup(64));
       f.put("c.img", "");
       return std::vector<std::string>{f.dir.path()};
     },
     "cmos.img", 64, false, "type 3, exactly the drive's geometry", "", 3, kTypeRegisters},
    {"MAME ibm5170, the zeros it starts from, a CHD's geometry",
     [](const VmFolder& f) {
       f.put_rom("roms/ibm5170/6181028.u27", "ibm5170-1984-even.bin");
       f.put_rom("roms/ibm5170/6181029.u47", "ibm5170-1984-odd.bin");
       f.put("nvram/ibm5170/mb_rtc", std::string(64, '\0'));
       const std::string chd = f.at("c.chd");
       EXPECT_EQ(
           std::system(("chdman createhd -f -chs 733,5,17 -o " + chd + " >/dev/null").c_str()), 0);
       return std::vector<std::string>{f.dir.path(), "--disk-image", chd};
     },
     "nvram/ibm5170/mb_rtc",
     64,
     true,
     "733 cylinders, 5 heads, 17 sectors per track",
     "",
     8,
     {}},
};

TEST(VmCommand, FindsReportsAndInstallsOnEachEmulatorsVm) {
  GM_NEEDS_TEST_ROMS();
  for (const VmCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const VmFolder f;
    const std::vector<std::string> args = c.make(f);
    const std::string cmos = f.at(c.cmos);
    const std::vector<uint8_t> before = read_bytes(cmos);

    const Result report = run_vm(f, args);
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_TRUE(has(report.out, "CMOS file        " + cmos + "\n")) << report.out;
    EXPECT_TRUE(has(report.out, std::to_string(c.size) + " bytes as ")) << report.out;
    EXPECT_TRUE(has(report.out, c.found)) << report.out;
    EXPECT_FALSE(has(report.out, "Missing")) << report.out;
    EXPECT_EQ(has(report.out, "Warning"), !c.warned.empty()) << report.out;
    if (!c.warned.empty()) {
      EXPECT_TRUE(has(report.out, c.warned)) << report.out;
    }
    EXPECT_EQ(read_bytes(cmos), before);  // a report writes nothing

    std::vector<std::string> install = args;
    install.push_back("--install");
    const Result installed = run_vm(f, install);
    if (c.blank) {
      EXPECT_EQ(installed.status, 2);
      EXPECT_TRUE(has(installed.err, "holds no valid setup")) << installed.err;
      EXPECT_EQ(read_bytes(cmos), before);
      install.back() = "--setup";
      const Result setup = run_vm(f, install);
      ASSERT_EQ(setup.status, 0) << setup.err;
      EXPECT_TRUE(has(setup.out, "Done             New setup written: " + cmos)) << setup.out;
      EXPECT_EQ(read_bytes(cmos).size(), c.size);
    } else {
      ASSERT_EQ(installed.status, 0) << installed.err;
      const std::vector<uint8_t> after = read_bytes(cmos);
      ASSERT_EQ(after.size(), before.size());
      for (std::size_t r = 0; r < after.size(); ++r) {
        if (after[r] != before[r]) {
          EXPECT_TRUE(c.may_change.count(r)) << "register " << r;
        }
      }
    }
    EXPECT_TRUE(machine::cmos_checksum_ok(read_bytes(cmos)));

    std::vector<std::string> json = args;
    json.push_back("--json");
    const Result answer = run_vm(f, json);
    ASSERT_EQ(answer.status, 0) << answer.err;
    const auto v = nlohmann::json::parse(answer.out);
    EXPECT_EQ(v["cmos"]["valid_setup"], true);
    EXPECT_EQ(v["cmos"]["drive_types"][0]["type"], c.type) << answer.out;
  }
}

// A new setup takes the diskettes, memory and display the user chooses over the machine's.
TEST(VmCommand, ANewSetupTakesTheChosenDiskettesMemoryAndDisplay) {
  GM_NEEDS_TEST_ROMS();
  const VmCase& mame = kCases[std::size(kCases) - 1];  // a file of zeros: no setup yet
  ASSERT_TRUE(mame.blank);
  const VmFolder f;
  std::vector<std::string> args = mame.make(f);
  for (const char* a :
       {"--setup", "--diskettes", "1.2m,360k", "--memory", "4m", "--display", "mono"})
    args.emplace_back(a);
  const Result r = run_vm(f, args);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<uint8_t> b = read_bytes(f.at(mame.cmos));
  ASSERT_EQ(b.size(), 64u);
  EXPECT_TRUE(machine::cmos_checksum_ok(b));
  EXPECT_EQ(b[0x10], 0x21);         // A 1.2 MB, B 360 KB
  EXPECT_EQ(b[0x14] & 0x30, 0x30);  // a monochrome display
  EXPECT_EQ(b[0x15] | b[0x16] << 8, 640);
  EXPECT_GE(b[0x17] | b[0x18] << 8, 3 * 1024 - 384);  // the rest of 4 MiB above 1 MiB
  EXPECT_EQ(b[0x12] >> 4, 8);                         // and the drive's type

  // Without --setup the choices have nothing to go into.
  const Result alone = run_vm(f, {f.dir.path(), "--memory", "4m"});
  EXPECT_EQ(alone.status, 2);
  EXPECT_TRUE(has(alone.err, "give --setup too")) << alone.err;
}

TEST(VmCommand, EveryMissingPieceIsNamedAndOneTheTypeNeedsRefusesAnInstallation) {
  struct Case {
    const char* what;
    std::function<std::vector<std::string>(const VmFolder& f)> make;
    std::string missing;  // words of the line that names it
    bool refuses = true;  // an installation; a missing disk image leaves the type to install
  };
  const Case cases[] = {
      {"86Box: the BIOS files",
       [](const VmFolder& f) {
         f.put("86box.cfg", k86AtCfg);
         f.put("nvr/ibm5170_011084.nvr", full_setup(64));
         f.put("c.img", "");
         return std::vector<std::string>{f.dir.path()};
       },
       "the BIOS of ibmat: machines/ibmat/BIOS_5170_10JAN84_U27.BIN (looked in "},
      {"86Box: the disk image's key",
       [](const VmFolder& f) {
         f.put("86box.cfg",
               "[Machine]\nmachine = award286\n\n[Hard disks]\n"
               "hdd_01_parameters = 17, 6, 615, 0, ide\n");
         f.put_rom("roms/machines/award286/award.bin", "award-286.bin");
         f.put("nvr/award286.nvr", full_setup(128));
         return std::vector<std::string>{f.dir.path()};
       },
       "[Hard disks] hdd_01_fn", false},
      {"PCem: the machine",
       [](const VmFolder& f) {
         f.put("pc.cfg", "model = nosuchpc\n");
         return std::vector<std::string>{f.at("pc.cfg")};
       },
       "the PCem machine nosuchpc"},
      {"Bochs: the CMOS file",
       [](const VmFolder& f) {
         f.put("bochsrc", "romimage: file=bios.bin\n");
         f.put_rom("bios.bin", "award-286.bin");
         return std::vector<std::string>{f.dir.path()};
       },
       "cmosimage: file="},
      {"MAME: the disk image",
       [](const VmFolder& f) {
         f.put_rom("roms/ibm5170/6181028.u27", "ibm5170-1984-even.bin");
         f.put_rom("roms/ibm5170/6181029.u47", "ibm5170-1984-odd.bin");
         f.put("nvram/ibm5170/mb_rtc", full_setup(64));
         return std::vector<std::string>{f.dir.path()};
       },
       "--disk-image"},
  };
  GM_NEEDS_TEST_ROMS();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const VmFolder f;
    std::vector<std::string> args = c.make(f);
    const Result report = run_vm(f, args);
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_TRUE(has(report.out, "Missing          ")) << report.out;
    EXPECT_TRUE(has(report.out, c.missing)) << report.out;
    args.push_back("--install");
    const Result install = run_vm(f, args);
    if (!c.refuses) {
      EXPECT_EQ(install.status, 0) << install.err;
      EXPECT_TRUE(has(install.out, c.missing)) << install.out;
      continue;
    }
    EXPECT_EQ(install.status, 2) << install.out;
    EXPECT_TRUE(has(install.err, "geomatch vm: ")) << install.err;
    EXPECT_TRUE(has(install.err, c.missing)) << install.err;
    EXPECT_EQ(lines_of(install.err).size(), 1u) << install.err;
    EXPECT_EQ(install.out, "");
  }
}

TEST(VmCommand, AnEmulatorHoldingTheCmosFileOpenIsWarnedOfAndStopsAnInstallation) {
  GM_NEEDS_TEST_ROMS();
  const VmFolder f;
  f.put("86box.cfg", k86AtCfg);
  f.put_rom("roms/machines/ibmat/BIOS_5170_10JAN84_U27.BIN", "ibm5170-1984-even.bin");
  f.put_rom("roms/machines/ibmat/BIOS_5170_10JAN84_U47.BIN", "ibm5170-1984-odd.bin");
  const std::string nvr = f.put("nvr/ibm5170_011084.nvr", full_setup(64));
  f.put("c.img", "");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t emulator = ::fork();
  if (emulator == 0) {  // holds the CMOS file open as a running emulator does
    const int fd = ::open(nvr.c_str(), O_RDWR);
    if (fd < 0 || ::write(ready[1], "x", 1) != 1) _exit(1);
    ::pause();
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  const std::string held = nvr + " is open in process " + std::to_string(emulator);
  const Result report = run_vm(f, {f.dir.path()});
  const Result install = run_vm(f, {f.dir.path(), "--install"});
  ::kill(emulator, SIGKILL);
  ::waitpid(emulator, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(report.status, 0) << report.err;
  EXPECT_TRUE(has(report.out, "Warning          " + held)) << report.out;
  EXPECT_TRUE(has(report.out, "writes its CMOS file back when it exits")) << report.out;
  EXPECT_EQ(install.status, 2);
  EXPECT_TRUE(has(install.err, held + " (")) << install.err;
  EXPECT_TRUE(has(install.err, "stop the emulator first")) << install.err;
  EXPECT_EQ(read_bytes(nvr), full_setup(64));
}

// A disk image whose partitions were made with 16 heads and 63 sectors per track, on the
// 86Box IBM AT's 733/5/17 disk: its type 8 reads them at the wrong sectors, and vm says so.
TEST(VmCommand, WhatTheEmulatorMakesOfTheTypeOnTheDiskIsNoted) {
  GM_NEEDS_TEST_ROMS();
  const VmFolder f;
  f.put("86box.cfg", k86AtCfg);
  f.put_rom("roms/machines/ibmat/BIOS_5170_10JAN84_U27.BIN", "ibm5170-1984-even.bin");
  f.put_rom("roms/machines/ibmat/BIOS_5170_10JAN84_U47.BIN", "ibm5170-1984-odd.bin");
  f.put("nvr/ibm5170_011084.nvr", full_setup(64));
  // one partition of cylinders 0-29 of 16 heads and 63 sectors
  const std::string image = f.put("c.img", partitioned_sector(30, 16, 63));
  std::filesystem::resize_file(image, 733 * 5 * 17 * 512);
  const std::string note =
      "the partitions were made with 16 heads and 63 sectors per track: this type reads them at "
      "the wrong sectors";
  const Result text = run_vm(f, {f.dir.path()});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_TRUE(has(text.out, "Note           " + note)) << text.out;
  const Result json = run_vm(f, {f.dir.path(), "--json"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_TRUE(has(json.out, "\"notes\":[\"" + note + "\"]")) << json.out;
}

TEST(VmCommand, WhatIsNoVmOrNoDriveOfItIsRefusedWithOneLine) {
  GM_NEEDS_TEST_ROMS();
  const VmFolder f;
  f.put("vm/86box.cfg", k86AtCfg);
  f.put("empty/notes.txt", "nothing here\n");
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{}, "geomatch vm: give one VM folder or configuration file (try --help)"},
      {{f.at("nothing")}, "geomatch vm: " + f.at("nothing") + ": No such file or directory"},
      {{f.at("empty")}, "geomatch vm: " + f.at("empty") + ": no VM found (86Box: 86box.cfg;"},
      {{f.at("vm"), "--drive", "1"},
       "geomatch vm: --drive 1: the VM has no fixed disk 1 that the BIOS serves"},
      {{f.at("vm"), "--drive", "2"}, "geomatch vm: --drive 2: the BIOS's fixed disk is 0 or 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const Result r = run_vm(f, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(c.error, 0), 0u) << r.err;
    EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
  }
}

}  // namespace
}  // namespace gm::test
