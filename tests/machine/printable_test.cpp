/*
 * Runs a table of strings through machine::printable: control bytes, DEL, C1 controls and
 * malformed UTF-8 must come out as \x and two hex digits, other text unchanged.
 */
#include "machine/printable.h"

#include <gtest/gtest.h>

namespace gm::test {
namespace {

TEST(Printable, ControlsAndBrokenUtf8AreShownAsHexAndTheRestPasses) {
  using namespace std::string_literals;
  // Some literals are split because a hex escape swallows the hex digits that follow it; the s
  // suffix keeps the text behind the NUL.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"ami-286.bin", "ami-286.bin"},
      {"a\nb", "a\\x0ab"},
      {"\x1b[31mred\x1b"
       "c",
       "\\x1b[31mred\\x1bc"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
      {"del\x7f", "del\\x7f"},
      {"nul\0end"s, "nul\\x00end"},
      {"bad\xff.bin", "bad\\xff.bin"},
      {"csi\x9b"
       "2J",
       "csi\\x9b2J"},
      {"c1 \xc2\x9b", "c1 \\xc2\\x9b"},                          // U+009B, CSI of 8-bit terminals
      {"caf\xc3\xa9 \xe2\x94\x80", "caf\xc3\xa9 \xe2\x94\x80"},  // e-acute, a box line
      {"over\xc0\xaf", "over\\xc0\\xaf"},                        // an overlong '/'
      {"cut\xe2\x94", "cut\\xe2\\x94"},
  };
  for (const Case& c : cases) EXPECT_EQ(machine::printable(c.in), c.out) << c.out;
}

}  // namespace
}  // namespace gm::test
