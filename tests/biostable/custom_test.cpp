// Guessing a user-definable drive type from the system ROM's text.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "biostable/biostable.h"
#include "biostable/rom_image.h"
#include "support/harness.h"

namespace gm::test {
namespace {

namespace bt = gm::biostable;

// Every character twice, as some ROMs store their text.
std::string doubled(const std::string& s) {
  // "INED" becomes "IINNEEDD".
  std::string d;
  for (char ch : s) d += std::string(2, ch);
  return d;
}

// A piece of text and its offset in the system ROM's segment, F000.
struct Text {
  std::size_t off;
  std::string text;
};

struct Case {
  const char* name;
  std::vector<Text> texts;
  bool found;
};

// The eight characters of "USER DEF" doubled take 16 bytes and fill FFF0 to FFFF, so the rest of
// the word must be read from offset 0000. "cuustom" has only one letter doubled and so matches
// neither the plain nor the doubled form. In "ccustom" the match that starts at the first c fails,
// and the search must try again from the very next byte.
const Case cases[] = {
    {"User Defined", {{0x4000, "Type 47 = User Defined"}}, true},
    {"USER TYPE", {{0x9001, "USER TYPE"}}, true},
    {"user-defined", {{0x9001, "(user-defined)"}}, true},
    {"Custom in any case", {{0x0000, "CuStOm"}}, true},
    {"only the abbreviation User Def", {{0x4000, "User Def 47"}}, false},
    {"usertype without the blank", {{0x4000, "usertype"}}, false},
    {"Custom stored with every character doubled", {{0x7000, doubled("Custom")}}, true},
    {"accustomed is a false find", {{0x5000, "accustomed to it"}}, true},
    {"ccustom: the second c finds it", {{0x5000, "ccustom"}}, true},
    {"cuustom is no word", {{0x5000, "cuustom"}}, false},
    {"a doubled word completed by the start of the segment",
     {{0xFFF0, doubled("USER DEF")}, {0x0000, doubled("INED")}},
     true},
    {"a doubled word the start of the segment does not complete",
     {{0xFFF0, doubled("USER DEF")}, {0x0000, doubled("AULT")}},
     false},
    {"a word starting at FFF1 is looked at", {{0xFFF1, "custom"}}, true},
    {"a word starting after FFF1 is not", {{0xFFF2, "custom"}}, false},
    {"none of the words", {{0x4000, "Copyright Quorvex BIOS, drive type table"}}, false},
};

TEST(UserType, SearchesTheSystemRomText) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomImage rom;
    for (const Text& t : c.texts) rom.text(t.off, t.text);
    TestPc pc("", with_rom(rom));

    // The words are given in lower case although the ROM text may be in any case. The result is 1
    // or 0, not a count.
    EXPECT_EQ(bt::searchbios("custom", "user type", "user defined", "user-defined"),
              c.found ? 1 : 0);
    // Cleared first, so that a 1 afterwards can only come from findcustom.
    bt::state.foundcustom = 0;
    bt::findcustom();
    EXPECT_EQ(bt::state.foundcustom, c.found ? 1 : 0);
  }
}

// The report names the text at the lowest offset, whichever word and case it is.
TEST(UserType, TheTextNamedIsTheFirstInTheRom) {
  struct Named {
    const char* name;
    std::vector<Text> texts;
    uint16_t off;
    const char* text;
  };
  const Named named[] = {
      {"a later word first", {{0x6000, "custom"}, {0x3000, "USER TYPE"}}, 0x3000, "USER TYPE"},
      {"an upper-case find below a lower-case one",
       {{0x5000, "custom"}, {0x2000, "CUSTOM"}, {0x4000, "user defined"}},
       0x2000,
       "CUSTOM"},
      {"a lower-case find below an upper-case one",
       {{0x8000, "User-Defined"}, {0x7000, "user type"}},
       0x7000,
       "user type"},
  };
  for (const Named& c : named) {
    SCOPED_TRACE(c.name);
    RomImage rom;
    for (const Text& t : c.texts) rom.text(t.off, t.text);
    TestPc pc("", with_rom(rom));
    const auto found = bt::find_custom_text();
    // Ends the test if nothing was found, as the checks below read the result.
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->where.off, c.off);
    EXPECT_STREQ(found->text, c.text);
  }
}

// The system ROM gets no text and the phrase is put in an adapter ROM at segment E000, so a find
// could only come from reading outside F000.
TEST(UserType, OnlyTheSystemRomIsSearched) {
  machine::PcConfig config = with_rom(RomImage());
  config.option_roms.push_back({0xE000, RomImage().text(0x100, "User Defined").bytes()});
  TestPc pc("", std::move(config));
  bt::findcustom();
  EXPECT_EQ(bt::state.foundcustom, 0);
}

}  // namespace
}  // namespace gm::test
