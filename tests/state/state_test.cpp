// Program state declared once: every global of the program folders lives in the state section,
// and whole runs through every screen leave nothing behind once the state is put back.
#include "state/state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "biostable/biostable.h"
#include "screens/screens.h"
#include "shell/run.h"
#include "support/files.h"
#include "support/harness.h"
#include "system/system.h"

// A global of a program folder left out of the state section on purpose, so that the check
// below is seen to find one.
namespace gm::screens {
int left_out_on_purpose = 1;
}  // namespace gm::screens

namespace gm::state {
namespace {

struct Symbol {
  std::string name, section;
  unsigned long address = 0, size = 0;
};

// The data symbols of an executable, as objdump lists them (names demangled).
std::vector<Symbol> data_symbols(const std::string& executable) {
  std::vector<Symbol> symbols;
  const std::string command = "objdump -t -C '" + executable + "'";
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return symbols;
  // address, flags (F: a function; thread-local objects have no O), section, size, name
  const std::regex line(R"(^([0-9a-f]+) ([^F]{7}) (\S+)\t([0-9a-f]+) +(.*)$)");
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, p) != nullptr) {
    std::string text(buffer);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    std::smatch m;
    if (std::regex_match(text, m, line) && std::stoul(m[4], nullptr, 16) > 0)
      symbols.push_back({m[5], m[3], std::stoul(m[1], nullptr, 16), std::stoul(m[4], nullptr, 16)});
  }
  pclose(p);
  return symbols;
}

// The executable of this test (objdump run on /proc/self/exe would read itself).
std::string this_test() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// Globals of the program folders that can change but are not in the state section.
std::vector<std::string> left_out(const std::string& executable) {
  static const std::regex program(R"(^gm::(winlib|catalogue|biostable|system|shell|screens)::)");
  std::vector<std::string> names;
  for (const Symbol& s : data_symbols(executable)) {
    const bool writable = s.section == ".data" || s.section == ".bss" || s.section == ".tdata" ||
                          s.section == ".tbss";
    if (writable && std::regex_search(s.name, program)) names.push_back(s.name);
  }
  return names;
}

TEST(ProgramState, EveryGlobalOfTheProgramIsDeclaredAsState) {
  const std::vector<Symbol> all = data_symbols(GM_BINARY);
  ASSERT_GT(all.size(), 100u) << "objdump listed no symbols of " << GM_BINARY;
  EXPECT_EQ(left_out(GM_BINARY), std::vector<std::string>{});
}

TEST(ProgramState, AGlobalLeftOutIsFound) {
  const std::vector<std::string> names = left_out(this_test());
  EXPECT_NE(std::find(names.begin(), names.end(), "gm::screens::left_out_on_purpose"), names.end());
}

// Names of the globals of one state section whose bytes differ from their load values; known
// is a global of the section, which tells where the section starts in the listing.
std::vector<std::string> changed_in(const std::vector<Symbol>& symbols, const char* section_name,
                                    std::span<const std::byte> now,
                                    std::span<const std::byte> at_load, const char* known_name,
                                    const void* known) {
  std::vector<std::string> names;
  const auto section = reinterpret_cast<uintptr_t>(now.data());
  uintptr_t start = 0;
  for (const Symbol& s : symbols)
    if (s.name == known_name) start = s.address - (reinterpret_cast<uintptr_t>(known) - section);
  for (const Symbol& s : symbols) {
    if (s.section != section_name) continue;
    const uintptr_t offset = s.address - start;
    for (uintptr_t i = 0; i < s.size && offset + i < now.size(); ++i)
      if (now[offset + i] != at_load[offset + i]) {
        names.push_back(s.name);
        break;
      }
  }
  if (names.empty() && !std::equal(now.begin(), now.end(), at_load.begin(), at_load.end()))
    names.push_back(std::string("(bytes between the globals of ") + section_name + ")");
  return names;
}

