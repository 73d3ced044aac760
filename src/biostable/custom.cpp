// Guessing from the system ROM's text whether the BIOS offers a user-definable drive type.
#include <cstdint>
#include <cstring>

#include "biostable/biostable.h"
#include "shell/services.h"
#include "state/state.h"

namespace gm::biostable {

GM_STATE(int16_t) foundcustom = 0;

namespace {

constexpr uint16_t rom_seg = 0xF000;
constexpr uint32_t last_start = 0xFFF1;
constexpr unsigned window_len = 20;

uint8_t lower(uint8_t b) { return (b >= 'A' && b <= 'Z') ? static_cast<uint8_t>(b + 32) : b; }

// Compares the window with a word over the word's length, ignoring case; a NUL in the window
// is a mismatch.
bool matches(const uint8_t* window, const char* word) {
  const std::size_t len = std::strlen(word);
  if (len > window_len) return false;
  for (std::size_t i = 0; i < len; ++i) {
    if (window[i] == 0) return false;
    if (lower(window[i]) != lower(static_cast<uint8_t>(word[i]))) return false;
  }
  return true;
}

}  // namespace

int searchbios(const char* w1, const char* w2, const char* w3, const char* w4) {
  const machine::Machine& m = machine::pc();
  const char* words[] = {w1, w2, w3, w4};
  for (uint32_t p = 0; p <= last_start; ++p) {
    const uint16_t off = static_cast<uint16_t>(p);
    const uint8_t first = m.peekb(rom_seg, off);
    const uint8_t b = lower(first);
    bool candidate = false;
    for (const char* w : words) candidate = candidate || lower(static_cast<uint8_t>(w[0])) == b;
    if (!candidate) continue;

    // Some ROMs hold their text with every character twice.
    const unsigned step = m.peekb(rom_seg, static_cast<uint16_t>(off + 1)) == first ? 2 : 1;
    uint8_t window[window_len];
    for (unsigned i = 0; i < window_len; ++i)
      window[i] = m.peekb(rom_seg, static_cast<uint16_t>(off + i * step));
    for (const char* w : words)
      if (matches(window, w)) return 1;
  }
  return 0;
}

void findcustom() {
  if (searchbios("custom", "user type", "user defined", "user-defined") == 1) foundcustom = 1;
  shell::dly(1);
}

}  // namespace gm::biostable
