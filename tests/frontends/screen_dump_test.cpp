// The screen as UTF-8 text and as attribute hex, and the terminal's key and colour translation.
#include <curses.h>
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "frontends/headless.h"
#include "frontends/key_script.h"
#include "frontends/terminal.h"
#include "machine/keys.h"
#include "machine/text_screen.h"
#include "support/blank_screen.h"

namespace gm::frontends {
namespace {

// A blank screen in 07h with a few known cells.
class KnownScreen : public ::testing::Test, public test::BlankScreen {
 protected:
  // Line r of a dump ending every line with "\n".
  static std::string line(const std::string& dump, int r) {
    std::size_t start = 0;
    for (int i = 0; i < r; ++i) start = dump.find('\n', start) + 1;
    return dump.substr(start, dump.find('\n', start) - start);
  }
};

TEST_F(KnownScreen, TextIs25LinesOf80CharactersInUnicode) {
  put(0, 0, 0xC9, 0x1F);
  put(1, 0, 0xCD, 0x1F);
  put(79, 0, 0xBB, 0x1F);
  const char* hello = "Checking Out Your System";
  // The text is 24 characters long and fills columns 10 to 33 of row 12, which leaves 46 blanks up
  // to column 79.
  for (int i = 0; hello[i] != '\0'; ++i) put(10 + i, 12, static_cast<uint8_t>(hello[i]), 0x17);
  put(0, 24, 0xB0, 0x07);
  put(1, 24, 0x00, 0x07);  // NUL shows as a blank
  put(2, 24, 0x01, 0x07);
  put(79, 24, 0xDB, 0x07);

  const std::string text = screen_text(view());
  int lines = 0;
  // The comparison adds 1 for each newline. With the check on the last character, 25 newlines mean
  // 25 ended lines and nothing after them.
  for (char ch : text) lines += ch == '\n';
  EXPECT_EQ(lines, 25);
  EXPECT_EQ(text.back(), '\n');
  // Columns 0, 1 and 79 are set, so 77 blanks stand between. The lengths are counted in cells:
  // each box character takes three bytes in UTF-8.
  EXPECT_EQ(line(text, 0), "╔═" + std::string(77, ' ') + "╗");
  EXPECT_EQ(line(text, 12), std::string(10, ' ') + hello + std::string(46, ' '));
  EXPECT_EQ(line(text, 24), "░ ☺" + std::string(76, ' ') + "█");
  EXPECT_EQ(line(text, 5), std::string(80, ' '));
}

TEST_F(KnownScreen, AttributesAre25LinesOf80LowercaseHexPairs) {
  put(0, 0, 'A', 0x1F);
  put(79, 0, 'B', 0xCE);
  put(5, 24, 'C', 0x70);
  const std::string attrs = screen_attrs(view());
  // A line is 80 cells of two hex digits and a newline, 161 characters.
  EXPECT_EQ(attrs.size(), 25u * 161u);
  EXPECT_EQ(
      line(attrs, 0), "1f" + [] {
        std::string s;
        // The 78 cells between columns 0 and 79 keep the 07h of the blank screen.
        for (int i = 0; i < 78; ++i) s += "07";
        return s;
      }() + "ce");
  // Column c starts at character 2 * c: column 5 is at 10, and its untouched neighbour, column 4,
  // at 8.
  EXPECT_EQ(line(attrs, 24).substr(10, 2), "70");
  EXPECT_EQ(line(attrs, 24).substr(8, 2), "07");
}

TEST(Cp437, KnownCharactersHaveTheirUnicodeTwins) {
  struct Case {
    uint8_t ch;
    std::string utf8;
  };
  // Bytes 00h and 20h share the plain blank, while FFh is the no-break space U+00A0 and so stays
  // distinct from both.
  const Case cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x0F, "☼"},      {0x10, "►"}, {0x1F, "▼"}, {0x20, " "},
      {0x41, "A"}, {0x7E, "~"}, {0x7F, "⌂"},      {0x80, "Ç"}, {0x9E, "₧"}, {0xA8, "¿"},
      {0xB3, "│"}, {0xC4, "─"}, {0xDA, "┌"},      {0xE1, "ß"}, {0xE6, "µ"}, {0xF9, "∙"},
      {0xFA, "·"}, {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (const auto& c : cases) {
    // The braces turn the byte into an int, as a uint8_t would be streamed as a character and not
    // as a number.
    SCOPED_TRACE(testing::Message() << "byte " << int{c.ch});
    EXPECT_EQ(cp437_utf8(c.ch), c.utf8);
  }
  // Every byte has a character of its own, except the two blanks.
  for (int a = 0; a < 256; ++a) {
    // Starting b above a compares each pair once and never a byte with itself.
    for (int b = a + 1; b < 256; ++b) {
      if (a == 0 && b == 0x20) continue;
      EXPECT_NE(cp437_utf8(static_cast<uint8_t>(a)), cp437_utf8(static_cast<uint8_t>(b)))
          << a << " " << b;
    }
  }
}

TEST(Cp437, CodePointsMatchTheUtf8TextBothWays) {
  EXPECT_EQ(cp437_unicode('C'), U'C');
  EXPECT_EQ(cp437_unicode('h'), U'h');
  EXPECT_EQ(cp437_unicode(0xC9), U'\u2554');  // double top-left corner
  EXPECT_EQ(cp437_unicode(0x01), U'\u263A');
  // Byte 0 is left out because its text is a blank like that of 20h, and a blank can lead back to
  // one byte only; the loop requires that to be 20h.
  for (int b = 1; b < 256; ++b) {
    SCOPED_TRACE(b);
    const int back = cp437_from_unicode(cp437_unicode(static_cast<uint8_t>(b)));
    EXPECT_EQ(back, b);
  }
  // The answer is an int so that -1 can say "no such character" beside the byte values 0 to 255.
  EXPECT_EQ(cp437_from_unicode(0), -1);
  EXPECT_EQ(cp437_from_unicode(U'\u20AC'), -1);
}

TEST(TerminalKeys, BecomeDosKeyBytes) {
  struct Case {
    bool is_key;
    unsigned code;
    // The bytes a program under DOS would read: one for an ordinary key, a 0 and then a second
    // byte for an extended one, none for a key that is dropped.
    std::deque<uint8_t> bytes;
  };
  // Terminals differ in what they send for Enter and Backspace, so the curses key and the control
  // characters must end in the same byte: 0Dh for Enter, 08h for Backspace. Characters outside
  // ASCII go through code page 437, where U+00E9 is 82h.
  const Case cases[] = {
      {true, KEY_UP, {0, 0x48}},
      {true, KEY_DOWN, {0, 0x50}},
      {true, KEY_LEFT, {0, 0x4B}},
      {true, KEY_RIGHT, {0, 0x4D}},
      {true, KEY_PPAGE, {0, 0x49}},
      {true, KEY_NPAGE, {0, 0x51}},
      {true, KEY_HOME, {0, 0x47}},
      {true, KEY_END, {0, 0x4F}},
      {true, KEY_IC, {0, 0x52}},
      {true, KEY_DC, {0, 0x53}},
      {true, KEY_F(1), {0, 0x3B}},
      {true, KEY_F(10), {0, 0x44}},
      {true, KEY_F(11), {}},
      {true, KEY_BACKSPACE, {0x08}},
      {true, KEY_ENTER, {0x0D}},
      {false, '\r', {0x0D}},
      {false, '\n', {0x0D}},
      {false, 0x7F, {0x08}},
      {false, 0x08, {0x08}},
      {false, 0x1B, {0x1B}},
      {false, '\t', {0x09}},
      {false, 'c', {'c'}},
      {false, 0, {}},
      {false, 0xE9, {0x82}},
      {false, 0x20AC, {}},  // no code page 437 twin
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.is_key ? "key " : "char ") << c.code);
    EXPECT_EQ(dos_key_bytes(c.is_key, c.code), c.bytes);
  }
}

