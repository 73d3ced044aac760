// The answer for a VM on real BIOSes: the type of each drive (exact, the user type, the best),
// the installation into the CMOS file (only the type registers, the user type's bytes and the
// checksum change), a new setup, and every refusal before anything is written.
#include "report/vm_answer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "frontends/headless.h"
#include "machine/cmos_image.h"
#include "machine/cmos_setup.h"
#include "vm/vm_fixture.h"

namespace gm::test {
namespace {

using report::TypeChoice;
using report::VmAction;

// The fixed disk types: both nibbles of 12h, and 19h/1Ah for types above 14.
constexpr uint8_t kDiskTypes = 0x12, kExtended0 = 0x19, kExtended1 = 0x1A;
using machine::kCmosSumHigh, machine::kCmosSumLow;

// The names are relative to the test ROM folder. A pair lists the even half first, and make()
// leaves out an empty second name.
struct Bios {
  std::string_view files[2];  // real images of ../shared/roms; the second empty for one file
};
constexpr Bios kIbmAt{{"ibm5170-1984-even.bin", "ibm5170-1984-odd.bin"}};
constexpr Bios kAmi{{"ami-286.bin", ""}};
constexpr Bios kAward286{{"award-286.bin", ""}};
constexpr Bios kAward451{{"award-451g-486.bin", ""}};

// GoogleTest builds a new fixture for each test, so each starts with its own folder. The fixture
// has the same name as the answer's type, which is why the tests write report::VmAnswer in full.
class VmAnswer : public testing::Test {
 protected:
  // Placed in SetUp because every test of this fixture reads real BIOS images.
  void SetUp() override { GM_NEEDS_TEST_ROMS(); }

  // A VM of bios with one disk of geometry g on controller c, its CMOS file nvr/vm.nvr of
  // size bytes (not made).
  vm::Vm make(const Bios& bios, vm::Geometry g, vm::Controller c, std::size_t size = 64) {
    vm::Vm v;
    v.config = f->at("vm.cfg");
    v.machine = "test";
    for (std::string_view file : bios.files)
      if (!file.empty()) v.bios_files.push_back(test_rom(file));
    // The path is set but the file is not written, so a VM fresh from make() has no CMOS file
    // until put_cmos is called. The size goes into both cmos and setup, so that an existing file
    // and a newly made one follow the same size.
    v.cmos.path = f->at("nvr/vm.nvr");
    v.cmos.size = size;
    v.setup.size = size;
    vm::Drive d;
    d.name = "hdd_01";
    d.geometry = g;
    d.controller = c;
    v.drives.push_back(d);
    return v;
  }
  // Puts bytes in the VM's CMOS file and says so in v, as a reader finds it.
  void put_cmos(vm::Vm& v, const std::vector<uint8_t>& bytes, std::string no_setup = "") {
    // The file and its description have to change together. cmos.size is left alone on purpose: it
    // is what the emulator reads, and the size refusal below depends on it differing from
    // file_size.
    f->put("nvr/vm.nvr", bytes);
    v.cmos.exists = true;
    v.cmos.file_size = bytes.size();
    v.cmos.no_setup = std::move(no_setup);
  }
  // The VM is taken by value, so a test can ask about the same v again or compare with it
  // afterwards. A drive of -1 asks about no drive in particular.
  report::VmAnswer answer(vm::Vm v, VmAction action = VmAction::report, int drive = -1) {
    return report::answer_vm(std::move(v), {drive, action}, front);
  }
  std::vector<uint8_t> cmos() const { return read_bytes(f->at("nvr/vm.nvr")); }
  // A new empty folder for the next case.
  void fresh() { f = std::make_unique<VmFolder>(); }

