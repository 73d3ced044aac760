// The picture screens: the images' sizes, where each is drawn and what it leaves alone, the
// prompts and key waits around them, the heading lines, and what the chart explains.
#include "screens/pictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "machine/text_screen.h"
#include "screens/screens.h"
#include "support/harness.h"

namespace gm::screens {
namespace {

using test::TestPc;

constexpr uint8_t marker_ch = 'x';
constexpr uint8_t marker_attr = 0x5A;

// Fills every cell of the colour text screen with the marker.
void fill_screen(TestPc& pc) {
  for (uint16_t i = 0; i < machine::kScreenBytes; i += 2) {
    pc.pc().pokeb(0xB800, i, marker_ch);
    pc.pc().pokeb(0xB800, static_cast<uint16_t>(i + 1), marker_attr);
  }
}

// The first cell where the screen differs from a full-width image of `rows` rows, or "".
std::string image_mismatch(const TestPc& pc, const uint8_t* image, int rows) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 80; ++c) {
      const std::size_t i = machine::cell_offset(c, r);
      if (pc.ch(c, r) != image[i] || pc.attr(c, r) != image[i + 1])
        return "cell (" + std::to_string(c) + ", " + std::to_string(r) + ")";
    }
  return "";
}

bool row_is_marker(const TestPc& pc, int r) {
  return pc.text(0, r, 80) == std::string(80, static_cast<char>(marker_ch)) &&
         pc.attrs(0, r, 80, marker_attr);
}

bool row_is_blank(const TestPc& pc, int r) { return pc.text(0, r, 80) == std::string(80, ' '); }

// The characters of one row of a full-width image.
std::string image_row(const uint8_t* image, int r) {
  std::string s;
  for (int c = 0; c < machine::kCols; ++c)
    s.push_back(static_cast<char>(image[machine::cell_offset(c, r)]));
  return s;
}

TEST(PictureImages, HaveTheirSizesAndATerminatingZero) {
  struct Case {
    const char* name;
    const uint8_t* image;
    std::size_t array_bytes;
    std::size_t drawn_bytes;
  };
  const Case cases[] = {
      {"GM120", GM120, sizeof GM120, 3680},       {"CREDANSI", CREDANSI, sizeof CREDANSI, 4000},
      {"BCKGRND", BCKGRND, sizeof BCKGRND, 3840}, {"LOGO", LOGO, sizeof LOGO, 312},
      {"MODEL", MODEL, sizeof MODEL, 3680},       {"CLOSING", CLOSING, sizeof CLOSING, 3520},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.array_bytes, c.drawn_bytes + 1);
    EXPECT_EQ(c.image[c.drawn_bytes], 0);
  }
}

