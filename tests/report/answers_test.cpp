// What the answers add to the screens' facts: which table entries are real drive types, the
// machine class as a stable name, and the rows of one model code told apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "machine/disk_entry.h"
#include "machine/rom.h"
#include "report/report.h"
#include "support/files.h"
#include "support/harness.h"

namespace gm::report {
namespace {

// Type 3 of the built-in table given each geometry: real only where a drive could have it.
TEST(RealType, EmptyEntriesAndGeometriesNoDriveHasAreNotReal) {
  struct Case {
    int cyls, heads, spt;
    bool real;
  } cases[] = {
      {306, 4, 17, true},    {4096, 16, 63, true},  {1, 1, 1, true},    {0, 0, 0, false},
      {0, 4, 17, false},     {306, 0, 17, false},   {306, 4, 0, false}, {4097, 16, 63, false},
      {1024, 17, 17, false}, {1024, 16, 64, false}, {-1, 4, 17, false},  // 65535 cylinders
  };
  constexpr uint16_t kType1 = 0xE401;  // where the built-in table starts
  for (const Case& c : cases) {
    machine::DiskEntry e;
    e.cyls = static_cast<int16_t>(c.cyls);
    e.heads = static_cast<uint8_t>(c.heads);
    e.spt = static_cast<uint8_t>(c.spt);
    std::vector<uint8_t> rom = machine::builtin_rom();
    const auto bytes = machine::encode_disk_entry(e);
    std::copy(bytes.begin(), bytes.end(), rom.begin() + machine::disk_entry_offset(kType1, 3));
    machine::PcConfig config;
    config.system_rom = std::move(rom);
    test::TestPc t("", std::move(config));
    const Analysis a = analyse(Request{}).analysis;
    bool listed_real = false;
    for (const ListedType& l : a.types)
      if (l.type == 3) listed_real = l.real;
    EXPECT_EQ(listed_real, c.real) << c.cyls << "/" << c.heads << "/" << c.spt;
  }
}

std::vector<uint8_t> ibm_at() {
  return machine::load_rom_pair(test::test_rom("ibm5170-1984-even.bin"),
                                test::test_rom("ibm5170-1984-odd.bin"))
      .value();
}

// The 1984 IBM AT's table runs to 50 entries by the walk's rules; only types 1 to 14 are drives.
TEST(RealType, TheIbmAtHasFourteenRealTypesOfFifty) {
  if (test::test_roms_missing()) GTEST_SKIP() << "no real images";
  machine::PcConfig config;
  config.system_rom = ibm_at();
  test::TestPc t("", std::move(config));
  const Analysis a = analyse(Request{}).analysis;
  EXPECT_EQ(a.num_types, 50);
  std::vector<int> real;
  for (const ListedType& l : a.types)
    if (l.real) real.push_back(l.type);
  EXPECT_EQ(real, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(a.real_types, 14);
  // Counted without the types listed too (as scan's table does).
  Request count_only;
  count_only.types = false;
  count_only.best = false;
  EXPECT_EQ(analyse(count_only).analysis.real_types, 14);
}

std::vector<uint8_t> ibm_pc_xt() { return test::read_bytes(test::test_rom("ibm5160-1982.bin")); }

TEST(ClassId, EachClassOfMachine) {
  struct Case {
    const char* what;
    std::vector<uint8_t> (*rom)();  // nullptr: built-in
    const char* id;
  } cases[] = {
      {"built-in", nullptr, "at"},
      {"IBM AT", ibm_at, "at"},
      {"IBM PC XT", ibm_pc_xt, "xt"},
      {"IBM PS/2 model 30",
       [] {
         return machine::load_rom_pair(test::test_rom("ibm-ps2-m30-even.bin"),
                                       test::test_rom("ibm-ps2-m30-odd.bin"))
             .value();
       },
       "ps2"},
      {"model byte 7C",
       [] {
         std::vector<uint8_t> rom = ibm_pc_xt();  // without the configuration service
         rom[rom.size() - 2] = 0x7C;              // F000:FFFE
         return rom;
       },
       "unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    machine::PcConfig config;
    if (c.rom) {
      if (test::test_roms_missing()) continue;
      config.system_rom = c.rom();
    }
    test::TestPc t("", std::move(config));
    EXPECT_STREQ(class_id(analyse(Request{}).analysis.probe), c.id);
  }
}

// 1240a, 1240n and 1425n are catalogue rows twice each, the same but for the Novell
// certification: their answers say which is which. The custom translation comes with the
// answer where the BIOS offers a user-definable type, and only there.
TEST(Answers, RowsOfOneCodeToldApartAndTheCustomTranslation) {
  for (const char* code : {"1240a", "1240n", "1425n"}) {
    test::TestPc t("", machine::PcConfig{});
    Request r;
    r.model = code;
    const Analysis a = analyse(r).analysis;
    ASSERT_EQ(a.answers.size(), 2u) << code;
    EXPECT_EQ(a.answers[0].feature, "");
    EXPECT_EQ(a.answers[1].feature, "Novell Certified");
  }
  test::TestPc builtin("", machine::PcConfig{});
  Request r;
  r.model = "1240a";
  const Analysis a = analyse(r).analysis;
  ASSERT_TRUE(a.custom.has_value());
  ASSERT_TRUE(a.answers[0].custom.has_value());
  EXPECT_EQ(a.answers[0].custom->cyls, 1024);
  EXPECT_EQ(a.answers[0].custom->heads, 8);
  EXPECT_EQ(a.answers[0].custom->spt, 48);
  const std::string text = report::text(a, r, Source{"built-in", {}, {}, ""});
  EXPECT_NE(text.find("user-definable type with the custom translation 1024/8/48 (201.33 MB)"),
            std::string::npos)
      << text;
  // The answer comes first.
  EXPECT_EQ(text.rfind("Best standard type for the model 1240a\n", 0), 0u) << text;

  if (test::test_roms_missing()) return;
  machine::PcConfig config;
  config.system_rom = ibm_at();  // no user-definable type
  test::TestPc at("", std::move(config));
  const Analysis none = analyse(r).analysis;
  EXPECT_FALSE(none.custom.has_value());
  EXPECT_FALSE(none.answers[0].custom.has_value());
}

}  // namespace
}  // namespace gm::report
