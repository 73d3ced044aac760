// The whole program from the title screen to the return to DOS, driven by keys through the
// main menu: the two listings written to a file and to the printer, byte for byte, and the
// screen listings with their pauses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "machine/rom.h"
#include "shell/run.h"
#include "support/files.h"
#include "support/harness.h"
#include "support/program.h"

namespace gm::shell {
namespace {

using test::TempDir;
using test::TestPc;

// Keys that take a run past the title, the credits and the system check to the main menu.
const std::string to_menu = "ccc";

// A machine whose files and printer output go to a temporary folder.
struct Desk {
  TempDir dir;
  std::optional<TestPc> t;
  explicit Desk(const std::string& keys, std::vector<uint8_t> rom = {}) {
    t.emplace(keys, test::files_in(dir, std::move(rom)));
  }
  std::optional<machine::RunEnd> run() { return t->run(main); }
  [[nodiscard]] std::string printer() const { return test::slurp(dir.file(test::printer_file)); }
  [[nodiscard]] std::string file(const std::string& name) const {
    return test::slurp(dir.file(name));
  }
  [[nodiscard]] bool exists(const std::string& name) const {
    return std::filesystem::exists(dir.file(name));
  }
};

std::string roms(const std::string& name) { return test::test_rom(name); }

test::TypeTable reference_types() { return test::tsv_types(test::data_file("at-drive-types.tsv")); }

// A machine for the listings: its ROM image and the table its listing must show.
struct Machine {
  const char* name;
  std::vector<uint8_t> rom;  // empty: the built-in AT compatible
  test::TypeTable table;
};

// The built-in machine, then the real images when they are there.
std::vector<Machine> machines() {
  std::vector<Machine> list;
  list.push_back({"built-in", {}, reference_types()});
  if (test::test_roms_missing()) return list;
  const auto image = [](const std::string& name) { return test::read_bytes(roms(name)); };
  std::vector<uint8_t> ibm5170 =
      machine::load_rom_pair(roms("ibm5170-1984-even.bin"), roms("ibm5170-1984-odd.bin")).value();
  // The AMI table runs on past its 47 types: an implausible 48 and a plausible 49.
  list.push_back(
      {"ami-286.bin", image("ami-286.bin"), test::rom_types(image("ami-286.bin"), 0xFE401)});
  list.push_back(
      {"award-286.bin", image("award-286.bin"), test::rom_types(image("award-286.bin"), 0xFE401)});
  list.push_back(
      {"pred1plus.bin", image("pred1plus.bin"), test::rom_types(image("pred1plus.bin"), 0xFE401)});
  list.push_back({"ibm5170-1984 pair", ibm5170, test::rom_types(ibm5170, 0xFE401)});
  list.push_back(
      {"acer-a1g.bin", image("acer-a1g.bin"), test::rom_types(image("acer-a1g.bin"), 0xEE245)});
  return list;
}

TEST(WholeProgram, TheReferenceFactsAreRead) {
  // The expected listings are only as good as the facts they are built from.
  const test::TypeTable ref = reference_types();
  ASSERT_EQ(ref.listed.size(), 47u);
  EXPECT_EQ(ref.listed[0].cyls, 306);
  EXPECT_EQ(ref.listed[14].cyls, 0);  // the reserved type 15
  EXPECT_EQ(ref.last, 47);
  EXPECT_GT(test::catalogue_lines().size(), 100u);
  GM_NEEDS_TEST_ROMS();
  const test::TypeTable ami = test::rom_types(test::read_bytes(roms("ami-286.bin")), 0xFE401);
  ASSERT_GE(ami.listed.size(), 47u);
  for (std::size_t i = 0; i < 47; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(test::printer_type_line(ami.listed[i]), test::printer_type_line(ref.listed[i]));
  }
  for (const Machine& m : machines()) {
    SCOPED_TRACE(m.name);
    ASSERT_FALSE(m.table.listed.empty());
    EXPECT_EQ(m.table.listed[0].n, 1);
  }
}

TEST(WholeProgram, TheBiosTableGoesToAFileByteForByte) {
  for (Machine& m : machines()) {
    SCOPED_TRACE(m.name);
    Desk d(to_menu + "23TYPES.TXT<Enter><Esc><Esc>", std::move(m.rom));
    EXPECT_EQ(d.run(), std::nullopt) << "the program did not return to DOS";
    EXPECT_EQ(d.file("TYPES.TXT"), test::type_listing_file(m.table));
    EXPECT_FALSE(d.exists("printer.prn"));
  }
  GM_NEEDS_TEST_ROMS();  // for the real BIOS images
}

TEST(WholeProgram, TheCatalogueGoesToAFileByteForByte) {
  Desk d(to_menu + "33DRIVES.TXT<Enter><Esc><Esc>");
  EXPECT_EQ(d.run(), std::nullopt) << "the program did not return to DOS";
  EXPECT_EQ(d.file("DRIVES.TXT"), test::catalogue_listing_file());
  EXPECT_FALSE(d.exists("printer.prn"));
}

TEST(WholeProgram, PrinterListingsAppendTheFileLayout) {
  const std::string earlier = "an earlier job\r\n";
  struct Case {
    const char* keys;
    std::string layout;
  };
  const Case cases[] = {
      {"22", test::type_listing_file(reference_types())},
      {"32", test::catalogue_listing_file()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Desk d(to_menu + c.keys + "<Esc><Esc>");
    std::ofstream(d.dir.file("printer.prn"), std::ios::binary) << earlier;
    EXPECT_EQ(d.run(), std::nullopt);
    EXPECT_EQ(d.printer(), earlier + c.layout);
  }
}

TEST(WholeProgram, AFileListingAfterAPrinterListingGoesOnlyToTheFile) {
  struct Case {
    const char* menu;
    std::string layout;
  };
  const Case cases[] = {
      {"2", test::type_listing_file(reference_types())},
      {"3", test::catalogue_listing_file()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    const std::string sub = c.menu;
    Desk d(to_menu + sub + "2" + "3LIST.TXT<Enter><Esc><Esc>");
    EXPECT_EQ(d.run(), std::nullopt);
    EXPECT_EQ(d.printer(), c.layout) << "printed once, by the printer listing only";
    EXPECT_EQ(d.file("LIST.TXT"), c.layout);
  }
}

// The row on which the screen shows text at its start, or -1.
int row_starting(const TestPc& t, const std::string& text) {
  for (int r = 0; r < 25; ++r)
    if (t.row(r).rfind(text.substr(0, 80), 0) == 0) return r;
  return -1;
}

bool shows_prompt(const TestPc& t) {
  for (int r = 0; r < 25; ++r)
    if (t.row(r).find("press c to continue...") != std::string::npos) return true;
  return false;
}

// The sub-menu of the two listings: its three selections inside the frame 24,13-48,18.
bool shows_output_menu(const TestPc& t) {
  return t.text(33, 14, 6) == "Screen" && t.text(33, 15, 7) == "Printer" &&
         t.text(33, 16, 4) == "File";
}

TEST(WholeProgram, TheBiosTableOnTheScreenPausesAfterTypes16And32AndAtTheEnd) {
  const test::TypeTable ref = reference_types();
  auto type = [&](int n) { return test::screen_type_line(ref.listed.at(n - 1)); };
  struct Case {
    const char* keys;  // after the menu keys "21"
    int last_shown;
  };
  const Case cases[] = {{"", 16}, {"c", 32}, {"cc", 47}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPc t(to_menu + "21" + c.keys);
    auto end = t.run(main);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->reason, machine::EndReason::keys_ran_out);
    SCOPED_TRACE(t.dump());
    EXPECT_GE(row_starting(t, type(c.last_shown)), 0) << "type " << c.last_shown;
    if (c.last_shown < 47) {
      EXPECT_EQ(row_starting(t, type(c.last_shown + 1)), -1);
    }
    EXPECT_TRUE(shows_prompt(t));
    EXPECT_FALSE(shows_output_menu(t));
  }
}

TEST(WholeProgram, ScreenListingsGoBackToTheSubMenuAfterTheLastPauseOrOnEsc) {
  // The catalogue's screen pauses: one each time the line counter (6 for the heading, 6 more
  // for each new page) meets a multiple of 22, then the end prompt and the legend's prompt.
  std::size_t pauses = 2;
  long count = 6;
  for (std::size_t i = 0; i < test::catalogue_lines().size(); ++i, ++count)
    if (count % 22 == 0) ++pauses, count += 6;
  struct Case {
    std::string keys;
  };
  const Case cases[] = {{"21ccc"}, {"21<Esc>"}, {"31" + std::string(pauses, 'c')}, {"31<Esc>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPc t(to_menu + c.keys);
    auto end = t.run(main);
    ASSERT_TRUE(end.has_value());
    SCOPED_TRACE(t.dump());
    EXPECT_TRUE(shows_output_menu(t));
    EXPECT_EQ(t.keys_left(), 0u);
    EXPECT_FALSE(shows_prompt(t)) << "the listing left its page on the screen";
  }
}

TEST(WholeProgram, TheCatalogueOnTheScreenPausesFirstAfterSeventeenLines) {
  const std::vector<std::string> lines = test::catalogue_lines();
  ASSERT_GT(lines.size(), 17u + 16u);
  struct Case {
    const char* keys;         // after the menu keys "31"
    std::size_t first, last;  // lines on this page, counted from 0
  };
  const Case cases[] = {{"", 0, 16}, {"c", 17, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPc t(to_menu + "31" + c.keys);
    auto end = t.run(main);
    ASSERT_TRUE(end.has_value());
    SCOPED_TRACE(t.dump());
    EXPECT_TRUE(shows_prompt(t));
    EXPECT_GE(row_starting(t, lines[c.first]), 0) << lines[c.first];
    EXPECT_GE(row_starting(t, lines[c.last]), 0) << lines[c.last];
    EXPECT_EQ(row_starting(t, lines[c.last + 1]), -1) << lines[c.last + 1];
  }
}

}  // namespace
}  // namespace gm::shell
