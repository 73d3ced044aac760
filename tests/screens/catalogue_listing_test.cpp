// The drive catalogue listing: the printer and file layout with its form feeds and legend, the
// screen pages with their pauses and prompts, and Esc at a pause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "screens/screens.h"
#include "services/services.h"
#include "support/files.h"
#include "support/harness.h"

namespace gm {
namespace {

using test::files_in;
using test::slurp;
using test::TempDir;
using test::TestPc;

// Lines the catalogue gives the listing: one per model, one more per custom geometry.
int catalogue_lines() {
  int lines = 0;
  for (const auto& r : catalogue::drivetype) {
    if (r.heads == 0 || r.heads > 64 || r.cyls == 0 || r.spt == 0 || r.lzone < 0) break;
    lines += r.cheads > 0 ? 2 : 1;
  }
  return lines;
}

// Screen pauses before the end: after 17 lines, then after every 16 more.
int screen_pauses() {
  const int lines = catalogue_lines();
  return lines >= 17 ? 1 + (lines - 17) / 16 : 0;
}

const std::string heading =
    "\r\n                               Quorvex Drives\r\n\r\n"
    "Quorvex  Brenmoor                  Write  Landing                       Total\r\n"
    "model #   model #   cyls  heads   precomp   Zone    sectors   Meg      Sectors\r\n"
    "________________________________________________________________________________\r\n";

const std::string paper_legend =
    "\r\n  Model extentions:\r\n"
    "    ext     meaning\r\n"
    "    none = QX412 MFM interface\r\n"
    "    r    = QX412 RLL interface\r\n"
    "    e    = ESDI interface\r\n"
    "    x    = XT-BUS embedded interface\r\n"
    "    a    = AT-BUS embedded interface\r\n"
    "    a/x  = switchable XT or AT embedded interface\r\n"
    "    n    = SCSI interface\r\n"
    "    nm   = SCSI interface, Macintosh Compatible Drive\r\n"
    "    nv   = SCSI interface, Netware Ready Drive\r\n"
    "    ns   = SCSI interface, Synchronized Spindle\r\n"
    "    nd   = SCSI differential interface\r\n"
    "\r\n* Note: These Intelligent drives use Zone Bit Recording, therefore the Sector\r\n"
    "per track value is an average and is rounded down to the next lower integer.\r\n";

enum class Dest { printer, file };

std::string list_to(Dest dest) {
  TempDir dir;
  TestPc t("", files_in(dir));
  if (dest == Dest::printer) {
    screens::state.printer = 1;
    EXPECT_EQ(t.run(screens::printdrives), std::nullopt) << "no pause when printing";
    return slurp(dir.file(test::printer_file));
  }
  shell::state.file = 1;
  screens::state.out = t.pc().file_create("DRIVES.TXT");
  EXPECT_GE(screens::state.out, 0);
  EXPECT_EQ(t.run(screens::printdrives), std::nullopt) << "no pause when writing a file";
  t.pc().file_close(screens::state.out);
  return slurp(dir.file("DRIVES.TXT"));
}

TEST(DriveListing, PrinterGetsHeadingLinesPagesAndLegend) {
  const std::string got = list_to(Dest::printer);
  ASSERT_EQ(got.compare(0, heading.size(), heading), 0) << got.substr(0, 400);
  const std::string tail = "\f" + paper_legend + "\f";
  ASSERT_GE(got.size(), heading.size() + tail.size());
  EXPECT_EQ(got.substr(got.size() - tail.size()), tail);
  EXPECT_EQ(got.find("Zone Bit Recording"), got.rfind("Zone Bit Recording"))
      << "only the printer legend";

  // The first model, with a custom geometry and the zone mark on both of its lines.
  const std::string first =
      "QX1120a             1038    4      -1       1038       48*    102.0      199296\r\n"
      "    Custom/User     1024    4    1024       1024       48*    100.7      196608\r\n";
  EXPECT_EQ(got.compare(heading.size(), first.size(), first), 0) << got.substr(heading.size(), 300);
  // Precompensation, an old number, and a model known only by its old number.
  for (const char* line :
       {"\nQX2025               615    4     300        615       17      21.4       41820\r\n",
        "\nQX2025   94205-25b   615    4     300        615       17      21.4       41820\r\n",
        "\nQX----   94105-12    153    8     128        153       17      10.7       20808\r\n"}) {
    EXPECT_NE(got.find(line), std::string::npos) << line;
  }

  // A form feed follows the 57th line (the line counter, from 6, reaching 62) and every 62nd
  // line after it; lines are counted, not models.
  const std::string body = got.substr(heading.size(), got.size() - heading.size() - tail.size());
  std::vector<int> feeds_after;
  int lines = 0;
  for (char ch : body) {
    if (ch == '\n') ++lines;
    if (ch == '\f') feeds_after.push_back(lines);
  }
  std::vector<int> expected;
  for (int n = 57; n <= catalogue_lines(); n += 62) expected.push_back(n);
  EXPECT_EQ(lines, catalogue_lines());
  EXPECT_EQ(feeds_after, expected);
}

TEST(DriveListing, FileGetsThePrinterLayout) {
  const std::string file = list_to(Dest::file);
  EXPECT_EQ(file, list_to(Dest::printer));
  for (std::size_t i = file.find('\n'); i != std::string::npos; i = file.find('\n', i + 1))
    ASSERT_EQ(file[i - 1], '\r') << "line end at byte " << i;
}

TEST(DriveListing, ScreenPagesPauseAndEndWithTheLegend) {
  const int pauses = screen_pauses();
  struct Case {
    int keys;  // 'c' answers given
    bool returns;
  };
  const Case cases[] = {{pauses, false}, {pauses + 1, false}, {pauses + 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys << " answers, " << pauses << " page pauses");
    TempDir dir;
    TestPc t(std::string(static_cast<std::size_t>(c.keys), 'c'), files_in(dir));
    EXPECT_EQ(t.run(screens::printdrives) == std::nullopt, c.returns);
    if (c.keys == pauses) {
      // After the last line: the prompt at column 2 of row 23.
      EXPECT_EQ(t.text(2, 23, 23), " press c to continue...") << t.dump();
    } else {
      // The legend on a cleared screen, with its own prompt.
      EXPECT_EQ(t.text(0, 1, 19), "  Model extentions:") << t.dump();
      EXPECT_EQ(t.text(0, 14, 30), "* Note: These Intelligent Driv") << t.dump();
    }
  }
}

TEST(DriveListing, ScreenFirstPageHoldsSeventeenLinesLaterOnesSixteen) {
  if (catalogue_lines() < 17 + 16) GTEST_SKIP() << "the catalogue is shorter than two pages";
  struct Case {
    const char* keys;
    int lines;
  };
  for (const Case& c : {Case{"", 17}, Case{"c", 16}}) {
    SCOPED_TRACE(testing::Message() << "keys '" << c.keys << "'");
    TempDir dir;
    TestPc t(c.keys, files_in(dir));
    EXPECT_NE(t.run(screens::printdrives), std::nullopt);
    EXPECT_EQ(t.text(0, 1, 45), "                               Quorvex Drives");
    int lines = 0;
    for (int r = 7; r < 25; ++r)
      if (t.text(0, r, 2) == "QX" || t.text(0, r, 15) == "    Custom/User") ++lines;
    EXPECT_EQ(lines, c.lines) << t.dump();
    EXPECT_EQ(t.text(0, 7 + c.lines, 23), " press c to continue...") << t.dump();
  }
}

TEST(DriveListing, EscAtThePauseEndsWithoutLegend) {
  if (catalogue_lines() < 17) GTEST_SKIP() << "the catalogue fits on one page";
  TempDir dir;
  TestPc t("<Esc>", files_in(dir));
  EXPECT_EQ(t.run(screens::printdrives), std::nullopt);
  EXPECT_EQ(shell::state.quit, 1);
  EXPECT_EQ(t.dump().find("Model extentions"), std::string::npos) << t.dump();
}

}  // namespace
}  // namespace gm
