// Guessing from the system ROM's text whether the BIOS offers a user-definable drive type.
#include <cstdint>
#include <cstring>
#include <optional>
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
using Words = const char* const (&)[4];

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

// The first offset of rom below end that holds the byte first and starts one of the words,
// with the word.
std::optional<CustomText> first_from(std::span<const uint8_t> rom, uint8_t first, Words words,
                                     std::size_t end) {
  const uint8_t* const begin = rom.data();
  const uint8_t* const stop = begin + end;
  for (const uint8_t* p = begin; p < stop; ++p) {
    p = static_cast<const uint8_t*>(std::memchr(p, first, static_cast<std::size_t>(stop - p)));
    if (p == nullptr) return std::nullopt;
    const auto off = static_cast<std::size_t>(p - begin);
    // Some ROMs hold their text with every character twice. Offsets wrap within the segment.
    const std::size_t step = rom[(off + 1) & 0xFFFF] == first ? 2 : 1;
    // Most offsets fail at the second letter already: look at it before the whole window.
    const uint8_t second = rom[(off + step) & 0xFFFF];
    bool maybe = false;
    for (const char* w : words)
      maybe = maybe || w[0] == '\0' || w[1] == '\0' ||
              (second != 0 && lower(second) == lower(static_cast<uint8_t>(w[1])));
    if (!maybe) continue;
    uint8_t window[window_len];
    for (std::size_t i = 0; i < window_len; ++i) window[i] = rom[(off + i * step) & 0xFFFF];
    for (const char* w : words)
      if (matches(window, w)) {
        CustomText found{machine::FarPtr{rom_seg, static_cast<uint16_t>(off)}, w, {}};
        for (std::size_t i = 0; i < std::strlen(w); ++i)
          found.text[i] = static_cast<char>(window[i]);
        return found;
      }
  }
  return std::nullopt;
}

// A word may start at every offset of F000 whose byte is the word's first letter in either
// case. Each such byte is looked for on its own, at the speed of memchr; with first_only the
// search stops at the first find of any of them, otherwise it goes on to the lowest offset,
// each later byte looked for only below the lowest find so far.
std::optional<CustomText> search(Words words, bool first_only) {
  std::vector<uint8_t> scratch;
  const std::span<const uint8_t> rom = machine::segment_bytes(machine::pc(), rom_seg, scratch);
  std::optional<CustomText> best;
  bool tried[256] = {};
  for (const char* w : words) {
    for (unsigned b = 0; b < 256; ++b) {
      if (tried[b] || lower(static_cast<uint8_t>(b)) != lower(static_cast<uint8_t>(w[0]))) continue;
      tried[b] = true;
      const std::size_t end = best ? best->where.off : std::size_t{last_start} + 1;
      const std::optional<CustomText> found = first_from(rom, static_cast<uint8_t>(b), words, end);
      if (found && (!best || found->where.off < best->where.off)) best = found;
      if (best && first_only) return best;
    }
  }
  return best;
}

constexpr const char* custom_words[4] = {"custom", "user type", "user defined", "user-defined"};

}  // namespace

int searchbios(const char* w1, const char* w2, const char* w3, const char* w4) {
  const char* const words[4] = {w1, w2, w3, w4};
  return search(words, true) ? 1 : 0;
}

std::optional<CustomText> find_custom_text() { return search(custom_words, false); }

void findcustom() {
  if (searchbios(custom_words[0], custom_words[1], custom_words[2], custom_words[3]) == 1)
    foundcustom = 1;
  shell::dly(1);
}

}  // namespace gm::biostable