  std::unique_ptr<VmFolder> f = std::make_unique<VmFolder>();
  frontends::HeadlessFrontEnd front;
};

// The registers at which before and after differ.
std::set<std::size_t> changed(const std::vector<uint8_t>& before,
                              const std::vector<uint8_t>& after) {
  std::set<std::size_t> regs;
  // Registers beyond the shorter image are not compared, so callers check that the sizes are equal
  // first.
  for (std::size_t r = 0; r < std::min(before.size(), after.size()); ++r)
    if (before[r] != after[r]) regs.insert(r);
  return regs;
}

std::vector<uint8_t> valid_setup(std::size_t size) {
  machine::CmosSetup s;
  s.size = size;
  // Type 2 is not the type that any installation onto drive 0 in these tests expects, so a changed
  // type shows that something was really stored.
  s.disk0_type = 2;
  return machine::cmos_setup_contents(s);
}

TEST_F(VmAnswer, TheTypeIsTheExactOneThenTheUserTypeThenTheBest) {
  // The rows fix the order of choice: AMI's type 1 is exact and wins over its user type 47, and
  // for 1001/15/17 the user type 47 wins over the best type 45. A 0 in exact or user means there
  // is none.
  struct Case {
    const char* what;
    Bios bios;
    vm::Geometry g;
    vm::Controller c;
    int exact, best, user;
    TypeChoice choice;
    int installs;  // the type --install stores
  };
  // clang-format off
  const Case cases[] = {
      {"IBM AT, an MFM disk of its type 8",
       kIbmAt, {733, 5, 17}, vm::Controller::Mfm, 8, 8, 0, TypeChoice::exact, 8},
      {"IBM AT, an MFM disk of no type: the largest type inside it",
       kIbmAt, {800, 6, 17}, vm::Controller::Mfm, 0, 3, 0, TypeChoice::best, 3},
      {"AMI, an IDE disk of no type: its user type 47",
       kAmi, {1001, 15, 17}, vm::Controller::Ide, 0, 45, 47, TypeChoice::user, 47},
      {"AMI, an IDE disk of its type 1",
       kAmi, {306, 4, 17}, vm::Controller::Ide, 1, 1, 47, TypeChoice::exact, 1},
      {"Award 286, no user type known: the best by capacity",
       kAward286, {1001, 15, 17}, vm::Controller::Ide, 0, 36, 0, TypeChoice::best, 36},
      {"Award 4.51G: its user type 49",
       kAward451, {1001, 15, 17}, vm::Controller::Ide, 0, 36, 49, TypeChoice::user, 49},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vm::Vm v = make(c.bios, c.g, c.c);
    // A plain report first, while there is no CMOS file yet: the choice of type does not depend on
    // one.
    const report::VmAnswer a = answer(v);
    ASSERT_TRUE(a.analysed) << a.error;
    ASSERT_EQ(a.drives.size(), 1u);
    const report::VmDrive& d = a.drives[0];
    EXPECT_EQ(d.bios_drive, 0);
    EXPECT_EQ(d.exact, c.exact);
    EXPECT_EQ(d.best, c.best);
    EXPECT_EQ(d.user, c.user) << d.user_refusal;
    EXPECT_EQ(d.choice, c.choice);
    EXPECT_EQ(d.refusal, "");
    // installed into a valid setup: the type, read back by the next power-on
    put_cmos(v, valid_setup(64));
    const report::VmAnswer done = answer(v, VmAction::install);
    ASSERT_EQ(done.status, 0) << done.error;
    ASSERT_TRUE(done.cmos_drives[0]);
    EXPECT_EQ(done.cmos_drives[0]->type, c.installs);
    // For a user type the number alone proves little. The geometry read back must be the disk's
    // own, which shows that the user type's bytes were stored as well as its number.
    if (c.choice == TypeChoice::user) {
      EXPECT_EQ(done.cmos_drives[0]->entry.cyls, static_cast<int16_t>(c.g.cylinders));
      EXPECT_EQ(done.cmos_drives[0]->entry.heads, c.g.heads);
      EXPECT_EQ(done.cmos_drives[0]->entry.spt, c.g.sectors);
    }
    EXPECT_TRUE(machine::cmos_checksum_ok(cmos()));
  }
}

TEST_F(VmAnswer, InstallChangesOnlyTheTypeRegistersTheUserTypeAndTheChecksum) {
  struct Case {
    Bios bios;
    vm::Geometry g;
    std::size_t size;
    std::set<std::size_t> may_change;
  };
  // The registers any installation may touch. The AMI user type adds the nine from 1Bh to 23h; the
  // last row, also AMI, gets the narrow set because its disk should be given a type from the
  // table.
  const std::set<std::size_t> types{kDiskTypes, kExtended0, kExtended1, kCmosSumHigh, kCmosSumLow};
  std::set<std::size_t> ami_user = types;
  for (std::size_t r = 0x1B; r <= 0x23; ++r) ami_user.insert(r);
  const Case cases[] = {
      {kIbmAt, {733, 5, 17}, 64, types},
      {kIbmAt, {733, 7, 17}, 128, types},
      {kAmi, {1001, 15, 17}, 128, ami_user},
      {kAmi, {940, 8, 17}, 256, types},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    vm::Vm v = make(c.bios, c.g, vm::Controller::Mfm, c.size);
    std::vector<uint8_t> before = valid_setup(c.size);
    // Marks the registers above the basic setup so that a stray write shows. As 7 is odd, r * 7
    // cut to a byte is different for each of up to 256 registers, and is never 0 here: 34h gives
    // 6Ch.
    for (std::size_t r = 0x34; r < before.size(); ++r) before[r] = static_cast<uint8_t>(r * 7);
    // Comes after the fill, so that the checksum is right for the final bytes; an install is
    // refused on a file without a valid setup.
    machine::set_cmos_checksum(before);
    put_cmos(v, before);
    const report::VmAnswer a = answer(v, VmAction::install);
    ASSERT_EQ(a.status, 0) << a.error;
    const std::vector<uint8_t> after = cmos();
    ASSERT_EQ(after.size(), before.size());
    const std::set<std::size_t> diff = changed(before, after);
    // Without this, an installation that wrote nothing would pass the loop below.
    EXPECT_FALSE(diff.empty());
    // The set is an upper bound, not a list of what must change. Type 8, for instance, fits in its
    // nibble of 12h and has no need of 19h.
    for (std::size_t r : diff) EXPECT_TRUE(c.may_change.count(r)) << "register " << r;
    EXPECT_TRUE(machine::cmos_checksum_ok(after));
  }
}

TEST_F(VmAnswer, SetupWritesACompleteSetupWithTheTypesOfTheSizeTheEmulatorReads) {
  for (const bool blank_file : {false, true}) {
    SCOPED_TRACE(blank_file ? "over a file of FFh" : "no file, no nvr folder");
    // Without a new folder, the second round would find the file that the first one made.
    fresh();
    vm::Vm v = make(kIbmAt, {733, 5, 17}, vm::Controller::Mfm, 64);
    v.setup.base_kib = 512;
    if (blank_file) put_cmos(v, std::vector<uint8_t>(64, 0xFF), "every byte is FFh");
    const report::VmAnswer a = answer(v, VmAction::setup);
    ASSERT_EQ(a.status, 0) << a.error;
    const std::vector<uint8_t> image = cmos();
    ASSERT_EQ(image.size(), 64u);
    EXPECT_TRUE(machine::cmos_checksum_ok(image));
    EXPECT_EQ(image[0x0E], 0);                         // a clean diagnostic status
    // The low byte comes first: 512 is 0200h, so 15h holds 00h and 16h holds 02h.
    EXPECT_EQ(image[0x15] | (image[0x16] << 8), 512);  // the VM's base memory
    // Drive 0 has the high nibble and drive 1 the low one, which is 0 because this VM has a single
    // disk.
    EXPECT_EQ(image[kDiskTypes], 0x80);                // drive 0 type 8
    ASSERT_TRUE(a.cmos_drives[0]);
    EXPECT_EQ(a.cmos_drives[0]->type, 8);
    EXPECT_EQ(a.cmos_drives[0]->entry.cyls, 733);
  }
}

TEST_F(VmAnswer, EveryRefusalComesBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    VmAction action;
    int drive;
    // Spoils an otherwise installable VM in one respect. It runs after make(), so what it sets
    // replaces the defaults.
    std::function<void(vm::Vm&)> vm;
    const char* words;
  };
  // The lambdas below hold this by reference, so it has to outlive the table of cases.
  const std::vector<uint8_t> blank(64, 0xFF);
  const Case cases[] = {
      {"no valid setup to install into", VmAction::install, -1,
       [&](vm::Vm& v) { put_cmos(v, blank, "every byte is FFh"); },
       "holds no valid setup (every byte is FFh): --setup makes one"},
      {"no CMOS file to install into", VmAction::install, -1, [](vm::Vm&) {},
       "is not there yet: --setup makes it"},
      {"a valid setup is not replaced", VmAction::setup, -1,
       [&](vm::Vm& v) { put_cmos(v, valid_setup(64)); }, "holds a valid setup already"},
      {"a file of another size than the emulator reads", VmAction::install, -1,
       [&](vm::Vm& v) {
         // put_cmos records a file size of 128 while the emulator's size stays 64, and this
         // mismatch must be refused before the valid contents count for anything.
         put_cmos(v, valid_setup(128));
         v.cmos.size = 64;
       },
       "has 128 bytes where 86Box reads 64 bytes"},
      {"the emulator runs", VmAction::install, -1,
       [&](vm::Vm& v) {
         put_cmos(v, valid_setup(64));
         v.held_open = {v.cmos.path + " is open in process 42 (86Box)"};
       },
       "is open in process 42 (86Box): stop the emulator first"},
      {"no BIOS files", VmAction::install, -1,
       [&](vm::Vm& v) {
         put_cmos(v, valid_setup(64));
         v.bios_files.clear();
         v.missing = {"the BIOS of test: bios.bin (looked in roms)"};
       },
       "the BIOS files were not found (the BIOS of test: bios.bin (looked in roms))"},
      {"no geometry", VmAction::install, -1,
       [&](vm::Vm& v) {
         put_cmos(v, valid_setup(64));
         v.drives[0].geometry = {};
       },
       "drive 0 (hdd_01): the drive's geometry is not known"},
      {"a drive the BIOS does not have", VmAction::install, 1,
       [&](vm::Vm& v) { put_cmos(v, valid_setup(64)); },
       "--drive 1: the VM has no fixed disk 1 that the BIOS serves"},
      {"a PS/2 model's BIOS", VmAction::install, -1,
       [&](vm::Vm& v) {
         put_cmos(v, valid_setup(64));
         v.bios_files = {test_rom("ibm-ps2-m30-even.bin"), test_rom("ibm-ps2-m30-odd.bin")};
       },
       "drive types are not installed on PS/2 models"},
      {"no type carries the disk", VmAction::install, -1,
       [&](vm::Vm& v) {
         put_cmos(v, valid_setup(64));
         // Smaller than the types on offer: a type has to lie inside the disk, so here there is
         // not even a best one.
         v.drives[0].geometry = {200, 2, 17};
       },
       "no type of this BIOS carries 200/2/17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A file left by the last case would spoil the check that none is made when none was there.
    fresh();
    vm::Vm v = make(kIbmAt, {733, 5, 17}, vm::Controller::Mfm);
    c.vm(v);
    // Read after c.vm has run, since that is what may have made the file.
    const bool existed = v.cmos.exists;
    const std::vector<uint8_t> before = existed ? cmos() : std::vector<uint8_t>{};
    const report::VmAnswer a = answer(v, c.action, c.drive);
    EXPECT_EQ(a.status, 2);
    EXPECT_NE(a.error.find(c.words), std::string::npos) << a.error;
    EXPECT_TRUE(a.done.empty());
    // A refusal must leave an existing file the same byte for byte, and must not create one that
    // was absent.
    if (existed) {
      EXPECT_EQ(cmos(), before);
    } else {
      EXPECT_FALSE(std::filesystem::exists(f->at("nvr/vm.nvr")));
    }
  }
}

TEST_F(VmAnswer, DisksTheBiosDoesNotServeGetNoType) {
  vm::Vm v = make(kIbmAt, {733, 5, 17}, vm::Controller::Scsi);
  // After the SCSI disk come three IDE disks, one more than the BIOS can serve. Drive numbers go
  // to the served disks in order, and the SCSI disk uses none up, so the second disk of the VM
  // becomes drive 0.
  for (const auto& [g, c] : {std::pair{vm::Geometry{615, 4, 17}, vm::Controller::Ide},
                             std::pair{vm::Geometry{733, 5, 17}, vm::Controller::Ide},
                             std::pair{vm::Geometry{940, 8, 17}, vm::Controller::Ide}}) {
    vm::Drive d;
    d.geometry = g;
    d.controller = c;
    v.drives.push_back(d);
  }
  const std::vector<report::VmDrive> d = report::bios_drives(v);
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0].bios_drive, -1);
  EXPECT_NE(d[0].not_served.find("SCSI"), std::string::npos);
  EXPECT_EQ(d[1].bios_drive, 0);
  EXPECT_EQ(d[2].bios_drive, 1);
  EXPECT_EQ(d[3].bios_drive, -1);
  EXPECT_EQ(d[3].not_served, "the BIOS serves two fixed disks");
  // --drive 1 installs drive 1 alone
  put_cmos(v, valid_setup(64));
  // BIOS drive 1 is the third disk in the VM's list, 733/5/17, hence type 8. The single line in
  // done shows that drive 0 was not installed along with it.
  const report::VmAnswer a = answer(v, VmAction::install, 1);
  ASSERT_EQ(a.status, 0) << a.error;
  EXPECT_EQ(a.done, (std::vector<std::string>{"New type installed: drive 1 type 8"}));
  EXPECT_EQ(a.cmos_drives[0]->type, 2);
  EXPECT_EQ(a.cmos_drives[1]->type, 8);
}

