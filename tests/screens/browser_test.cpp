// The model browser: movement and paging, the details shown for each kind of model, the
// monochrome attributes, and the Enter, '0' and Esc keys.
#include "screens/browser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "biostable/biostable.h"
#include "catalogue/catalogue.h"
#include "screens/screens.h"
#include "services/services.h"
#include "shell/run.h"
#include "support/harness.h"
#include "system/system.h"
#include "winlib/window.h"

namespace gm {
namespace {

using test::TestPc;
namespace cat = catalogue;

std::string repeat(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

// Index of the first catalogue record with this model code (and old number, when given).
int find_model(const char* model, const char* oldmodel = nullptr) {
  for (int i = 0; i < cat::numdrives; ++i) {
    const auto& r = cat::drivetype[i];
    if (std::strcmp(r.model, model) == 0 &&
        (oldmodel == nullptr || std::strcmp(r.oldmodel, oldmodel) == 0))
      return i;
  }
  ADD_FAILURE() << "no catalogue record " << model;
  return 0;
}

// Keys that move the highlight from the first record to record i.
std::string keys_to(int i) {
  const int last_page = cat::numdrives - 16;
  if (i <= last_page) return repeat("<PgDn>", i / 16) + repeat("<Down>", i % 16);
  return "<End>" + repeat("<Down>", i - last_page);
}

// Sets up the display and the BIOS table as the start-up does, then browses until the keys
// run out.
void browse(TestPc& t) {
  shell::display_choice();
  winlib::vid_type();
  biostable::seektypes();
  biostable::counttypes();
  const auto ended = t.run(screens::getmodel);
  EXPECT_NE(ended, std::nullopt) << "the browser left before the keys ran out";
}

std::string list_line(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, " QX%-7.7s %-10.10s", cat::drivetype[i].model,
                cat::drivetype[i].oldmodel);
  return buf;
}

TEST(Browser, MovementKeysKeepThePageWithinTheCatalogue) {
  const int n = cat::numdrives;
  ASSERT_EQ(n, 187);
  struct Case {
    std::string keys;
    int start, row;
  };
  const Case cases[] = {
      {"<Up>", 0, 0},                 // top of the catalogue
      {"<Down><Down><Up>", 0, 1},     // within the page
      {repeat("<Down>", 16), 1, 15},  // the page follows the highlight
      {repeat("<Down>", 16) + "<Up>" + repeat("<Up>", 15), 0, 0},
      {"<End>" + repeat("<Down>", 16), n - 16, 15},  // end of the catalogue
      {repeat("<PgDn>", 10) + "<Down><Down><Down>", 160, 3},
      {repeat("<PgDn>", 10) + "<Down><Down><Down><PgDn>", n - 16, 3},
      {repeat("<Down>", 25) + "<PgUp>", 0, 15},  // from start 10
      {"<PgDn><PgDn>" + repeat("<Down>", 5) + "<Home>", 0, 5},
      {repeat("<Down>", 5) + "<End>", n - 16, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPc t(c.keys);
    browse(t);
    EXPECT_EQ(screens::state.model_start, c.start);
    EXPECT_EQ(screens::state.model_y, c.row);
    const int i = c.start + c.row;
    EXPECT_EQ(screens::state.dtptroffset, i);
    EXPECT_EQ(cat::state.dtptr, &cat::drivetype[i]);
    EXPECT_EQ(t.text(57, 2 + c.row, 21), list_line(i)) << t.dump();
    EXPECT_EQ(t.text(57, 2, 21), list_line(c.start)) << "page redrawn from its start";
    EXPECT_EQ(t.text(57, 17, 21), list_line(c.start + 15));
    for (int r = 0; r < 16; ++r) {
      SCOPED_TRACE(testing::Message() << "list row " << r);
      EXPECT_TRUE(t.attrs(58, 2 + r, 20, r == c.row ? 0x1F : 0x17));
    }
  }
}

struct ModelCase {
  const char* what;
  int index;
  std::string interface_line;  // at column 14, row 15
  std::string best_line;       // 61 cells at column 12, row 23 ("" = a BIOS type is shown)
  bool custom_row;
};

TEST(Browser, DetailsFollowTheModelsInterface) {
  const std::string blanks61(61, ' ');
  const ModelCase cases[] = {
      {"SCSI", find_model("1240n"), "QX1240n          SCSI      ",
       "           SET TO TYPE 0 OR NOT INSTALLED!                   ", false},
      {"XT-bus only", find_model("325x"), "QX325x          XT-BUS     ", blanks61, false},
      {"AT-bus", find_model("1120a"), "QX1120a         AT-BUS     ", "", true},
      // No standard type fits inside 153 cylinders and 8 heads.
      {"old number only", find_model("----", "94105-12"), "QX----           MFM       ",
       "           No Acceptable Drive Type Found!!", false},
  };
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The first record (an AT-bus model) leaves a type found before the move.
    TestPc t(keys_to(c.index));
    browse(t);
    const auto& r = cat::drivetype[c.index];
    EXPECT_EQ(t.text(14, 15, static_cast<int>(c.interface_line.size())), c.interface_line)
        << t.dump();
    EXPECT_EQ(t.text(14, 16, 10), (std::string(r.oldmodel) + "          ").substr(0, 10));
    if (c.best_line.empty()) {
      EXPECT_NE(biostable::state.found_type, 0);
      EXPECT_NE(t.text(12, 23, 61), blanks61);
    } else {
      EXPECT_EQ(t.text(12, 23, static_cast<int>(c.best_line.size())), c.best_line)
          << "the '=' is overwritten too";
      EXPECT_EQ(biostable::state.found_type, 0);
    }
    char physical[80];
    std::snprintf(physical, sizeof physical, "%4d   %2d      %4d    %4d      %2d", r.cyls, r.heads,
                  r.wpc, r.lzone, r.spt);
    EXPECT_EQ(t.text(15, 21, 35), physical);
    if (c.custom_row) {
      char custom[80];
      std::snprintf(custom, sizeof custom, "%4d   %2d      %4d    %4d      %2d", r.ccyls, r.cheads,
                    r.cwpc, r.clzone, r.cspt);
      EXPECT_EQ(t.text(15, 22, 35), custom);
    } else {
      EXPECT_EQ(t.text(15, 22, 59), std::string(59, ' '));
    }
  }
}

TEST(Browser, AtBusModelShowsCapacitiesOfBothGeometries) {
  TestPc t("");  // the first record: QX1120a, 1038/4/48, custom 1024/4/48
  browse(t);
  EXPECT_EQ(t.text(15, 21, 59), "1038    4        -1    1038      48    102.04       199296 ");
  EXPECT_EQ(t.text(15, 22, 59), "1024    4      1024    1024      48    100.66       196608 ");
  EXPECT_EQ(t.text(44, 15, 9), "3 1/2 in.");
  EXPECT_EQ(t.text(43, 16, 11), "half height");
}

// On the built-in AT every AT-bus model is offered a type: each row's translation class can
// be met by a standard type no larger than the drive.
TEST(Browser, EveryAtBusModelGetsATypeOnTheBuiltInMachine) {
  int at_bus = 0;
  for (int i = 0; i < cat::numdrives; ++i) {
    TestPc t(keys_to(i));
    browse(t);
    if (cat::state.ide != 1) continue;
    ++at_bus;
    SCOPED_TRACE(list_line(i));
    EXPECT_EQ(t.text(2, 23, 10), "BEST TYPE ");
    EXPECT_EQ(t.row(23).find("No Acceptable Drive Type Found!!"), std::string::npos) << t.row(23);
    EXPECT_NE(biostable::state.found_type, 0);
  }
  EXPECT_EQ(at_bus, 30);  // 28 AT-bus rows and the two that are AT-bus or XT-bus
}

TEST(Browser, AttributesOfColourAndMonochromeDisplays) {
  struct Case {
    uint8_t mode, text, list, keys;
  };
  for (const Case& c : {Case{3, 0x1F, 0x17, 0x74}, Case{7, 0x0F, 0x07, 0x7F}}) {
    SCOPED_TRACE(testing::Message() << "video mode " << int(c.mode));
    machine::PcConfig config;
    config.video_mode = c.mode;
    TestPc t("<Down>", std::move(config));
    browse(t);
    EXPECT_TRUE(t.attrs(58, 3, 20, c.text)) << "highlight";
    EXPECT_TRUE(t.attrs(58, 2, 20, c.list)) << "the row the highlight left";
    EXPECT_TRUE(t.attrs(63, 1, 8, c.text)) << "list title";
    EXPECT_EQ(t.text(63, 1, 8), " DRIVES ");
    EXPECT_TRUE(t.attrs(14, 15, 26, c.text)) << "interface line";
    EXPECT_TRUE(t.attrs(15, 21, 59, c.text)) << "physical geometry";
    EXPECT_EQ(t.text(6, 24, 9), " ESC-exit");
    EXPECT_EQ(t.ch(19, 24), 0x18);
    EXPECT_EQ(t.ch(23, 24), 0x19);
    EXPECT_TRUE(t.attrs(6, 24, 52, c.keys)) << "key line";
    EXPECT_TRUE(t.attrs(58, 24, 15, 0x70)) << "<ret> for Info";
    EXPECT_EQ(t.text(58, 24, 15), "<ret> for Info ");
  }
}

TEST(Browser, EnterShowsTheNoteAndTheBrowserGoesOn) {
  {
    TestPc t("<Enter>");  // the note waits for 'c'
    browse(t);
    EXPECT_NE(t.dump().find("ESC to Continue..."), std::string::npos) << t.dump();
  }
  {
    TestPc t("<Enter>c<Down>");  // after the note the keys still move the list
    browse(t);
    EXPECT_EQ(screens::state.dtptroffset, 1);
    EXPECT_EQ(winlib::state.last_wndw, screens::screen_state.models) << "the list is back on top";
  }
}

TEST(Browser, ZeroInstallsTheOfferedTypeAsDriveZero) {
  TestPc t("0yy");  // confirm twice; the run stops at the closing prompt
  browse(t);
  const uint8_t offered = biostable::state.found_type;
  ASSERT_NE(offered, 0);
  EXPECT_EQ(system::state.drivec, offered);
  EXPECT_EQ(system::state.must_boot, 1);
}

TEST(Browser, ScsiModelOffersTypeZero) {
  TestPc t(keys_to(find_model("1240n")) + "0");
  browse(t);
  EXPECT_EQ(t.text(6, 17, 31), " Set drive 0 type =  0  Y or N?") << t.dump();
}

TEST(Browser, EscClosesTheWindowsAndDrawsTheBackground) {
  TestPc t("<Down><Esc>");
  shell::display_choice();
  winlib::vid_type();
  EXPECT_EQ(t.run(screens::getmodel), std::nullopt);
  EXPECT_EQ(winlib::state.last_wndw, nullptr);
  EXPECT_NE(t.text(63, 1, 8), " DRIVES ") << t.dump();
}

}  // namespace
}  // namespace gm
