// --screen-png: the picture of a known screen, decoded again, shows in every cell the glyph of
// --screen's character in the colours of --screen-attrs.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "machine/cp437.h"
#include "machine/text_screen.h"
#include "support/e2e.h"
#include "vga/font.h"
#include "vga/vga.h"

namespace gm::test {
namespace {

// Pixels lie row after row, three bytes each. After a failed decode the width and height are 0 and
// rgb is empty, which is how callers notice it.
struct Decoded {
  png_uint_32 width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

Decoded decode_png(const std::string& path) {
  png_image image;
  // libpng's simplified interface wants the structure zeroed and its version set before the first
  // call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  Decoded out;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return out;
  // The format must be set between the two read calls: it chooses what the pixels are converted
  // to, and PNG_IMAGE_SIZE works out the buffer from it.
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows without padding, which the pixel arithmetic in the cell test
  // depends on. A failure here returns a fresh Decoded, so that a partly filled buffer is not
  // taken for a picture.
  if (png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) == 0) return {};
  out.width = image.width;
  out.height = image.height;
  return out;
}

// The code page 437 characters of one UTF-8 line.
std::vector<uint8_t> cp437_line(const std::string& line) {
  std::vector<uint8_t> out;
  for (std::size_t i = 0; i < line.size();) {
    // The lead byte tells the length of the character: E2h, which starts the box-drawing
    // characters, means three bytes, and anything below C0h is taken as one.
    std::size_t len = 1;
    const auto lead = static_cast<uint8_t>(line[i]);
    if (lead >= 0xF0)
      len = 4;
    else if (lead >= 0xE0)
      len = 3;
    else if (lead >= 0xC0)
      len = 2;
    int byte = -1;
    // The search starts at 1, so a blank is found as 20h. A cell that held 0 also comes back as
    // 20h, since both have the same text.
    for (int b = 1; b < 256 && byte < 0; ++b)
      if (machine::cp437_utf8(static_cast<uint8_t>(b)) == line.substr(i, len)) byte = b;
    // An unknown character still adds one entry, a 0, so the cells after it keep their columns.
    out.push_back(static_cast<uint8_t>(byte < 0 ? 0 : byte));
    i += len;
  }
  return out;
}

TEST(ScreenPng, EveryCellShowsItsCharacterInItsColours) {
  TempDir dir;
  const Result r =
      run_geomatch({"--keys", "ccc1<Down><Down><Down><Down><Down>", "--screen", "screen.txt",
                    "--screen-attrs", "attrs.txt", "--screen-png", "screen.png"},
                   dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto text = lines_of(slurp(dir.file("screen.txt")));
  const auto attrs = lines_of(slurp(dir.file("attrs.txt")));
  const Decoded png = decode_png(dir.file("screen.png"));
  // 80 columns of 9 pixels and 25 rows of 16. These must be assertions, because the loops below
  // index the pixels and lines without further checks.
  ASSERT_EQ(png.width, 720u);
  ASSERT_EQ(png.height, 400u);
  ASSERT_EQ(text.size(), 25u);
  ASSERT_EQ(attrs.size(), 25u);
  int wrong = 0;
  for (int row = 0; row < 25; ++row) {
    const std::vector<uint8_t> chars = cp437_line(text[static_cast<std::size_t>(row)]);
    ASSERT_EQ(chars.size(), 80u) << "row " << row;
    for (int col = 0; col < 80; ++col) {
      const uint8_t ch = chars[static_cast<std::size_t>(col)];
      const auto attr = static_cast<uint8_t>(
          std::stoi(attrs[static_cast<std::size_t>(row)].substr(col * 2, 2), nullptr, 16));
      const machine::CellStyle style = machine::style_of(attr, 3);
      // The glyph's set pixels must have the first colour and the rest of the cell the second.
      const vga::Rgb fg = vga::kPalette[style.fg], bg = vga::kPalette[style.bg];
      bool same = true;
      for (int y = 0; y < 16 && same; ++y) {
        const int bits = vga::kFont[ch][static_cast<std::size_t>(y)];
        for (int x = 0; x < 9 && same; ++x) {
          // A font row has 8 bits, the leftmost pixel in bit 7, but a cell is 9 pixels wide. The
          // ninth pixel repeats the eighth for C0h to DFh, so that horizontal lines join, and is
          // background for the others.
          const bool on =
              x < 8 ? ((bits >> (7 - x)) & 1) != 0 : ch >= 0xC0 && ch <= 0xDF && (bits & 1) != 0;
          // Pixel (x, y) of the cell, as a byte offset. The top left pixel of column 2, row 1 is
          // (16 * 720 + 18) * 3 = 34614.
          const std::size_t at = (static_cast<std::size_t>(row * 16 + y) * 720 +
                                  static_cast<std::size_t>(col * 9 + x)) *
                                 3;
          const vga::Rgb got{png.rgb[at], png.rgb[at + 1], png.rgb[at + 2]};
          same = got == (on ? fg : bg);
        }
      }
      // Every wrong cell is counted but only the first five are described, which keeps a wholly
      // wrong picture from flooding the log.
      if (!same && ++wrong <= 5)
        ADD_FAILURE() << "cell " << col << "," << row << ": character " << int{ch} << " attr "
                      << int{attr};
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The README's pictures (docs/pictures, listed in pictures.txt) show what the program shows.
TEST(ScreenPng, TheReadmePicturesAreUpToDate) {
  const std::string folder = std::string(GM_SOURCE_DIR) + "/docs/pictures/";
  std::ifstream list(folder + "pictures.txt");
  ASSERT_TRUE(list) << folder << "pictures.txt";
  int pictures = 0;
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#') continue;
    // A line is a name, a bar and the key script. The split is at the first bar, so a later one
    // would belong to the keys.
    const std::string name = line.substr(0, line.find('|'));
    const std::string keys = line.substr(line.find('|') + 1);
    SCOPED_TRACE(name);
    TempDir dir;
    ASSERT_EQ(run_geomatch({"--keys", keys, "--screen-png", "now.png"}, dir.path()).status, 0);
    const Decoded now = decode_png(dir.file("now.png"));
    const Decoded kept = decode_png(folder + name + ".png");
    // Two failed decodes would both be empty and compare equal, so the new picture must have
    // pixels before the comparison means anything.
    ASSERT_FALSE(now.rgb.empty());
    EXPECT_TRUE(kept.rgb == now.rgb)
        << "docs/pictures/" << name << ".png is out of date: run scripts/pictures";
    ++pictures;
  }
  // Without this, a list holding only comments and blank lines would pass with nothing compared.
  EXPECT_GT(pictures, 0);
}

TEST(ScreenPng, AFileThatCannotBeWrittenIsRefusedBeforeTheRun) {
  TempDir dir;
  const Result r =
      run_geomatch({"--keys", "c", "--screen-png", "no/such/folder/x.png"}, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(has(r.err, "--screen-png no/such/folder/x.png: no such folder")) << r.err;
}

}  // namespace
}  // namespace gm::test