// Each full-screen picture covers its rows from the top; below it the screen is blank where
// the screen is cleared first and untouched where it is not.
TEST(PictureScreens, CoverTheirRowsAndLeaveTheRest) {
  struct Case {
    const char* name;
    void (*draw)();
    const char* keys;
    const uint8_t* image;
    int rows;
    bool clears;
  };
  const Case cases[] = {
      {"showtitle", showtitle, "c", GM120, 23, true},
      {"display_quorvexs", display_quorvexs, "", BCKGRND, 24, true},
      {"display_adios", display_adios, "", CLOSING, 22, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc(c.keys);
    fill_screen(pc);
    EXPECT_FALSE(pc.run(c.draw).has_value());
    EXPECT_EQ(image_mismatch(pc, c.image, c.rows), "");
    for (int r = c.rows; r < 25; ++r) {
      SCOPED_TRACE(r);
      EXPECT_TRUE(c.clears ? row_is_blank(pc, r) : row_is_marker(pc, r)) << pc.dump();
    }
    EXPECT_EQ(pc.keys_left(), 0u);
  }
}

TEST(PictureScreens, TitleWaitsForCOrEsc) {
  TestPc pc("xq");
  const auto end = pc.run(showtitle);
  ASSERT_TRUE(end.has_value());  // neither x nor q ends the wait
  EXPECT_EQ(end->reason, machine::EndReason::keys_ran_out);
  EXPECT_EQ(image_mismatch(pc, GM120, 23), "");

  TestPc esc("<Esc>");
  EXPECT_FALSE(esc.run(showtitle).has_value());
}

TEST(PictureScreens, CreditsShowTheTrademarksAfterTheImageCheckThenClear) {
  TestPc waiting("");
  fill_screen(waiting);
  ASSERT_TRUE(waiting.run(showcredits).has_value());  // stopped in the wait for c
  EXPECT_EQ(image_mismatch(waiting, CREDANSI, 25), "") << waiting.dump();

  TestPc done("C");
  fill_screen(done);
  EXPECT_FALSE(done.run(showcredits).has_value());
  for (int r = 0; r < 25; ++r) EXPECT_TRUE(row_is_blank(done, r)) << r;
}

// The title and the trademark screen end in the same prompt, with only its C blinking.
TEST(PictureScreens, PromptAtTheBottomWithABlinkingC) {
  const std::string prompt = "-=\xF0  press 'C' to Continue  \xF0=-";
  struct Case {
    const char* name;
    const uint8_t* image;
    int rows;
  };
  const Case cases[] = {{"GM120", GM120, 23}, {"CREDANSI", CREDANSI, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int prompt_row = -1, frame_bottom = -1;
    std::size_t col = 0;
    for (int r = 0; r < c.rows; ++r) {
      const std::string row = image_row(c.image, r);
      if (row.find(prompt) != std::string::npos) {
        prompt_row = r;
        col = row.find(prompt);
      }
      if (row.find('\xC8') != std::string::npos) frame_bottom = r;  // lower left corner
    }
    ASSERT_GE(prompt_row, 0);
    EXPECT_GT(prompt_row, frame_bottom);  // below everything framed
    for (int r = prompt_row + 1; r < c.rows; ++r)
      EXPECT_EQ(image_row(c.image, r), std::string(80, ' '));
    const std::size_t key_letter = prompt.find("'C'") + 1;
    for (std::size_t k = 0; k < prompt.size(); ++k) {
      const uint8_t attr = c.image[machine::cell_offset(col + k, prompt_row) + 1];
      EXPECT_EQ((attr & 0x80) != 0, k == key_letter) << "prompt cell " << k;
    }
  }
  EXPECT_NE(image_row(GM120, 22).find(prompt), std::string::npos);  // the title's last row
}

TEST(PictureScreens, LogoGoesToRowsTwoToFiveFromColumnFive) {
  TestPc pc;
  fill_screen(pc);
  showlogo();
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    for (int c = 0; c < 39; ++c) {
      EXPECT_EQ(pc.ch(5 + c, 2 + k), LOGO[(k * 39 + c) * 2]);
      EXPECT_EQ(pc.attr(5 + c, 2 + k), LOGO[(k * 39 + c) * 2 + 1]);
    }
    EXPECT_EQ(pc.text(0, 2 + k, 5), "xxxxx");  // nothing cleared around it
    EXPECT_EQ(pc.text(44, 2 + k, 36), std::string(36, 'x'));
  }
  EXPECT_TRUE(row_is_marker(pc, 1));
  EXPECT_TRUE(row_is_marker(pc, 6));
  EXPECT_EQ(pc.text(36, 4, 8), "Ver. 1.2");  // the end of the logo's third row
}

TEST(PictureScreens, ChartWaitsWithThePromptThenRedrawsTheBackground) {
  TestPc waiting("");
  ASSERT_TRUE(waiting.run([] { display_model_info(3); }).has_value());
  EXPECT_EQ(image_mismatch(waiting, MODEL, 23), "");
  EXPECT_EQ(waiting.text(5, 24, 23), " press c to continue...");

  for (const char* keys : {"c", "<Esc>"}) {
    SCOPED_TRACE(keys);
    TestPc pc(keys);
    int result = -1;
    EXPECT_FALSE(pc.run([&] { result = display_model_info(3); }).has_value());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(image_mismatch(pc, BCKGRND, 24), "");
    EXPECT_TRUE(row_is_blank(pc, 24));
  }
}

// The heading lines are ordinary console output: characters only, the colours on the screen
// stay as they were.
TEST(PictureScreens, SubtitleWritesTheProgramLineFromRowTwo) {
  TestPc pc;
  fill_screen(pc);
  showsubtitle();
  EXPECT_EQ(pc.row(1), std::string(30, ' ') + "GEOMATCH.EXE  ver 1.2" + std::string(18, ' ') +
                           std::string(11, 'x'));
  EXPECT_NE(pc.row(2).find("Quorvex Corporation"), std::string::npos);
  EXPECT_TRUE(row_is_marker(pc, 0));
  EXPECT_TRUE(pc.attrs(0, 1, 80, marker_attr));
  EXPECT_TRUE(pc.attrs(0, 2, 80, marker_attr));
  const auto cursor = pc.pc().read_cursor();
  EXPECT_EQ(cursor.row, 3);
  EXPECT_EQ(cursor.col, 0);
}

// The chart explains every digit and letter the model-number decoder reads.
TEST(PictureContent, ChartExplainsWhatTheDecoderReads) {
  std::string chart;
  for (int r = 0; r < 23; ++r) chart += image_row(MODEL, r) + "\n";
  const char* const present[] = {
      "FORM FACTOR", "MBytes", "INTERFACE",
      // first digit: size and height
      "1 = 3\xAB\" half height", "2 = 5\xAC\" half height", "3 = 3\xAB\" 1-inch high",
      "4 = 5\xAC\" full height", "5 = 5\xAC\" full height", "9 = 2\xAB\"",
      // following digits
      "unformatted capacity",
      // suffix letters
      "N    SCSI", "A    AT-bus", "X    XT-bus", "E    ESDI", "none MFM", "R    RLL",
      "M    Macintosh SCSI", "V    NetWare ready", "S    sync. spindle", "P    write precomp.",
      "sectors/track (17 = MFM)",
      // the notes at the top right
      "K  suffix", "access-time digit"};
  for (const char* text : present) EXPECT_NE(chart.find(text), std::string::npos) << text;
}

TEST(PictureContent, CreditsAcknowledgeTheTrademarksUsed) {
  std::string credits;
  for (int r = 0; r < 25; ++r) credits += image_row(CREDANSI, r) + "\n";
  for (const char* name : {"QUORVEX", "GEOMATCH", "BRENMOOR", "IBM", "PC/AT", "PS/2", "MS-DOS",
                           "Novell", "NetWare", "Macintosh"})
    EXPECT_NE(credits.find(name), std::string::npos) << name;
}

TEST(PictureContent, BackgroundIsColouredTextOnBlack) {
  std::set<int> foregrounds;
  for (int r = 0; r < 24; ++r) {
    EXPECT_NE(image_row(BCKGRND, r).find("QUORVEX"), std::string::npos) << r;
    for (int c = 0; c < 80; ++c) {
      const uint8_t attr = BCKGRND[machine::cell_offset(c, r) + 1];
      EXPECT_EQ(attr & 0xF0, 0) << c << ", " << r;
      foregrounds.insert(attr & 0x0F);
    }
  }
  EXPECT_GE(foregrounds.size(), 3u);
}

}  // namespace
}  // namespace gm::screens