// Names of the state globals whose bytes differ from their load values.
std::vector<std::string> changed_globals() {
  const std::vector<Symbol> symbols = data_symbols(this_test());
  std::vector<std::string> names = changed_in(symbols, "gm_state", bytes(), load_image(),
                                              "gm::system::must_boot", &system::must_boot);
  for (std::string& n : changed_in(symbols, "gm_screen_state", screen_bytes(), screen_load_image(),
                                   "gm::screens::fname", &screens::fname))
    names.push_back(std::move(n));
  return names;
}

TEST(ProgramState, AChangedGlobalIsFoundInEitherSection) {
  system::must_boot = 1;
  screens::fname[0] = 'X';
  EXPECT_EQ(changed_globals(),
            (std::vector<std::string>{"gm::system::must_boot", "gm::screens::fname"}));
  restore();
  EXPECT_EQ(changed_globals(), std::vector<std::string>{});
}

// Each thread starts with program state as at load and puts back only its own; the screens'
// state is one for all.
TEST(ProgramState, EachThreadHasProgramStateOfItsOwn) {
  biostable::num_types = 7;
  screens::fname[0] = 'X';
  int16_t seen_types = -1, put_back = -1;
  char seen_name = '?';
  std::thread([&] {
    seen_types = biostable::num_types;
    seen_name = screens::fname[0];
    biostable::num_types = 9;
    restore();
    put_back = biostable::num_types;
  }).join();
  EXPECT_EQ(seen_types, 0);
  EXPECT_EQ(seen_name, 'X');
  EXPECT_EQ(put_back, 0);
  EXPECT_EQ(biostable::num_types, 7) << "another thread's restore reached this thread's state";
  EXPECT_EQ(screens::fname[0], '\0') << "the screens' state was not put back";
  restore();
}

struct Script {
  const char* what;
  std::string keys;
  uint8_t video_mode = 3;
  std::optional<machine::MachineKind> machine;
};

// What a run leaves to look at: the screen, CMOS, the files and the printer.
struct Outcome {
  std::string screen, printer, files;
  std::vector<uint8_t> cmos;
  bool operator==(const Outcome&) const = default;
};

Outcome run(const Script& r) {
  test::TempDir dir;
  machine::PcConfig config = test::files_in(dir);
  config.video_mode = r.video_mode;
  config.machine = r.machine;
  test::TestPc t(r.keys, std::move(config));
  t.run(shell::main);
  Outcome o{t.dump(),
            test::slurp(dir.file(test::printer_file)),
            test::slurp(dir.file("T.TXT")) + test::slurp(dir.file("D.TXT")),
            {}};
  for (int reg = 0; reg < 64; ++reg)
    o.cmos.push_back(t.pc().cmos().read(static_cast<uint8_t>(reg)));
  return o;
}

TEST(ProgramState, WholeRunsThroughEveryScreenLeaveNothingBehind) {
  const std::string menu = "ccc";
  const std::optional<machine::MachineKind> rom = std::nullopt;  // the ROM answers
  const Script runs[] = {
      {"browser, notes and both installations",
       menu + "1<Down><Enter>c<PgDn><Enter>c<End><Up><Enter>c0yyc1yyc<Esc><Esc>", 3, rom},
      {"every help", menu + "<F1>c<Down><F1>c<Down><F1>c<Down><F1>c<Esc>", 3, rom},
      {"listings to the screen, the printer and files",
       menu + "21ccc22<Esc>23T.TXT<Enter><Esc>31<Esc>32<Esc>33D.TXT<Enter><Esc><Esc>", 3, rom},
      {"the model chart", menu + "4c<Esc>", 3, rom},
      {"monochrome", menu + "1<Down><Enter>c<Esc>4c<F1>c<Esc>", 7, rom},
      {"a non-AT machine forced to AT", "ccoc1<Esc><Esc>", 3, machine::MachineKind::xt},
      {"a non-AT machine", "ccc3<Esc><Esc>", 3, machine::MachineKind::pc},
      {"a run cut short in a dialog", menu + "10y", 3, rom},
  };
  for (const Script& r : runs) {
    SCOPED_TRACE(r.what);
    const Outcome first = run(r);
    EXPECT_EQ(changed_globals(), std::vector<std::string>{});
    EXPECT_EQ(run(r), first) << "the same keys gave another run the second time";
  }
}

}  // namespace
}  // namespace gm::state
