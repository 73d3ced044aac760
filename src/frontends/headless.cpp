// The headless front end: keys from a script, the screen written out as text and attributes.
#include "frontends/headless.h"

#include <cstdio>

#include "machine/text_screen.h"

namespace gm::frontends {

HeadlessFrontEnd::HeadlessFrontEnd(std::vector<uint8_t> keys) : keys_(keys.begin(), keys.end()) {}

void HeadlessFrontEnd::add_keys(const std::vector<uint8_t>& keys) {
  // New keys go behind those still queued, so a script added in the middle of a run never
  // overtakes earlier keys.
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

std::optional<uint8_t> HeadlessFrontEnd::read_key(const machine::ScreenView& screen) {
  (void)screen;
  // An empty queue gives nullopt at once instead of waiting, since no one is there to type.
  if (keys_.empty()) return std::nullopt;
  const uint8_t k = keys_.front();
  keys_.pop_front();
  return k;
}

void HeadlessFrontEnd::pause(const machine::ScreenView& screen, int ms) {
  (void)screen;
  (void)ms;  // headless runs take no real time
}

std::string screen_text(const machine::ScreenView& screen) {
  std::string out;
  // Room for two bytes per character, 25 * 81 * 2 = 4050; frame characters take three in UTF-8, so
  // a full screen of them makes the string grow.
  out.reserve(machine::kRows * (machine::kCols + 1) * 2);
  for (int r = 0; r < machine::kRows; ++r) {
    for (int c = 0; c < machine::kCols; ++c)
      out += cp437_utf8(machine::cell_at(screen.cells, c, r).ch);
    out += '\n';
  }
  return out;
}

std::string screen_attrs(const machine::ScreenView& screen) {
  std::string out;
  out.reserve(machine::kRows * (machine::kCols * 2 + 1));
  for (int r = 0; r < machine::kRows; ++r) {
    for (int c = 0; c < machine::kCols; ++c) {
      // Two digits and the closing NUL: attribute 7 is written as "07", which keeps columns
      // aligned.
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", machine::cell_at(screen.cells, c, r).attr);
      out += hex;
    }
    out += '\n';
  }
  return out;
}

}  // namespace gm::frontends