// Whatever key a script can name, the terminal can type too, and gives the same bytes.
TEST(TerminalKeys, EveryNamedKeyCanBeTypedWithTheScriptsBytes) {
  for (const machine::Key& k : machine::kKeys) {
    SCOPED_TRACE(std::string(k.name));
    const std::string name = std::string("<").append(k.name).append(">");
    const std::vector<uint8_t> scripted = parse_key_script(name).value();
    // A key that is not extended may come as a plain character, which must then pass through
    // unchanged. Extended keys have no character of their own and go straight to the search below.
    bool typed = !k.extended() && dos_key_bytes(false, k.ascii) == std::deque<uint8_t>{k.ascii};
    // Tries the curses key codes in turn until one gives the script's bytes, so the test needs no
    // table of which code belongs to which name.
    for (int code = KEY_MIN; code <= KEY_MAX && !typed; ++code) {
      const std::deque<uint8_t> bytes = dos_key_bytes(true, static_cast<unsigned>(code));
      // The two functions return different containers, so the deque is copied into a vector to be
      // compared.
      typed = std::vector<uint8_t>(bytes.begin(), bytes.end()) == scripted;
    }
    EXPECT_TRUE(typed);
  }
}

TEST_F(KnownScreen, AnsiTextShowsColoursAndMonochromeMeanings) {
  put(0, 0, 'A', 0x1F);  // bright white on blue
  put(1, 0, 'B', 0x1F);  // same colours: no new sequence
  put(2, 0, 'C', 0xCE);  // blinking yellow on red
  // The argument picks how attributes are read: with 3 they give colours, with 7 below they give
  // underline, reverse, invisible and bright.
  const std::string colour = ansi_screen(view(3));
  const std::string row0 = line(colour, 0);
  // rfind with position 0 can match only at the start, so this tests a prefix. Each sequence
  // begins with 0, which clears the blink and colours before it. CEh is blink (bit 7), background
  // 4 and foreground 14, which become 5, 41 and 93; the 07h after it becomes 37 and 40.
  EXPECT_EQ(row0.rfind("\x1b[0;97;44mAB\x1b[0;93;41;5mC\x1b[0;37;40m ", 0), 0u) << row0;
  // The reset is four characters with its escape, and it keeps the colours of a line from running
  // on into what follows.
  EXPECT_EQ(row0.substr(row0.size() - 4), "\x1b[0m");

  put(0, 1, 'u', 0x01);  // underline
  put(1, 1, 'r', 0x70);  // reverse
  put(2, 1, 'x', 0x00);  // invisible
  put(3, 1, 'b', 0x0F);  // bright
  const std::string row1 = line(ansi_screen(view(7)), 1);
  // The invisible x must come out as a blank after a plain reset, not as a letter the terminal is
  // asked to hide.
  EXPECT_EQ(row1.rfind("\x1b[0;4mu\x1b[0;7mr\x1b[0m \x1b[0;1mb\x1b[0m ", 0), 0u) << row1;
}

}  // namespace
}  // namespace gm::frontends
