// The report agrees with the screens: on the built-in machine, Debian's seabios image and the
// real images, the system check, the BIOS listing file and the browser show the same class,
// date, user-type answer, table, best types, features and custom translations as
// report::analyse finds.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "machine/rom.h"
#include "report/report.h"
#include "shell/run.h"
#include "support/files.h"
#include "support/harness.h"

namespace gm::report {
namespace {

using test::TempDir;
using test::TestPc;

struct Machine {
  std::string name;
  std::vector<uint8_t> rom;  // empty: built-in
};

std::vector<Machine> machines() {
  std::vector<Machine> list{{"built-in", {}}};
  if (std::filesystem::exists("/usr/share/seabios/bios.bin"))
    list.push_back({"seabios", test::read_bytes("/usr/share/seabios/bios.bin")});
  if (test::test_roms_missing()) return list;
  for (const auto& e : std::filesystem::directory_iterator(test::test_roms_dir())) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() != ".bin" || name.find("-odd") != std::string::npos) continue;
    const auto even = name.find("-even");
    if (even == std::string::npos) {
      list.push_back({name, test::read_bytes(e.path().string())});
      continue;
    }
    std::string odd = name;
    odd.replace(even, 5, "-odd");
    auto r = machine::load_rom_pair(e.path().string(), test::test_rom(odd));
    list.push_back({name, r.value()});
  }
  return list;
}

machine::PcConfig config(const Machine& m) {
  machine::PcConfig c;
  c.system_rom = m.rom;
  return c;
}

std::string trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

// The screen's row that holds text, or an empty string.
std::string row_with(TestPc& t, const std::string& text) {
  for (int r = 0; r < 25; ++r)
    if (t.row(r).find(text) != std::string::npos) return t.row(r);
  return {};
}

// The rows of the BIOS listing file: "type cyls heads wpc lzone spt" of each listed type.
std::vector<std::string> listing_rows(const std::string& file) {
  std::vector<std::string> rows;
  std::istringstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    int n, c, h, w, lz, s;
    if (words >> n >> c >> h >> w >> lz >> s) {
      std::ostringstream o;
      o << n << ' ' << c << ' ' << h << ' ' << w << ' ' << lz << ' ' << s;
      rows.push_back(o.str());
    }
  }
  return rows;
}

std::vector<std::string> machine_names() {
  std::vector<std::string> names;
  for (const Machine& m : machines()) names.push_back(m.name);
  return names;
}

class ReportAgreesWithScreens : public testing::TestWithParam<std::string> {};

TEST_P(ReportAgreesWithScreens, OnTheMachine) {
  for (const Machine& m : machines()) {
    if (m.name != GetParam()) continue;
    Analysis a;
    {
      TestPc t("", config(m));
      const Result r = analyse(Request{});
      ASSERT_EQ(r.error, "");
      a = r.analysis;
    }

    // The system check.
    TestPc check("cc", config(m));
    check.run(shell::main);
    const std::string type_row = row_with(check, "Computer type -");
    EXPECT_NE(type_row.find(a.probe.class_text), std::string::npos) << check.dump();
    const std::string date_row = row_with(check, "BIOS date");
    if (a.probe.dated) {
      EXPECT_NE(date_row.find(std::string("BIOS date  ") + a.probe.date), std::string::npos);
    } else {
      EXPECT_EQ(date_row, "");
    }
    if (a.at_class) {
      const std::string custom = row_with(check, "Searching for 'Custom'");
      EXPECT_NE(custom.find(a.custom ? "Detected!" : "NOT FOUND!"), std::string::npos) << custom;
    }

    // The BIOS listing file, after o on a machine that is not taken for an AT: the report
    // shows no table there, so only the AT machines are compared.
    TempDir dir;
    TestPc listing("ccc23types.txt<Enter>", test::files_in(dir, m.rom));
    listing.run(shell::main);
    std::vector<std::string> expected;
    for (const ListedType& t : a.types) {
      std::ostringstream o;
      o << t.type << ' ' << t.entry.cyls << ' ' << int{t.entry.heads} << ' ' << t.entry.wpc << ' '
        << t.entry.lzone << ' ' << int{t.entry.spt};
      expected.push_back(o.str());
    }
    EXPECT_EQ(listing_rows(test::slurp(dir.file("types.txt"))), expected);

    // The browser, model by model: the BEST TYPE row.
    ASSERT_EQ(a.answers.size(), static_cast<std::size_t>(catalogue::numdrives));
    std::string keys = "ccc1";
    for (int i = 0; i < catalogue::numdrives; ++i, keys += "<Down>") {
      TestPc b(keys, config(m));
      b.run(shell::main);
      const Answer& ans = a.answers[static_cast<std::size_t>(i)];
      SCOPED_TRACE(testing::Message() << "model " << i << " " << ans.model << ans.brenmoor);
      // The feature the browser shows, and the custom translation it shows for an AT-bus
      // drive, which the report gives where the BIOS offers a user-definable type.
      EXPECT_EQ(trim(b.text(24, 16, 17)), ans.feature);
      const std::string custom_row = trim(b.text(15, 22, 59));
      EXPECT_EQ(ans.custom.has_value(), a.custom.has_value() && !custom_row.empty()) << custom_row;
      if (ans.custom) {
        std::istringstream words(custom_row);
        int cyls = 0, heads = 0, wpc = 0, lzone = 0, spt = 0;
        words >> cyls >> heads >> wpc >> lzone >> spt;
        EXPECT_EQ(cyls, ans.custom->cyls) << custom_row;
        EXPECT_EQ(heads, ans.custom->heads) << custom_row;
        EXPECT_EQ(spt, ans.custom->spt) << custom_row;
      }
      const std::string shown = trim(b.text(12, 23, 61));
      switch (ans.rule) {
        case biostable::TypeRule::scsi:
          EXPECT_EQ(shown, "SET TO TYPE 0 OR NOT INSTALLED!");
          break;
        case biostable::TypeRule::xt_bus:
          EXPECT_EQ(shown, "");
          break;
        case biostable::TypeRule::search:
          if (ans.type == 0) {
            EXPECT_EQ(shown, "No Acceptable Drive Type Found!!");
          } else {
            std::istringstream words(shown);
            int type = 0, cyls = 0;
            words >> type >> cyls;
            EXPECT_EQ(type, ans.type) << shown;
            EXPECT_EQ(cyls, static_cast<uint16_t>(ans.entry.cyls)) << shown;
          }
          break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Machines, ReportAgreesWithScreens, testing::ValuesIn(machine_names()),
                         [](const testing::TestParamInfo<std::string>& p) {
                           std::string name;
                           for (char c : p.param)
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
}  // namespace gm::report
