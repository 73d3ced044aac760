// The headless front end: keys from a script, the screen dumped as text and attributes.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "machine/frontend.h"

namespace gm::host {

struct KeyScriptResult {
  std::vector<uint8_t> bytes;  // DOS function 07h bytes (extended keys as 0, scan code)
  std::string error;           // non-empty: the script is unusable (unknown key name, ...)
};
// Every character stands for itself, except <NAME> for a special key and << for a literal <.
KeyScriptResult parse_key_script(std::string_view script);

class HeadlessFrontEnd final : public machine::FrontEnd {
 public:
  explicit HeadlessFrontEnd(std::vector<uint8_t> keys = {});
  void add_keys(const std::vector<uint8_t>& keys);
  [[nodiscard]] std::size_t keys_left() const { return keys_.size(); }

  std::optional<uint8_t> read_key(const machine::ScreenView& screen) override;
  bool key_waiting() override { return false; }
  void pause(const machine::ScreenView& screen, int ms) override;

 private:
  std::deque<uint8_t> keys_;
};

// The code page 437 character as UTF-8.
std::string_view cp437_utf8(uint8_t ch);
// The code page 437 character as a Unicode code point.
char32_t cp437_unicode(uint8_t ch);
// The code page 437 byte of a Unicode code point; -1 when it has none. 00h is never given.
int cp437_from_unicode(char32_t cp);
// 25 rows of 80 characters as UTF-8 lines.
std::string screen_text(const machine::ScreenView& screen);
// 25 rows of 80 attributes, each two hexadecimal digits.
std::string screen_attrs(const machine::ScreenView& screen);

}  // namespace gm::host
