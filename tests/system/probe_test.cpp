// Classifying the computer and reading the BIOS date.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "biostable/rom_image.h"
#include "support/harness.h"
#include "system/state.h"
#include "system/system.h"
#include "winlib/window.h"

namespace gm::test {
namespace {

namespace sys = gm::system;
using machine::MachineKind;

// Interior (col, row) of the system-check window on the screen.
constexpr int win_col = 6;
constexpr int win_row = 5;

// The check runs once, in the constructor, on a machine built from config. Its results are then
// read from two places: the screen of pc and the global sys::state.
struct Probe {
  explicit Probe(machine::PcConfig config) : pc("", std::move(config)) {
    winlib::vid_type();
    // checkat() prints its findings at fixed places inside this window, so the window has to be
    // open before it runs.
    EXPECT_EQ(winlib::open_window(&system::state.chksys), 0);
    sys::checkat();
  }
  // Reads from screen column 25, row 7, which is column 19, row 2 inside the window, where the
  // verdict begins.
  [[nodiscard]] std::string class_text(std::size_t len) const {
    return pc.text(win_col + 19, win_row + 2, static_cast<int>(len));
  }
  TestPc pc;
};

struct Case {
  const char* name;
  // A function rather than a stored value, because a PcConfig is moved into the machine it
  // configures and this table is const.
  std::function<machine::PcConfig()> config;
  const char* text;
  uint8_t at, ps2;
};

machine::PcConfig kind(MachineKind k) {
  machine::PcConfig c;
  c.machine = k;
  return c;
}
machine::PcConfig rom_table(uint8_t model, uint8_t submodel) {
  return with_rom(RomImage().config_table(model, submodel));
}

// The rows run in order over the same global state. The convertible, with both flags 0, follows
// PS/2 models with both at 1, so flags left over from an earlier machine would fail it. A bad
// submodel is shown as two hex places padded with a blank: 03h gives " 3", 1Ah gives "1a".
const Case cases[] = {
    {"pc", [] { return kind(MachineKind::pc); }, " PC computer detected", 0, 0},
    {"xt", [] { return kind(MachineKind::xt); }, " XT computer detected", 0, 0},
    {"pcjr", [] { return kind(MachineKind::pcjr); }, " PCjr computer detected", 0, 0},
    {"at", [] { return kind(MachineKind::at); }, " AT computer detected", 1, 0},
    {"xt286", [] { return kind(MachineKind::xt286); }, " XT-286 computer detected", 1, 0},
    {"ps2-30", [] { return kind(MachineKind::ps2_30); }, " PS 2 Model 30 detected", 1, 1},
    {"ps2-50", [] { return kind(MachineKind::ps2_50); }, " PS 2 Model 50 detected", 1, 1},
    {"ps2-60", [] { return kind(MachineKind::ps2_60); }, " PS 2 Model 60 detected", 1, 1},
    {"ps2-80", [] { return kind(MachineKind::ps2_80); }, " PS 2 Model 80 detected", 1, 1},
    {"convertible", [] { return kind(MachineKind::convertible); }, " PC-Convertible detected", 0,
     0},
    {"built-in ROM", [] { return machine::PcConfig{}; }, " AT computer detected", 1, 0},
    {"FCh/00h from the ROM table", [] { return rom_table(0xFC, 0x00); }, " AT computer detected", 1,
     0},
    {"FBh reads as an XT", [] { return rom_table(0xFB, 0x00); }, " XT computer detected", 0, 0},
    {"FCh/03h is an invalid submodel", [] { return rom_table(0xFC, 0x03); },
     " Invalid Submodel  3 detected", 0, 0},
    {"FCh/1Ah is an invalid submodel", [] { return rom_table(0xFC, 0x1A); },
     " Invalid Submodel 1a detected", 0, 0},
    {"model below F8h is invalid", [] { return rom_table(0xF5, 0x00); },
     " Invalid Model code f5 detected", 0, 0},
    // Without the configuration service the model byte at FFFE decides, as submodel 0.
    {"no service, model byte FCh",
     [] { return with_rom(RomImage().byte(0xFFFE, 0xFC).byte(0xFFFF, 0x02)); },
     " AT computer detected", 1, 0},
    {"no service, model byte FEh", [] { return with_rom(RomImage().byte(0xFFFE, 0xFE)); },
     " XT computer detected", 0, 0},
    {"no service, model byte F8h", [] { return with_rom(RomImage().byte(0xFFFE, 0xF8)); },
     " PS 2 Model 80 detected", 1, 1},
};

TEST(Probe, ClassifiesByModelAndSubmodel) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Probe p(c.config());
    const std::string text = c.text;
    // One cell more than the text is read and must be blank: " AT computer detected" has 21
    // characters and 22 are compared.
    EXPECT_EQ(p.class_text(text.size() + 1), text + " ");
    EXPECT_EQ(sys::state.at, c.at);
    EXPECT_EQ(sys::state.ps2, c.ps2);
  }
}

TEST(Probe, TheServicesTableIsRemembered) {
  Probe p(rom_table(0xFC, 0x01));
  EXPECT_EQ(sys::state.sysinfoptr, (machine::FarPtr{0xF000, 0xE6F5}));
}

TEST(Probe, BiosDateAndUpgradeAdvice) {
  struct DateCase {
    const char* name;
    std::string rom_date;  // the 8 bytes at F000:FFF5
    // Empty when no date line may appear; the whole row is then expected to be blank.
    std::optional<std::string> shown;
    bool advice;
  };
  // The rows put the limit for the advice between the two-digit years 81 and 82; 00 falls below
  // it. The zero-byte row gives std::string a length of 8, since the literal alone would end at
  // the zero and yield 7 bytes.
  const DateCase dates[] = {
      {"1984", "01/10/84", "01/10/84", false},
      {"1982 is recent enough", "11/08/82", "11/08/82", false},
      {"1981", "12/31/81", "12/31/81", true},
      {"2000 reads as 00", "01/01/00", "01/01/00", true},
      {"a year that is no number", "01/01/xx", "01/01/xx", true},
      {"a year with a leading blank", "01/01/ 9", "01/01/ 9", true},
      {"text up to its first zero byte", std::string("04/21/9\0", 8), "04/21/9", true},
      {"no slash as third character", "1/10/84 ", std::nullopt, false},
  };
  for (const DateCase& d : dates) {
    SCOPED_TRACE(d.name);
    Probe p(with_rom(RomImage().config_table(0xFC, 0x01).date(d.rom_date)));
    const std::string row = p.pc.text(win_col, win_row + 3, 69);
    std::string expected;
    if (d.shown) expected = "  BIOS date  " + *d.shown;
    if (d.advice) expected += " BIOS Upgrade May be Required!";
    // The rest of the 69 cells must be blank: for 12/31/81 the text takes 13 + 8 + 30 = 51
    // characters and 18 blanks follow.
    EXPECT_EQ(row, expected + std::string(69 - expected.size(), ' '));
  }
}

}  // namespace
}  // namespace gm::test
