// The BIOS family, recognised from the system ROM's text, and the refusals it leads to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "biostable/biostable.h"
#include "biostable/rom_image.h"
#include "machine/rom.h"
#include "support/harness.h"

namespace gm::test {
namespace {

namespace bt = gm::biostable;

std::string family_of(machine::PcConfig config) {
  TestPc pc("", std::move(config));
  return bt::bios_family().name;
}

TEST(BiosFamily, RecognisedInTheRealImages) {
  GM_NEEDS_TEST_ROMS();
  struct Case {
    const char* file;
    const char* odd;
    const char* family;
  } cases[] = {
      {"award-451g-486.bin", nullptr, "Award 4.50-4.51G"},
      {"award-45-486pci.bin", nullptr, "Award 4.50-4.51G"},
      {"award-286.bin", nullptr, "Award (other than 4.50-4.51G)"},
      {"ami-286.bin", nullptr, "AMI"},
      {"pred1plus.bin", nullptr, "AMI"},
      {"acer-a1g.bin", nullptr, "unknown"},
      {"ibm5170-1984-even.bin", "ibm5170-1984-odd.bin", "unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const machine::RomLoad rom = c.odd == nullptr
                                     ? machine::load_rom(test_rom(c.file))
                                     : machine::load_rom_pair(test_rom(c.file), test_rom(c.odd));
    ASSERT_TRUE(rom) << rom.error().message();
    machine::PcConfig config;
    config.system_rom = *rom;
    EXPECT_EQ(family_of(std::move(config)), c.family);
  }
  EXPECT_EQ(family_of({}), "unknown");  // the built-in AT compatible
}

// The text is read as the user-type search reads it: in any case, stored with every character
// twice, in segment F000 only; the first family of the table with a text in the ROM wins.
TEST(BiosFamily, ReadFromTheTextAsTheUserTypeSearchReadsIt) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::size_t, std::string>> texts;
    const char* family;
  } cases[] = {
      {"any case", {{0x8000, "AMERICAN MEGATRENDS INC."}}, "AMI"},
      {"every character twice", {{0x100, "AAMMEERRIICCAANN  MMEEGGAATTRREENNDDSS"}}, "AMI"},
      {"4.50G", {{0xE061, "Award Modular BIOS v4.50G, An Energy Star Ally"}}, "Award 4.50-4.51G"},
      {"4.51G before the Award copyright",
       {{0x10, "Award Software Inc."}, {0xE061, "Award Modular BIOS v4.51G"}},
       "Award 4.50-4.51G"},
      {"4.51PG is not 4.51G",
       {{0x10, "Award Software Inc."}, {0xE061, "Award Modular BIOS v4.51PG"}},
       "Award (other than 4.50-4.51G)"},
      {"a word cut short", {{0x100, "American Megatrend"}}, "unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RomImage rom;
    for (const auto& [off, text] : c.texts) rom.text(off, text);
    EXPECT_EQ(family_of(with_rom(rom)), c.family);
  }
  // An adapter ROM's text in E000 is not the system BIOS's.
  machine::PcConfig config = with_rom(RomImage());
  std::vector<uint8_t> adapter(0x2000, 0xFF);
  const std::string ami = "American Megatrends";
  std::copy(ami.begin(), ami.end(), adapter.begin() + 0x40);
  config.option_roms.push_back({0xE000, adapter});
  EXPECT_EQ(family_of(std::move(config)), "unknown");
}

}  // namespace
}  // namespace gm::test
