// Guessing from the system ROM's text whether the BIOS offers a user-definable drive type.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "biostable/biostable.h"
#include "machine/rom_scan.h"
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

namespace {

// Whether a word starts at one of the offsets of rom (up to last_start) that hold the byte
// first.
bool search_from(std::span<const uint8_t> rom, uint8_t first, const char* const (&words)[4]) {
  const uint8_t* const begin = rom.data();
  const uint8_t* const stop = begin + last_start + 1;
  for (const uint8_t* p = begin; p < stop; ++p) {
    p = static_cast<const uint8_t*>(std::memchr(p, first, static_cast<std::size_t>(stop - p)));
    if (p == nullptr) return false;
    const auto off = static_cast<std::size_t>(p - begin);
    // Some ROMs hold their text with every character twice. Offsets wrap within the segment.
    const std::size_t step = rom[(off + 1) & 0xFFFF] == first ? 2 : 1;
    uint8_t window[window_len];
    for (std::size_t i = 0; i < window_len; ++i) window[i] = rom[(off + i * step) & 0xFFFF];
    for (const char* w : words)
      if (matches(window, w)) return true;
  }
  return false;
}

}  // namespace

// A word may start at every offset of F000 whose byte is the word's first letter in either
// case; the answer does not depend on the order the offsets are tried in, so each possible
// first byte is looked for on its own, at the speed of memchr.
int searchbios(const char* w1, const char* w2, const char* w3, const char* w4) {
  const char* const words[4] = {w1, w2, w3, w4};
  std::vector<uint8_t> scratch;
  const std::span<const uint8_t> rom = machine::segment_bytes(machine::pc(), rom_seg, scratch);
  bool tried[256] = {};
  for (const char* w : words) {
    for (unsigned b = 0; b < 256; ++b) {
      if (tried[b] || lower(static_cast<uint8_t>(b)) != lower(static_cast<uint8_t>(w[0]))) continue;
      tried[b] = true;
      if (search_from(rom, static_cast<uint8_t>(b), words)) return 1;
    }
  }
  return 0;
}

void findcustom() {
  if (searchbios("custom", "user type", "user defined", "user-defined") == 1) foundcustom = 1;
  shell::dly(1);
}

}  // namespace gm::biostable
