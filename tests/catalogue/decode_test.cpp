// The model-number decoder: each case decodes one string against a small record and lists
// every flag it must leave set; all other flags must stay 0.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "catalogue/catalogue.h"
#include "shell/run.h"

namespace gm::catalogue {
namespace {

// Names of the decode flags that are set.
std::string set_flags() {
  const std::pair<const char*, int> flags[] = {
      {"ide", state.ide},
      {"embxt", state.embxt},
      {"scsi", state.scsi},
      {"scsi_2", state.scsi_2},
      {"esdi", state.esdi},
      {"mfm", state.mfm},
      {"rll", state.rll},
      {"wpcreq", state.wpcreq},
      {"novell_cert", state.novell_cert},
      {"netware_rdy", state.netware_rdy},
      {"mac", state.mac},
      {"sync", state.sync},
      {"zbr", state.zbr},
      {"quorvex2", state.quorvex2},
      {"s2_12", state.s2_12},
      {"s3_12", state.s3_12},
      {"s5_14", state.s5_14},
      {"s1_height", state.s1_height},
      {"half_height", state.half_height},
      {"full_height", state.full_height},
  };
  std::string out;
  for (const auto& [name, value] : flags) {
    if (value == 0) continue;
    if (value != 1) return std::string(name) + "=" + std::to_string(value);
    out += out.empty() ? "" : " ";
    out += name;
  }
  return out;
}

struct Case {
  const char* input;
  const char* expected;                // flags left set, in the order set_flags lists them
  const char* record_model = "3144a";  // "----" makes the input an old number
  int spt = 17;
  const char* left = nullptr;  // the string after decoding, when the decoder shortens it
};

void run_cases(const Case* cases, std::size_t n, const drive_rec& base) {
  for (std::size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string("input \"") + c.input + "\" record " + c.record_model);
    shell::reset_program_state();
    drive_rec rec = base;
    std::strncpy(rec.model, c.record_model, sizeof rec.model - 1);
    rec.spt = static_cast<uint8_t>(c.spt);
    state.dtptr = &rec;
    std::strncpy(state.tstmodel, c.input, sizeof state.tstmodel - 1);
    what_interface(state.tstmodel);
    EXPECT_EQ(set_flags(), c.expected);
    EXPECT_STREQ(state.tstmodel, c.left != nullptr ? c.left : c.input);
    // The value holds the same flags and writes none of them.
    const Decoded flags = decoded_flags();
    const std::string left = state.tstmodel;
    shell::reset_program_state();
    EXPECT_TRUE(decode_model(left.c_str(), rec) == flags);
    EXPECT_EQ(set_flags(), "");
  }
}

TEST(WhatInterface, InterfaceFromSuffixLetters) {
  const Case cases[] = {
      {"3144n", "scsi s3_12 s1_height"},
      {"2182n-1", "scsi s5_14 half_height"},  // n third from the end
      {"2051n-0", "scsi s5_14 half_height"},
      {"1240nv", "scsi netware_rdy s3_12 half_height"},
      {"1330nm", "scsi mac s3_12 half_height"},
      {"4380ns", "scsi sync s5_14 full_height"},
      {"3144a", "ide s3_12 s1_height"},
      {"1120a-1", "ide s3_12 half_height"},  // a third from the end
      {"351a/x", "ide embxt s3_12 s1_height"},
      {"351x", "embxt s3_12 s1_height"},  // neither mfm nor rll
      {"2110e", "esdi s5_14 half_height"},
      {"2025", "mfm s5_14 half_height"},
      {"4096p", "mfm wpcreq s5_14 full_height"},
      {"4144rp", "rll wpcreq s5_14 full_height", "3144a", 26},
      {"2038r", "rll s5_14 half_height", "3144a", 26},
      {"2038r", "mfm s5_14 half_height"},  // 17 sectors decide, not the letter
      {"3120x", "mfm s3_12 s1_height"},    // x only counts in the fourth or sixth place
      {"9080a", "ide s2_12"},
      {"5112", "mfm s5_14 full_height"},
      {"3144N", "scsi s3_12 s1_height"},  // letters in either case
      {"2110E", "esdi s5_14 half_height"},
      {"351A/X", "ide embxt s3_12 s1_height"},
      {"", "mfm"},
      {"n", "scsi"},
  };
  run_cases(cases, std::size(cases), drive_rec{});
}

TEST(WhatInterface, ScsiCodesNeverGetOtherInterfaces) {
  const Case cases[] = {
      {"380apen", "scsi s3_12 s1_height"},
      {"351xpen", "scsi s3_12 s1_height"},
      {"2080enp", "scsi s5_14 half_height"},  // p last but SCSI: no wpcreq
      {"3a0x-n1", "scsi s3_12 s1_height"},
  };
  run_cases(cases, std::size(cases), drive_rec{});
}

TEST(WhatInterface, FormFactorDigits) {
  const Case cases[] = {
      {"1240n", "scsi s3_12 half_height"},
      {"2240n", "scsi s5_14 half_height"},
      {"3240n", "scsi s3_12 s1_height"},
      {"4240n", "scsi s5_14 full_height"},
      {"5240n", "scsi s5_14 full_height"},
      {"9240n", "scsi s2_12"},
      {"6080a", "ide"},
      {"7120n", "scsi"},
      {"8051", "mfm"},
      {"0051", "mfm"},
  };
  run_cases(cases, std::size(cases), drive_rec{});
}

TEST(WhatInterface, OldNumbersOfRowsWithoutCode) {
  const Case cases[] = {
      {"94171-344", "scsi s5_14 full_height", "----"},
      {"94241-155", "scsi s5_14 half_height", "----"},
      {"94354-105", "ide s3_12 half_height", "----"},
      {"94246-130", "esdi s5_14 half_height", "----"},
      {"94155-86", "mfm s5_14 full_height", "----"},
      {"94155-86b", "rll s5_14 full_height", "----", 26},
      {"94405-20", "mfm", "----"},  // an unknown size digit
      // With a code in the record the first digit gives the form factor, but the
      // fifth digit of a number beginning with 9 still names the interface.
      {"94364-210", "ide s2_12", "9080a"},
  };
  run_cases(cases, std::size(cases), drive_rec{});
}

TEST(WhatInterface, PrefixIsDroppedAndTheRestCut) {
  const Case cases[] = {
      {"QX3144a", "ide s3_12 s1_height", "3144a", 17, "3144a"},
      {"qx2080n", "scsi s5_14 half_height", "3144a", 17, "2080n"},
      {"Qx4096p", "mfm wpcreq s5_14 full_height", "3144a", 17, "4096p"},
      {"qX380a-1", "ide s3_12 s1_height", "3144a", 17, "380a-1"},
      // Cut to 8 after the prefix: the trailing n no longer makes it SCSI.
      {"QX4182e-x1n", "rll s5_14 full_height", "3144a", 35, "4182e-x1"},
      {"QX", "mfm", "3144a", 17, ""},
      {"xq3144a", "ide", "3144a", 17, nullptr},  // only "QX" is a prefix: no form factor
  };
  run_cases(cases, std::size(cases), drive_rec{});
}

TEST(WhatInterface, RecordFlags) {
  drive_rec rec{};
  rec.novell_cert = 1;
  rec.quorvex2 = 1;
  rec.zone_mark = '*';
  rec.scsi_2 = 1;
  const Case flagged[] = {
      {"1425n", "scsi scsi_2 novell_cert zbr quorvex2 s3_12 half_height"},
      // scsi_2 is only taken for SCSI drives
      {"1120a", "ide novell_cert zbr quorvex2 s3_12 half_height"},
  };
  run_cases(flagged, std::size(flagged), rec);

  rec = drive_rec{};
  rec.zone_mark = ' ';
  rec.novell_cert = 2;  // only 1 counts
  const Case plain[] = {{"1425n", "scsi s3_12 half_height"}};
  run_cases(plain, std::size(plain), rec);
}

TEST(ResetState, PutsEveryGlobalBackAsAtLoad) {
  static const drive_rec rec{};
  state.dtptr = &rec;
  std::strcpy(state.tstmodel, "3144a");
  for (int16_t* f : {&state.ide, &state.embxt, &state.scsi, &state.esdi, &state.mfm, &state.rll,
                     &state.wpcreq, &state.novell_cert, &state.netware_rdy, &state.mac, &state.sync,
                     &state.zbr, &state.quorvex2, &state.s2_12, &state.s3_12, &state.s5_14,
                     &state.s1_height, &state.half_height, &state.full_height})
    *f = 1;
  state.scsi_2 = 1;
  state.lbas = state.meg = state.clbas = state.cmeg = state.drivelbas = state.bestlbas = 1.0f;

  shell::reset_program_state();

  EXPECT_EQ(state.dtptr, nullptr);
  EXPECT_EQ(std::string(state.tstmodel, sizeof state.tstmodel),
            std::string(sizeof state.tstmodel, '\0'));
  EXPECT_EQ(set_flags(), "");
  for (float v :
       {state.lbas, state.meg, state.clbas, state.cmeg, state.drivelbas, state.bestlbas}) {
    EXPECT_EQ(v, 0.0f);
  }
}

// The browser's fields of the model box, for each interface and feature.
TEST(WhatInterface, FieldsOfTheModelBox) {
  const auto with = [](std::initializer_list<bool Decoded::*> flags) {
    Decoded d;
    for (bool Decoded::*f : flags) d.*f = true;
    return d;
  };
  const struct {
    Decoded d;
    const char* interface;
    const char* feature;
  } fields[] = {
      {with({&Decoded::ide}), "       AT-BUS     ", "                 "},
      {with({&Decoded::ide, &Decoded::embxt, &Decoded::wpcreq}), "  AT-BUS or XT-BUS",
       "   WPC Required  "},
      {with({&Decoded::embxt}), "       XT-BUS     ", "                 "},
      {with({&Decoded::scsi, &Decoded::netware_rdy}), "        SCSI      ", "  Netware Ready  "},
      {with({&Decoded::scsi, &Decoded::scsi_2, &Decoded::novell_cert, &Decoded::mac}),
       "       SCSI-2      ", " Novell Certified"},
      {with({&Decoded::scsi, &Decoded::sync}), "        SCSI      ", "  Sync. Spindle  "},
      {with({&Decoded::scsi, &Decoded::mac}), "        SCSI      ", "  Mac Compatible "},
      {with({&Decoded::esdi}), "        ESDI      ", "                 "},
      {with({&Decoded::mfm}), "        MFM       ", "                 "},
      {with({&Decoded::rll}), "        RLL       ", "                 "},
      {Decoded{}, "", "                 "},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.interface);
    EXPECT_STREQ(interface_field(f.d), f.interface);
    EXPECT_STREQ(feature_field(f.d), f.feature);
  }
}

}  // namespace
}  // namespace gm::catalogue