// The text shows a drive's types only where they were looked for: on an AT's BIOS that was
// read, for the drive asked about.
TEST_F(VmAnswer, TheTextShowsTypesOnlyWhereTheyWereLookedFor) {
  struct Case {
    const char* what;
    std::function<void(vm::Vm&)> vm;
    int drive;
    const char* drive0;  // the text from "Drive 0" on to the next drive or the end
    bool typed;          // drive 0 has its type lines
  };
  const Case cases[] = {
      {"an AT's BIOS", [](vm::Vm&) {}, -1, "  Install        type 8, exactly", true},
      {"an XT's BIOS", [](vm::Vm& v) { v.bios_files = {test_rom("ibm5160-1982.bin")}; }, -1,
       "  Type           the BIOS is not an AT's (", false},
      {"no BIOS files",
       [](vm::Vm& v) {
         v.bios_files.clear();
         v.missing = {"the BIOS of test: bios.bin (looked in roms)"};
       },
       -1, "image not known\n", false},
      {"drive 1 asked about", [](vm::Vm&) {}, 1, "image not known\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vm::Vm v = make(kIbmAt, {733, 5, 17}, vm::Controller::Mfm);
    // A second disk like the first, so that drive 1 can be asked about and its heading marks the
    // end of drive 0's part of the text.
    v.drives.push_back(v.drives[0]);
    c.vm(v);
    const std::string text = report::vm_text(answer(v, VmAction::report, c.drive));
    const std::size_t at = text.find("Drive 0          hdd_01: 733 cylinders, 5 heads, 17 sectors");
    ASSERT_NE(at, std::string::npos) << text;
    // If no "Drive 1" follows, find gives npos and the count is still huge after the subtraction;
    // substr then stops at the end of the text.
    const std::string drive0 = text.substr(at, text.find("Drive 1", at) - at);
    EXPECT_NE(drive0.find(c.drive0), std::string::npos) << text;
    // Compared as booleans, so the type lines must be there when typed is true and absent when it
    // is false.
    EXPECT_EQ(drive0.find("Exact type") != std::string::npos, c.typed) << text;
    // This v still has the case's BIOS files, as answer worked on a copy. The line must appear in
    // the case that cleared them and in no other.
    EXPECT_EQ(text.find("BIOS files       not found") != std::string::npos, v.bios_files.empty());
    for (const std::string& m : v.missing)
      EXPECT_NE(text.find("Missing          " + m + "\n"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace gm::test
