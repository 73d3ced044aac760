// The catalogue table against the rules its rows must keep: categories as the browser names
// them, value ranges, custom geometries, flags, row order and the numbering scheme.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "shell/run.h"

namespace gm::catalogue {
namespace {

std::string label() {
  if (state.ide == 1 && state.embxt != 1) return "AT-BUS";
  if (state.esdi == 1) return "ESDI";
  if (state.scsi == 1 && state.scsi_2 != 1) return "SCSI";
  if (state.scsi == 1 && state.scsi_2 == 1) return "SCSI-2";
  if (state.mfm == 1) return "MFM";
  if (state.rll == 1) return "RLL";
  if (state.embxt == 1 && state.ide != 1) return "XT-BUS";
  if (state.embxt == 1 && state.ide == 1) return "AT-BUS or XT-BUS";
  return "";
}

std::string form() {
  std::string f = state.s2_12 == 1   ? "2.5"
                  : state.s3_12 == 1 ? "3.5"
                  : state.s5_14 == 1 ? "5.25"
                                     : "";
  f += state.s1_height == 1     ? " 1in"
       : state.half_height == 1 ? " half"
       : state.full_height == 1 ? " full"
                                : "";
  return f;
}

struct RowLabels {
  std::string label, form;
  bool ide = false;
};

// Decodes rec as the browser does: work copy of eight blanks, then the code (or the old
// number for a row without one), flags cleared, what_interface.
RowLabels browser_decode(const drive_rec& rec) {
  shell::reset_program_state();
  state.dtptr = &rec;
  std::memset(state.tstmodel, ' ', 8);
  std::strcpy(state.tstmodel, std::strcmp(rec.model, "----") == 0 ? rec.oldmodel : rec.model);
  what_interface(state.tstmodel);
  RowLabels d{label(), form(), state.ide == 1};
  shell::reset_program_state();
  return d;
}

bool no_code(const drive_rec& rec) { return std::strcmp(rec.model, "----") == 0; }

// The multi-byte fields of a record, copied out of the packed layout so that they can be
// bound to references.
struct Fields {
  int cyls, heads, wpc, lzone, spt, ccyls, cheads, cwpc, clzone, cspt;
};
Fields fields(const drive_rec& r) {
  return {r.cyls, r.heads, r.wpc, r.lzone, r.spt, r.ccyls, r.cheads, r.cwpc, r.clzone, r.cspt};
}

// The leading digits of a code, or of an old number before its dash.
std::string number_of(const char* s) { return std::string(s, std::strspn(s, "0123456789")); }

// Approximate unformatted megabytes the number states: the digits after the first of a
// code, the digits after the dash of an old number.
int unformatted_mb(const drive_rec& rec) {
  if (no_code(rec)) return std::atoi(std::strchr(rec.oldmodel, '-') + 1);
  return std::atoi(number_of(rec.model).c_str() + 1);
}

std::string row_name(int i) {
  const drive_rec& r = drivetype[i];
  return "row " + std::to_string(i) + " QX" + r.model + " " + r.oldmodel;
}

class CatalogueTable : public ::testing::Test {
 protected:
  void TearDown() override { shell::reset_program_state(); }
};

TEST_F(CatalogueTable, RowsInUseAndEmptySlots) {
  ASSERT_EQ(numdrives, 187);
  const drive_rec empty{};
  for (int i = 0; i < max_drives; ++i) {
    SCOPED_TRACE(row_name(i));
    const bool zero = std::memcmp(&drivetype[i], &empty, sizeof empty) == 0;
    EXPECT_EQ(zero, i >= numdrives);
    if (i < numdrives) {
      EXPECT_NE(drivetype[i].model[0], '\0');
    }
  }
}

TEST_F(CatalogueTable, CategoriesAsTheBrowserNamesThem) {
  std::map<std::string, int> labels;
  int codeless = 0, zoned = 0, novell = 0, q2 = 0;
  for (int i = 0; i < numdrives; ++i) {
    const drive_rec& r = drivetype[i];
    ++labels[browser_decode(r).label];
    codeless += no_code(r);
    zoned += r.zone_mark == '*';
    novell += r.novell_cert;
    q2 += r.quorvex2;
  }
  const std::map<std::string, int> expected = {
      {"SCSI", 67}, {"SCSI-2", 10}, {"MFM", 40},   {"RLL", 16},
      {"ESDI", 22}, {"AT-BUS", 28}, {"XT-BUS", 2}, {"AT-BUS or XT-BUS", 2},
  };
  EXPECT_EQ(labels, expected);
  EXPECT_EQ(codeless, 28);
  EXPECT_EQ(zoned, 44);
  EXPECT_EQ(novell, 16);
  EXPECT_EQ(q2, 123);
}

// Every row decoded as a value, as the browser's decoding leaves the flags.
TEST_F(CatalogueTable, RowDecodingAsAValue) {
  for (int i = 0; i < numdrives; ++i) {
    SCOPED_TRACE(row_name(i));
    const drive_rec& r = drivetype[i];
    shell::reset_program_state();
    state.dtptr = &r;
    std::memset(state.tstmodel, ' ', 8);
    std::strcpy(state.tstmodel, no_code(r) ? r.oldmodel : r.model);
    what_interface(state.tstmodel);
    EXPECT_TRUE(decode(r) == decoded_flags());
  }
}

TEST_F(CatalogueTable, FieldsWithinTheirRanges) {
  for (int i = 0; i < numdrives; ++i) {
    SCOPED_TRACE(row_name(i));
    const drive_rec& r = drivetype[i];
    const RowLabels d = browser_decode(r);
    const Fields f = fields(r);
    // Strings: terminated and padded with NULs, at most 7 and 10 characters in use.
    for (const char* s : {r.model, r.oldmodel}) {
      const std::size_t len = strnlen(s, 12);
      ASSERT_LT(len, 12u);
      EXPECT_EQ(std::string(s + len, 12 - len), std::string(12 - len, '\0'));
    }
    EXPECT_LE(std::strlen(r.model), 7u);
    EXPECT_LE(std::strlen(r.oldmodel), 10u);

    EXPECT_GE(f.cyls, 153);
    EXPECT_LE(f.cyls, 2107);
    EXPECT_GE(f.heads, 2);
    EXPECT_LE(f.heads, 17);
    EXPECT_GE(f.spt, 17);
    EXPECT_LE(f.spt, 87);
    EXPECT_TRUE(f.wpc == -1 || f.wpc == 0 || f.wpc == 128 || f.wpc == 300) << f.wpc;
    EXPECT_GE(f.lzone, f.cyls - 1);
    EXPECT_EQ(r.reserved, 0);
    EXPECT_TRUE(r.zone_mark == '*' || r.zone_mark == ' ') << int{r.zone_mark};
    EXPECT_LE(r.novell_cert, 1);
    EXPECT_LE(r.quorvex2, 1);
    EXPECT_LE(r.scsi_2, 1);
    EXPECT_LE(r.xlate_class, 3);

    // Only AT-bus rows carry a translation class; only SCSI rows the SCSI-2 flag; zone bit
    // recording only on SCSI and AT-bus drives.
    if (!d.ide) {
      EXPECT_EQ(r.xlate_class, 0);
    }
    if (r.scsi_2 == 1) {
      EXPECT_EQ(d.label, "SCSI-2");
    }
    if (r.zone_mark == '*') {
      EXPECT_TRUE(d.label == "AT-BUS" || d.label.starts_with("SCSI"));
    }
  }
}

TEST_F(CatalogueTable, CustomGeometryExactlyOnAtBusRows) {
  for (int i = 0; i < numdrives; ++i) {
    SCOPED_TRACE(row_name(i));
    const drive_rec& r = drivetype[i];
    const RowLabels d = browser_decode(r);
    const Fields f = fields(r);
    state.dtptr = &r;
    calc_params();
    EXPECT_GT(state.lbas, 0.0f);
    if (!d.ide) {
      EXPECT_EQ(f.ccyls | f.cheads | f.cwpc | f.clzone | f.cspt, 0);
      EXPECT_EQ(state.clbas, 0.0f);
      continue;
    }
    EXPECT_GE(f.ccyls, 1);
    EXPECT_LE(f.ccyls, 1024);
    EXPECT_GE(f.cheads, 4);
    EXPECT_LE(f.cheads, 16);
    EXPECT_GE(f.cspt, 17);
    EXPECT_LE(f.cspt, 62);
    EXPECT_EQ(f.cwpc, f.ccyls);
    EXPECT_EQ(f.clzone, f.ccyls);
    EXPECT_GT(state.clbas, 0.0f);
    EXPECT_LE(state.clbas, state.lbas);
  }
}

// Rows of one code must look different somewhere a user sees: in the old number, the Novell
// certification, the SCSI-2 interface or the zone mark. A difference in the translation class
// alone shows nowhere.
TEST_F(CatalogueTable, RowsOfOneCodeDifferInWhatTheScreensShow) {
  const auto shown = [](const drive_rec& r) {
    return std::string(r.oldmodel) + "/" + std::to_string(r.novell_cert) + "/" +
           std::to_string(r.scsi_2) + "/" + r.zone_mark;
  };
  std::map<std::string, int> first;  // code and what is shown -> first row
  for (int i = 0; i < numdrives; ++i) {
    SCOPED_TRACE(row_name(i));
    const auto [it, inserted] =
        first.emplace(std::string(drivetype[i].model) + " " + shown(drivetype[i]), i);
    EXPECT_TRUE(inserted) << "looks the same as " << row_name(it->second);
  }
}

// An AT-bus row's translation class must admit its own translation, or the best-type search
// can never offer a type like it: class 1 asks for 17 sectors per track, class 2 for 17 sectors
// and 8 heads.
TEST_F(CatalogueTable, TranslationClassesAdmitTheRowsOwnTranslation) {
  for (int i = 0; i < numdrives; ++i) {
    SCOPED_TRACE(row_name(i));
    const drive_rec& r = drivetype[i];
    if (r.xlate_class == 1 || r.xlate_class == 2) {
      EXPECT_EQ(r.cspt, 17);
    }
    if (r.xlate_class == 2) {
      EXPECT_EQ(r.cheads, 8);
    }
  }
}

TEST_F(CatalogueTable, RowOrder) {
  // Rows without a code come last, in the order of their old numbers.
  int first_codeless = numdrives;
  for (int i = 0; i < numdrives; ++i) {
    SCOPED_TRACE(row_name(i));
    if (no_code(drivetype[i])) {
      first_codeless = std::min(first_codeless, i);
    } else {
      EXPECT_EQ(first_codeless, numdrives) << "a row with a code after one without";
    }
    if (i > first_codeless) {
      EXPECT_LT(std::strcmp(drivetype[i - 1].oldmodel, drivetype[i].oldmodel), 0);
    }
  }
  // All variants of one model number lie next to each other.
  std::map<std::string, int> last_seen;
  for (int i = 0; i < first_codeless; ++i) {
    SCOPED_TRACE(row_name(i));
    const std::string number = number_of(drivetype[i].model);
    const auto it = last_seen.find(number);
    if (it != last_seen.end()) {
      EXPECT_EQ(it->second, i - 1) << "variants of " << number << " apart";
    }
    last_seen[number] = i;
  }
}

// What a code's letters may say for each interface.
const std::map<std::string, std::regex>& code_patterns() {
  static const std::map<std::string, std::regex> patterns = {
      {"SCSI", std::regex("^[12345][0-9]{2,4}n[vms]?(-[0-9])?$")},
      {"SCSI-2", std::regex("^[12345][0-9]{2,4}n[vms]?(-[0-9])?$")},
      {"AT-BUS", std::regex("^[1239][0-9]{2,4}a(-[0-9])?$")},
      {"AT-BUS or XT-BUS", std::regex("^3[0-9]{2}a/x$")},
      {"XT-BUS", std::regex("^3[0-9]{2}x$")},
      {"ESDI", std::regex("^[245][0-9]{2,4}e$")},
      {"RLL", std::regex("^[245][0-9]{2,4}rp?$")},
      {"MFM", std::regex("^[245][0-9]{2,4}p?$")},
  };
  return patterns;
}

TEST_F(CatalogueTable, NumbersFollowTheNumberingScheme) {
  const std::regex old_number("^9[0-9]{4}-[0-9]{2,3}[bcd]?$");
  for (int i = 0; i < numdrives; ++i) {
    SCOPED_TRACE(row_name(i));
    const drive_rec& r = drivetype[i];
    const RowLabels d = browser_decode(r);
    const Fields f = fields(r);
    if (!no_code(r)) {
      EXPECT_TRUE(std::regex_match(r.model, code_patterns().at(d.label))) << d.label;
    }
    if (r.oldmodel[0] != '\0') {
      EXPECT_TRUE(std::regex_match(r.oldmodel, old_number));
    }

    // Formatted capacity a little below the unformatted megabytes of the number.
    const double formatted = megabytes(total_sectors(f.cyls, f.heads, f.spt));
    const int unformatted = unformatted_mb(r);
    EXPECT_LT(formatted, unformatted);
    EXPECT_GE(formatted, 0.75 * unformatted);

    // A code with a p asks for write precompensation, so it names a cylinder.
    if (!no_code(r) && r.model[std::strlen(r.model) - 1] == 'p') {
      EXPECT_NE(f.wpc, -1);
    }

    // Drives of the day: MFM, RLL and ESDI on 5.25-inch drives at their sector counts, AT
    // and XT-bus drives no larger than 3.5 inches; every drive has a form factor.
    EXPECT_NE(d.form, "");
    if (d.label == "MFM") {
      EXPECT_EQ(f.spt, 17);
    }
    if (d.label == "RLL") {
      EXPECT_EQ(f.spt, 26);
    }
    if (d.label == "ESDI") {
      EXPECT_TRUE(f.spt >= 34 && f.spt <= 54) << f.spt;
    }
    if (d.label == "MFM" || d.label == "RLL" || d.label == "ESDI") {
      EXPECT_TRUE(d.form.starts_with("5.25")) << d.form;
    }
    if (d.label.find("BUS") != std::string::npos) {
      EXPECT_FALSE(d.form.starts_with("5.25"));
    }

    // A code that carries its old number: both numbers tell the same size, form factor
    // and interface.
    if (!no_code(r) && r.oldmodel[0] != '\0') {
      drive_rec as_old = r;
      std::strcpy(as_old.model, "----");
      const RowLabels o = browser_decode(as_old);
      EXPECT_EQ(o.form, d.form);
      EXPECT_EQ(o.label, d.label);
      EXPECT_EQ(std::atoi(std::strchr(r.oldmodel, '-') + 1), unformatted);
    }
  }
}

}  // namespace
}  // namespace gm::catalogue
