// The headless front end: keys from a script, the screen dumped as text and attributes.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "machine/cp437.h"
#include "machine/frontend.h"

namespace gm::frontends {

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

using machine::cp437_from_unicode;
using machine::cp437_unicode;
using machine::cp437_utf8;
// 25 rows of 80 characters as UTF-8 lines.
std::string screen_text(const machine::ScreenView& screen);
// 25 rows of 80 attributes, each two hexadecimal digits.
std::string screen_attrs(const machine::ScreenView& screen);

}  // namespace gm::frontends
