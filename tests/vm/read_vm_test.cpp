/*
 * Covers what goes beyond a single emulator's reader. vm::read_vm is given folders and files and
 * must recognise the emulator, refuse what holds no VM, and warn when another process has the VM's
 * files open. The machine tables are then checked as a whole, by making a new CMOS setup for their
 * entries and validating it, and by asking for setups by target name. A last test maps video card
 * names to display kinds.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "vm/machines.h"
#include "vm/readers.h"
#include "vm/vm.h"
#include "vm/vm_fixture.h"

namespace gm::test {
namespace {

using vm::Emulator;

TEST(ReadVm, TheEmulatorIsToldByTheFolderOrTheFile) {
  // One folder holds all the layouts side by side, each in a subfolder of its own, so a reader
  // that looked outside the path it is given would meet another emulator's files.
  VmFolder f;
  f.put("86/86box.cfg", "[Machine]\nmachine = ibmat\n");
  f.put("pcem/configs/at.cfg", "model = ibmat\n");
  f.put("pcem-file/at-config.cfg", "model = ibmat\n");
  f.put("bochs/bochsrc", "megs: 1\n");
  f.put("bochs-file/my.rc", "romimage: file=bios.bin\n");
  f.put("mame/nvram/ibm5170/mb_rtc", std::string(64, '\0'));
  // Folders and single files are both accepted. For PCem the folder above configs works as well as
  // configs itself, and at-config.cfg and my.rc have names of no fixed meaning, so their contents
  // have to tell.
  const struct {
    const char* path;
    Emulator emulator;
  } cases[] = {
      {"86", Emulator::Box86},
      {"86/86box.cfg", Emulator::Box86},
      {"pcem", Emulator::PCem},
      {"pcem/configs", Emulator::PCem},
      {"pcem-file/at-config.cfg", Emulator::PCem},
      {"bochs", Emulator::Bochs},
      {"bochs-file/my.rc", Emulator::Bochs},
      {"mame", Emulator::Mame},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const vm::ReadResult r = vm::read_vm(f.at(c.path), isolated(f));
    ASSERT_TRUE(r.vm) << r.error;
    EXPECT_EQ(r.vm->emulator, c.emulator);
  }
}

TEST(ReadVm, WhatHoldsNoVmIsRefusedWithTheReason) {
  VmFolder f;
  f.put("empty/readme.txt", "hello\n");
  f.put("two/a.cfg", "model = ibmat\n");
  f.put("two/b.cfg", "model = ami286\n");
  const struct {
    const char* path;
    const char* why;
  } cases[] = {
      {"nowhere", ": No such file or directory"},
      {"empty", ": no VM found (86Box: 86box.cfg; PCem: a .cfg with model =; Bochs: bochsrc;"},
      {"empty/readme.txt", ": not a VM configuration of 86Box (86box.cfg), PCem (model =)"},
      {"two", ": holds 2 PCem configurations: name the one to read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const vm::ReadResult r = vm::read_vm(f.at(c.path), isolated(f));
    EXPECT_FALSE(r.vm);
    // rfind with position 0 tests for a prefix: the message has to start with the path that was
    // asked for, followed by the reason, and may go on after it.
    EXPECT_EQ(r.error.rfind(f.at(c.path) + c.why, 0), 0u) << r.error;
  }
}

TEST(ReadVm, AnEmulatorHoldingTheVmsFilesOpenIsWarnedOf) {
  VmFolder f;
  f.put("86box.cfg",
        "[Machine]\nmachine = ibmat\n[Hard disks]\nhdd_01_parameters = 17, 4, 306, 0, mfm\n"
        "hdd_01_fn = c.img\n");
  const std::string disk = f.put("c.img", "");
  // Lets the child say when it is ready. It opens the image before it writes its byte, so once the
  // parent has read that byte the file is sure to be open, with no need to sleep.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // the emulator: holds the disk image open until it is stopped
    const int fd = ::open(disk.c_str(), O_RDWR);
    (void)!::write(ready[1], "x", 1);
    ::pause();
    ::_exit(fd >= 0 ? 0 : 1);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // Read while the child lives, but judged after it has been stopped and waited for: a failed
  // assertion returns at once and would otherwise leave the child in pause().
  const vm::ReadResult running = vm::read_vm(f.dir.path(), isolated(f));
  ::kill(child, SIGTERM);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_TRUE(running.vm);
  EXPECT_TRUE(
      has_line(running.vm->warnings, disk + " is open in process " + std::to_string(child) + " ("))
      << joined(running.vm->warnings);
  EXPECT_TRUE(has_line(running.vm->warnings, "writes its CMOS file back when it exits"));
  // The child has been reaped by now and its descriptors are closed, so the same folder must be
  // read without the warning.
  const vm::ReadResult stopped = vm::read_vm(f.dir.path(), isolated(f));
  ASSERT_TRUE(stopped.vm);
  EXPECT_FALSE(has_line(stopped.vm->warnings, "is open in process"));
}

TEST(MachineTables, EveryMachinesNewSetupIsOneABiosAccepts) {
  // Bochs is left out of the loop: it has a single machine that is not chosen by name.
  for (const Emulator e : {Emulator::Box86, Emulator::PCem, Emulator::Mame}) {
    for (const vm::MachineEntry& m : vm::machines_of(e)) {
      SCOPED_TRACE(std::string(vm::emulator_name(e)) + " " + std::string(m.name));
      // A fixed time keeps the result the same from run to run.
      const machine::CmosSetup s = vm::machine_setup(m, {2026, 12, 21, 9, 30, 0});
      EXPECT_EQ(machine::cmos_setup_problem(s), "");
      EXPECT_EQ(s.size, m.cmos_size);
      // Compares addresses: the lookup has to return the table's own entry and no copy. Two
      // entries of one name under an emulator would also fail here, as the lookup can return just
      // one of them.
      EXPECT_EQ(vm::find_machine(e, m.name), &m);
      EXPECT_FALSE(m.bioses.empty());
    }
  }
  // the sizes the emulators read, and AMI's extended setup where the board has it
  const struct {
    Emulator e;
    const char* name;
    std::size_t size;
    bool ami_extended;
  } known[] = {
      {Emulator::Box86, "ibmat", 64, false},    {Emulator::Box86, "ami286", 128, true},
      {Emulator::Box86, "hot433a", 256, false}, {Emulator::PCem, "ibmat", 128, false},
      {Emulator::Mame, "ibm5170", 64, false},
  };
  for (const auto& k : known) {
    // The lookup gives null for an unknown name, so this is asserted before the entry is used.
    const vm::MachineEntry* m = vm::find_machine(k.e, k.name);
    ASSERT_NE(m, nullptr) << k.name;
    EXPECT_EQ(m->cmos_size, k.size) << k.name;
    EXPECT_EQ(m->ami_extended, k.ami_extended) << k.name;
  }
}

}  // namespace
}  // namespace gm::test

namespace gm::test {
namespace {

TEST(MachineTables, ANewSetupForAnEmulatorsMachineAndTheFileItGoesInto) {
  // A target is the emulator, then optionally a colon and the machine. 86box and 86Box are both
  // taken, and mame alone stands for ibm5170. The file is relative to the emulator's folder; it
  // holds <config> where PCem's name depends on the configuration, and is empty for Bochs.
  const struct {
    const char* target;
    std::size_t size;
    const char* file;
    uint16_t base_kib, extended_kib;
    machine::DisplayKind display;
  } cases[] = {
      {"86box:ibmat", 64, "nvr/ibm5170_111585.nvr", 256, 0, machine::DisplayKind::Colour80},
      {"86Box:hot433a", 256, "nvr/hot433a.nvr", 640, 0, machine::DisplayKind::Colour80},
      {"pcem:ami286", 128, "nvr/<config>.ami286.nvr", 640, 3072, machine::DisplayKind::Colour80},
      {"mame", 64, "nvram/ibm5170/mb_rtc", 640, 1024, machine::DisplayKind::EgaVga},
      {"bochs", 128, "", 640, 31744, machine::DisplayKind::EgaVga},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    std::string error;
    const auto s = vm::setup_for(c.target, {2026, 12, 21, 9, 30, 0}, error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->setup.size, c.size);
    EXPECT_EQ(s->file, c.file);
    EXPECT_EQ(s->setup.base_kib, c.base_kib);
    EXPECT_EQ(s->setup.extended_kib, c.extended_kib);
    EXPECT_EQ(s->setup.display, c.display);
    EXPECT_EQ(s->setup.time.year, 2026);
    EXPECT_EQ(machine::cmos_setup_problem(s->setup), "");
  }
  std::string none;
  // The flag belongs to the machine and not to the time, so an empty time is enough here.
  EXPECT_TRUE(vm::setup_for("pcem:ami286", {}, none)->setup.ami_extended);
  const struct {
    const char* target;
    const char* error;
  } refused[] = {
      {"qemu:pc", "qemu: not an emulator known here (86Box, PCem, Bochs, MAME)"},
      {"86box:ibmpc", "ibmpc: not among the 86Box machines known here (ibmat, ibmxt286,"},
      {"bochs:x", "Bochs has one machine: give no name after bochs:"},
  };
  for (const auto& r : refused) {
    std::string error;
    EXPECT_FALSE(vm::setup_for(r.target, {}, error));
    // Tests the start of the message only, so the list of known machines can grow without changing
    // this case.
    EXPECT_EQ(error.rfind(r.error, 0), 0u) << error;
  }
  // The BIOS is given by name and comes back as a number in the folder: rev2, the second, becomes
  // _1.
  EXPECT_EQ(vm::cmos_file_name(*vm::find_machine(Emulator::Mame, "ibm5170"), "rev2", ""),
            "nvram/ibm5170_1/mb_rtc");
}

}  // namespace
}  // namespace gm::test

namespace gm::test {
namespace {

TEST(ReadVm, TheDisplayKindOfAVideoCardsName) {
  using machine::DisplayKind;
  const std::pair<const char*, DisplayKind> cases[] = {
      {"cga", DisplayKind::Colour80},      {"compaq_cga", DisplayKind::Colour80},
      {"mda", DisplayKind::Mono},          {"hercules", DisplayKind::Mono},
      {"herculesplus", DisplayKind::Mono}, {"incolor", DisplayKind::Mono},
      {"ega", DisplayKind::EgaVga},        {"et4000ax", DisplayKind::EgaVga},
  };
  // The card's name is printed on failure, as the loop has no trace of its own.
  for (const auto& [card, kind] : cases) EXPECT_EQ(vm::display_of(card), kind) << card;
}

}  // namespace
}  // namespace gm::test
