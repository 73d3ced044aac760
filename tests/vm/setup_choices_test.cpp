// The choices of a new setup beyond the machine's (diskettes, memory, display) and the file it
// goes into in a VM's folder.
#include "vm/setup_choices.h"

#include <gtest/gtest.h>

#include "vm/vm_fixture.h"

namespace gm::test {
namespace {

using machine::DisketteType;
using machine::DisplayKind;

// Each parser returns an empty string when it accepts the text and the full message when it
// refuses it, so one table can hold both kinds of row. Letter case does not matter: "1.44M" and
// "1.44m" name the same drive. A single name leaves the second drive at None, while a trailing
// comma is refused for the empty name after it.
TEST(SetupChoices, DiskettesMemoryAndDisplayAsUsersWriteThem) {
  using Drives = std::array<DisketteType, 2>;
  const struct {
    const char* text;
    Drives drives;
    const char* why;
  } diskettes[] = {
      {"1.44M", {DisketteType::M1440, DisketteType::None}, ""},
      {"1.2m,360k", {DisketteType::M1200, DisketteType::K360}, ""},
      {"none", {DisketteType::None, DisketteType::None}, ""},
      {"720k,1.44m", {DisketteType::K720, DisketteType::M1440}, ""},
      {"2.88m", {}, "\"2.88m\" is no diskette drive (none, 360k, 1.2m, 720k or 1.44m)"},
      {"1.2m,", {}, "\"\" is no diskette drive (none, 360k, 1.2m, 720k or 1.44m)"},
  };
  for (const auto& c : diskettes) {
    Drives d{};
    EXPECT_EQ(vm::parse_diskettes(c.text, d), c.why) << c.text;
    // The output is compared for accepted texts alone; what a refused text leaves in it is not
    // pinned down.
    if (*c.why == '\0') {
      EXPECT_EQ(d, c.drives) << c.text;
    }
  }
  // A bare number counts KiB and m multiplies by 1024, so "64m" gives 65536, the largest amount
  // allowed. "65m" is well formed but out of range, whereas "99999999" gets the message for
  // malformed text although it is all digits.
  const struct {
    const char* text;
    unsigned kib;
    const char* why;
  } memory[] = {
      {"1664K", 1664, ""},
      {"4m", 4096, ""},
      {"640", 640, ""},
      {"64m", 65536, ""},
      {"65m", 0, "\"65m\": the memory must be 64 KiB to 64 MiB"},
      {"32", 0, "\"32\": the memory must be 64 KiB to 64 MiB"},
      {"4 MB", 0, "\"4 MB\" is no amount of memory (KiB, or with k or m: 1664k, 4m)"},
      {"m", 0, "\"m\" is no amount of memory (KiB, or with k or m: 1664k, 4m)"},
      {"99999999", 0, "\"99999999\" is no amount of memory (KiB, or with k or m: 1664k, 4m)"},
  };
  for (const auto& c : memory) {
    unsigned kib = 0;
    EXPECT_EQ(vm::parse_memory(c.text, kib), c.why) << c.text;
    if (*c.why == '\0') {
      EXPECT_EQ(kib, c.kib) << c.text;
    }
  }
  const struct {
    const char* text;
    DisplayKind display;
    const char* why;
  } displays[] = {
      {"VGA", DisplayKind::EgaVga, ""},
      {"ega", DisplayKind::EgaVga, ""},
      {"cga", DisplayKind::Colour80, ""},
      {"cga40", DisplayKind::Colour40, ""},
      {"mono", DisplayKind::Mono, ""},
      {"hercules", {}, "\"hercules\" is no display (ega, vga, cga, cga40 or mono)"},
  };
  for (const auto& c : displays) {
    DisplayKind d{};
    EXPECT_EQ(vm::parse_display(c.text, d), c.why) << c.text;
    if (*c.why == '\0') {
      EXPECT_EQ(d, c.display) << c.text;
    }
  }
}

// The IBM machines give the 384 KiB above 640 KiB back above 1 MiB; the NEAT board does not.
TEST(SetupChoices, MemoryIsCountedAsTheMachinesPostCountsIt) {
  // Base memory stops at 640 KiB. For 1024 KiB the ibmat row expects the other 384 as extended
  // memory, but ami286 expects 1024 - 1024 = 0. The bochs row also counts from 1 MiB: 4096 - 1024
  // = 3072. With 512 KiB everything is base memory.
  const struct {
    const char* target;
    unsigned kib;
    uint16_t base, extended;
  } cases[] = {
      {"86box:ibmat", 1024, 640, 384},   {"86box:ami286", 1024, 640, 0},
      {"86box:ami286", 2048, 640, 1024}, {"mame:ibm5170", 512, 512, 0},
      {"bochs", 4096, 640, 3072},
  };
  for (const auto& c : cases) {
    std::string error;
    std::optional<vm::NewSetup> s = vm::setup_for(c.target, {}, error);
    ASSERT_TRUE(s) << error;
    vm::SetupChoices choices;
    choices.memory_kib = c.kib;
    choices.display = DisplayKind::Mono;
    // The choices are written over the target's default setup in place, so s must hold a value by
    // now.
    vm::apply_choices(choices, *s);
    EXPECT_EQ(s->setup.base_kib, c.base) << c.target << " " << c.kib;
    EXPECT_EQ(s->setup.extended_kib, c.extended) << c.target << " " << c.kib;
    EXPECT_EQ(s->setup.display, DisplayKind::Mono);
    // An empty string means that the setup with these choices applied is still a valid one.
    EXPECT_EQ(machine::cmos_setup_problem(s->setup), "");
  }
}

TEST(SetupChoices, TheFileInAVmFolderAsEachEmulatorNamesIt) {
  // Folder one has a single configuration under configs, whose name "work" becomes part of the
  // expected file name. Folder two has two at its top level, so no single name can be picked, and
  // none stays empty.
  VmFolder one, two, none;
  one.put("configs/work.cfg", "model = ibmat\n");
  two.put("a.cfg", "model = ibmat\n");
  two.put("b.cfg", "model = ibmat\n");
  const struct {
    const char* target;
    // A reference, so the rows share the three folders above, which must outlive the table.
    const VmFolder& folder;
    const char* file;  // below the folder; empty: refused with why
    const char* why;
  } cases[] = {
      {"86box:ibmat", none, "nvr/ibm5170_111585.nvr", ""},
      {"86box:ami286", none, "nvr/ami286.nvr", ""},
      {"mame:ibm5162", none, "nvram/ibm5162/mb_rtc", ""},
      {"pcem:ibmat", one, "nvr/work.at.nvr", ""},
      {"pcem:ibmat", two, "", " holds several: give the file's name"},
      {"pcem:ami286", none, "", " holds no configuration (configs/NAME.cfg): give the file's name"},
      {"bochs", none, "",
       "Bochs reads the CMOS file its bochsrc names (cmosimage: file=...): give that name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    std::string error;
    const std::optional<vm::NewSetup> s = vm::setup_for(c.target, {}, error);
    ASSERT_TRUE(s) << error;
    const machine::Result<std::string> path = vm::setup_path_in(c.folder.dir.path(), *s);
    if (*c.file != '\0') {
      ASSERT_TRUE(path) << path.error().message();
      EXPECT_EQ(*path, c.folder.at(c.file));
    } else {
      ASSERT_FALSE(path);
      // Only the end is compared, because rows such as " holds several" give just the tail of a
      // longer message.
      EXPECT_TRUE(path.error().message().ends_with(c.why)) << path.error().message();
    }
  }
}

}  // namespace
}  // namespace gm::test
