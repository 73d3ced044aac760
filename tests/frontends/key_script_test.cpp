// Key scripts as --keys takes them, and the headless front end that plays them.
#include "frontends/key_script.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "frontends/headless.h"
#include "machine/text_screen.h"

namespace gm::frontends {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(KeyScript, TurnsCharactersAndNamesIntoDosKeyBytes) {
  struct Case {
    std::string script;
    Bytes bytes;
  };
  const Case cases[] = {
      {"", {}},
      {"c", {'c'}},
      {"ab 1", {'a', 'b', ' ', '1'}},
      {"<Enter>", {0x0D}},
      {"<Esc><Tab><Bksp>", {0x1B, 0x09, 0x08}},
      {"<Up><Down><Left><Right>", {0, 0x48, 0, 0x50, 0, 0x4B, 0, 0x4D}},
      {"<PgUp><PgDn><Home><End>", {0, 0x49, 0, 0x51, 0, 0x47, 0, 0x4F}},
      {"<Ins><Del>", {0, 0x52, 0, 0x53}},
      {"<F1><F9><F10>", {0, 0x3B, 0, 0x43, 0, 0x44}},
      {"<ENTER><esc><pGdN><f10>", {0x0D, 0x1B, 0, 0x51, 0, 0x44}},  // any case
      {"<<", {'<'}},
      {"<<Enter>", {'<', 'E', 'n', 't', 'e', 'r', '>'}},  // << then plain characters
      {"a<<<Esc>", {'a', '<', 0x1B}},
      {">", {'>'}},
      {"c<Down>0y<Enter>", {'c', 0, 0x50, '0', 'y', 0x0D}},
      {"é½", {0x82, 0xAB}},         // typed non-ASCII characters give their code page 437 bytes
      {"☺♪⌂", {0x01, 0x0D, 0x7F}},  // also the glyphs of the controls, as the terminal does
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("script: " + c.script);
    const auto r = parse_key_script(c.script);
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, c.bytes);
  }
}

TEST(KeyScript, RefusesUnknownNamesNamingThem) {
  struct Case {
    std::string script;
    std::string named;  // the error must contain this
  };
  const Case cases[] = {
      {"<Foo>", "<Foo>"},       {"ab<F11>", "<F11>"}, {"<>", "<>"},
      {"<Enter", "<Enter"},     {"x<", "<"},          {"<F0>", "<F0>"},
      {"<Enter >", "<Enter >"}, {"€", "byte 1"},  // no code page 437 twin
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("script: " + c.script);
    const auto r = parse_key_script(c.script);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message().find(c.named), std::string::npos) << r.error().message();
  }
}

// However long the script, its error quotes a short, printable excerpt at the fault.
TEST(KeyScript, ErrorsQuoteAShortExcerptAtTheFault) {
  const std::string rest(5'000'000, 'x');
  struct Case {
    std::string script;
    std::string error;
  } cases[] = {
      {"ab<" + rest, "unclosed key name <xxxxxxxxxxxxxxxx... at byte 3"},
      {"<" + rest + ">", "unknown key name <xxxxxxxxxxxxxxxx... at byte 1"},
      {"<F\x1b[31m>", "unknown key name <F\\x1b[31m>"},
      {"c<\x1b]0;t\x07", "unclosed key name <\\x1b]0;t\\x07 at byte 2"},
      {"<" + std::string(15, 'y') + "\u00e9\u00e9>",
       "unknown key name <" + std::string(15, 'y') + "... at byte 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const auto r = parse_key_script(c.script);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), c.error);
  }
}

TEST(KeyScript, InvalidUtf8IsRefused) {
  const std::string truncated = "a\xC3";
  EXPECT_FALSE(parse_key_script(truncated));
  const std::string stray = "\x82";
  EXPECT_FALSE(parse_key_script(stray));
  const std::string overlong = "\xE0\x83\xA9";  // é in three bytes
  EXPECT_FALSE(parse_key_script(overlong));
  const std::string broken = "\xC3\x41";  // a lead byte, then no continuation
  EXPECT_FALSE(parse_key_script(broken));
}

TEST(HeadlessFrontEnd, GivesOneKeyPerReadAndNothingAfterTheScript) {
  std::array<uint8_t, machine::kScreenBytes> cells{};
  const machine::ScreenView view{cells};
  HeadlessFrontEnd front(Bytes{'a', 0, 0x48});
  front.add_keys({0x1B});
  EXPECT_EQ(front.keys_left(), 4u);
  EXPECT_FALSE(front.key_waiting());  // a script never counts as typed ahead
  EXPECT_EQ(front.read_key(view), std::optional<uint8_t>('a'));
  EXPECT_EQ(front.read_key(view), std::optional<uint8_t>(0));
  EXPECT_FALSE(front.key_waiting());
  EXPECT_EQ(front.read_key(view), std::optional<uint8_t>(0x48));
  EXPECT_EQ(front.read_key(view), std::optional<uint8_t>(0x1B));
  EXPECT_EQ(front.read_key(view), std::nullopt);
  EXPECT_EQ(front.read_key(view), std::nullopt);
  EXPECT_EQ(front.keys_left(), 0u);
}

}  // namespace
}  // namespace gm::frontends
